// Stable sorts of the list's items by keys taken beforehand, one key per row: numbers, or texts
// held in one pool. Their cost grows with the number of items (and, for texts, with the length
// of the texts that must be read to tell them apart), not with n log n comparisons.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zembrin {

// Orders `order` (row indexes) stably by each row's number, keys[row]: exactly the order that
// std::stable_sort gives with the comparison of the numbers (negated when descending), so that
// rows with equal keys keep their relative order in both directions. Only the keys of the rows
// in `order` are read; every row index is below keys.size().
// May throw std::bad_alloc for its scratch space (linear in the item count); `order` is then
// left as it was.
void StableSortByNumbers(std::vector<std::uint32_t>& order,
                         std::span<const std::int64_t> keys,
                         bool descending);

// Likewise by each row's text, pool.substr(starts[row], ends[row] - starts[row]), compared code
// unit by code unit as std::u16string_view::compare does (a text before the longer ones it
// begins). Every row index in `order` is below starts.size() and ends.size(), and its text lies
// within the pool.
void StableSortByTexts(std::vector<std::uint32_t>& order,
                       std::u16string_view pool,
                       std::span<const std::uint32_t> starts,
                       std::span<const std::uint32_t> ends,
                       bool descending);

}  // namespace zembrin
