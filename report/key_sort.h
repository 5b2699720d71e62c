// Stable sorts of the list's items by keys taken beforehand, one key per row: numbers, or texts
// held in one pool. Their cost grows with the number of items (and, for texts, with the length
// of the texts that must be read to tell them apart), not with n log n comparisons.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace zembrin {

// The work space of the sorts, kept between them: a large list's sorts then reuse the same
// blocks instead of taking fresh ones from the system (and touching their pages) every time.
// It grows to the largest sort's needs and stays so until released.
class KeySortScratch {
  public:
    KeySortScratch();
    ~KeySortScratch();
    KeySortScratch(const KeySortScratch&) = delete;
    KeySortScratch& operator=(const KeySortScratch&) = delete;

    // Gives the space back.
    void Release();

    struct Buffers;  // the sorts' own
    Buffers& Get() { return *buffers_; }

  private:
    std::unique_ptr<Buffers> buffers_;
};

// Orders `order` (row indexes) stably by each row's number, keys[row]: exactly the order that
// std::stable_sort gives with the comparison of the numbers (negated when descending), so that
// rows with equal keys keep their relative order in both directions. Only the keys of the rows
// in `order` are read; every row index is below keys.size(). `order` holds fewer than 2^32
// items (the counts of the radix passes are 32-bit, as row indexes are).
// May throw std::bad_alloc for its scratch space (linear in the item count); `order` is then
// left as it was. With `scratch` the space is taken from it and left there for the next sort.
void StableSortByNumbers(std::vector<std::uint32_t>& order,
                         std::span<const std::int64_t> keys,
                         bool descending,
                         KeySortScratch* scratch = nullptr);

// Likewise by each row's text, pool.substr(starts[row], ends[row] - starts[row]), compared code
// unit by code unit as std::u16string_view::compare does (a text before the longer ones it
// begins). Every row index in `order` is below starts.size() and ends.size(), and its text lies
// within the pool.
void StableSortByTexts(std::vector<std::uint32_t>& order,
                       std::u16string_view pool,
                       std::span<const std::uint32_t> starts,
                       std::span<const std::uint32_t> ends,
                       bool descending,
                       KeySortScratch* scratch = nullptr);

}  // namespace zembrin
