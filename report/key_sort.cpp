#include "report/key_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <memory>

namespace zembrin {
namespace {

// Scratch space for `count` items: a block of the sort's own, left unset (every item is written
// before it is read; large blocks come fresh from the system, and setting them first would cost
// as much as a radix pass), or a kept vector, grown when too small.
template <typename Item>
class Scratch {
  public:
    Scratch(std::size_t count, std::vector<Item>* kept) {
        if (kept == nullptr) {
            own_ = std::make_unique_for_overwrite<Item[]>(count);
            items_ = own_.get();
            return;
        }
        if (kept->size() < count) {
            kept->resize(count);
        }
        items_ = kept->data();
    }
    Item* get() const { return items_; }
    Item& operator[](std::size_t index) const { return items_[index]; }

  private:
    std::unique_ptr<Item[]> own_;
    Item* items_ = nullptr;
};

// Runs of this many items or fewer are sorted by insertion: a radix pass would spend more on
// its counts than on the items.
constexpr std::size_t kSmallRun = 32;

// The keys are radix sorted by 8-bit digits, least significant first.
constexpr int kDigitCount = 8;
constexpr int kBucketCount = 256;
using Histograms = std::array<std::array<std::uint32_t, kBucketCount>, kDigitCount>;

inline unsigned Digit(std::uint64_t key, int digit) {
    return static_cast<unsigned>(key >> (digit * 8)) & 0xFF;
}

// The digits, least significant first, in which some of the keys differ, given the bits set in
// every key and those set in any. A digit that is the same in every key would put every item in
// one bucket: it is neither counted nor sorted by (most keys share their high digits).
struct Digits {
    std::array<int, kDigitCount> digits{};
    int count = 0;
};

Digits DigitsThatDiffer(std::uint64_t inEvery, std::uint64_t inAny) {
    Digits differ;
    for (int digit = 0; digit < kDigitCount; ++digit) {
        if (Digit(inEvery ^ inAny, digit) != 0) {
            differ.digits[differ.count++] = digit;
        }
    }
    return differ;
}

// Counts a key in the histograms of the digits that differ (set to zero before the first).
inline void CountKey(std::uint64_t key, const Digits& differ, Histograms& histograms) {
    for (int pass = 0; pass < differ.count; ++pass) {
        ++histograms[differ.digits[pass]][Digit(key, differ.digits[pass])];
    }
}

void ClearCounts(const Digits& differ, Histograms& histograms) {
    for (int pass = 0; pass < differ.count; ++pass) {
        histograms[differ.digits[pass]].fill(0);
    }
}

// Turns the counts of a digit's buckets into the positions where each bucket begins.
void PlaceBuckets(std::array<std::uint32_t, kBucketCount>& buckets) {
    std::uint32_t next = 0;
    for (std::uint32_t& bucket : buckets) {
        const std::uint32_t size = bucket;
        bucket = next;
        next += size;
    }
}

// Sorts items[0, count) stably by the digits `differ` of their keys (digit d of an item:
// (keyOf(item) >> shiftOf(d)) & 0xFF), counted in `histograms`; the passes before the last go
// back and forth between `items` and `spare` (as many items, unused with one digit), and the
// last hands each item to put(position, item).
template <typename Item, typename KeyOf, typename ShiftOf, typename Put>
void RadixSort(Item* items,
               Item* spare,
               std::size_t count,
               Histograms& histograms,
               const Digits& differ,
               const KeyOf& keyOf,
               const ShiftOf& shiftOf,
               const Put& put) {
    Item* from = items;
    Item* to = spare;
    for (int pass = 0; pass < differ.count; ++pass) {
        std::array<std::uint32_t, kBucketCount>& buckets = histograms[differ.digits[pass]];
        const int shift = shiftOf(differ.digits[pass]);
        PlaceBuckets(buckets);
        if (pass + 1 == differ.count) {
            for (std::size_t i = 0; i < count; ++i) {
                put(buckets[static_cast<unsigned>(keyOf(from[i]) >> shift) & 0xFF]++, from[i]);
            }
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Item item = from[i];
            to[buckets[static_cast<unsigned>(keyOf(item) >> shift) & 0xFF]++] = item;
        }
        std::swap(from, to);
    }
}

// A stable sort of a few items; `before` is a strict order.
template <typename Item, typename Before>
void InsertionSort(Item* items, std::size_t count, const Before& before) {
    for (std::size_t i = 1; i < count; ++i) {
        const Item item = items[i];
        std::size_t j = i;
        for (; j > 0 && before(item, items[j - 1]); --j) {
            items[j] = items[j - 1];
        }
        items[j] = item;
    }
}

// A number's key when its bits and its row's do not fit in one word together.
struct WideItem {
    std::uint64_t key;
    std::uint32_t row;
};

// A text is sorted by chunks of kChunkUnits code units, one chunk further at each level for the
// items whose earlier chunks are equal. A chunk's key holds its code units from the most
// significant bits down, zero where the text has ended, and in its low bits the number of code
// units it holds: of two chunks with the same code units, the one of the text that ended first
// (whose zeros are no code units) comes first, as that text is a beginning of the other.
constexpr std::uint32_t kChunkUnits = 3;
constexpr std::uint64_t kUnitsMask = 0xFFFF;

struct TextItem {
    std::uint64_t key;  // the chunk at the current level, complemented when descending
    std::uint32_t row;
    std::uint32_t start;  // where the row's text begins in the pool
};

struct TextRun {
    std::size_t begin;
    std::size_t count;
    std::uint32_t depth;  // the code units that every item of the run has, and has equal
    bool keyed;           // the items' keys hold their chunk at `depth` already
};

// A run of more items than this is first split by the highest digit of its chunk that differs,
// and its parts sorted in turn: each pass over a part then stays within a smaller span of memory.
constexpr std::size_t kSplitRun = 4096;

class TextSorter {
  public:
    TextSorter(std::u16string_view pool, std::span<const std::uint32_t> ends, bool descending)
        : pool_(pool), ends_(ends), descending_(descending) {}

    // Sorts items[0, count) through spare (as many items); `runs` has room for count / kSmallRun
    // runs so that the sort itself allocates nothing.
    void Sort(TextItem* items, TextItem* spare, std::size_t count, std::vector<TextRun>& runs) {
        Settle(items, {0, count, 0, false}, runs);
        Histograms histograms;
        while (!runs.empty()) {
            const TextRun run = runs.back();
            runs.pop_back();
            TextItem* const first = items + run.begin;
            std::uint64_t inEvery = ~std::uint64_t{0};
            std::uint64_t inAny = 0;
            for (std::size_t i = 0; i < run.count; ++i) {
                const std::uint64_t key = run.keyed ? first[i].key : ChunkKey(first[i], run.depth);
                first[i].key = key;
                inEvery &= key;
                inAny |= key;
            }
            const Digits differ = DigitsThatDiffer(inEvery, inAny);
            if (differ.count == 0) {
                // One chunk for all: the texts go on, or are equal.
                if (ChunkIsFull(first[0].key)) {
                    Settle(items, {run.begin, run.count, run.depth + kChunkUnits, false}, runs);
                }
                continue;
            }
            if (run.count > kSplitRun && differ.count > 1) {
                Split(items, spare, run, differ.digits[differ.count - 1], histograms, runs);
                continue;
            }
            ClearCounts(differ, histograms);
            for (std::size_t i = 0; i < run.count; ++i) {
                CountKey(first[i].key, differ, histograms);
            }
            // The passes take turns between the run and its place in `spare`: the last one
            // writes to the run when it reads from `spare`.
            TextItem* const out = differ.count % 2 == 0 ? first : spare + run.begin;
            RadixSort(
                first, spare + run.begin, run.count, histograms, differ,
                [](const TextItem& item) { return item.key; }, [](int digit) { return digit * 8; },
                [out](std::size_t position, const TextItem& item) { out[position] = item; });
            if (out != first) {
                std::copy(out, out + run.count, first);
            }
            for (std::size_t i = 0; i < run.count;) {
                std::size_t j = i + 1;
                while (j < run.count && first[j].key == first[i].key) {
                    ++j;
                }
                if (j - i > 1 && ChunkIsFull(first[i].key)) {
                    Settle(items, {run.begin + i, j - i, run.depth + kChunkUnits, false}, runs);
                }
                i = j;
            }
        }
    }

  private:
    // Orders a large run by one digit of its items' keys (the highest that differs), and leaves
    // the parts, keyed, for their other digits.
    void Split(TextItem* items,
               TextItem* spare,
               const TextRun& run,
               int digit,
               Histograms& histograms,
               std::vector<TextRun>& runs) const {
        TextItem* const first = items + run.begin;
        std::array<std::uint32_t, kBucketCount>& buckets = histograms[digit];
        buckets.fill(0);
        for (std::size_t i = 0; i < run.count; ++i) {
            ++buckets[Digit(first[i].key, digit)];
        }
        PlaceBuckets(buckets);
        TextItem* const to = spare + run.begin;
        for (std::size_t i = 0; i < run.count; ++i) {
            to[buckets[Digit(first[i].key, digit)]++] = first[i];
        }
        std::copy(to, to + run.count, first);
        std::size_t begin = 0;
        for (const std::uint32_t end : buckets) {
            if (end - begin > 1) {
                Settle(items, {run.begin + begin, end - begin, run.depth, true}, runs);
            }
            begin = end;
        }
    }

    // A run whose items have their first `depth` code units equal: sorted at once when it is
    // small, else left for a radix pass on its next chunk.
    void Settle(TextItem* items, const TextRun& run, std::vector<TextRun>& runs) const {
        if (run.count > kSmallRun) {
            runs.push_back(run);
            return;
        }
        const std::uint32_t depth = run.depth;
        InsertionSort(items + run.begin, run.count,
                      [this, depth](const TextItem& a, const TextItem& b) {
                          const int order = Rest(a, depth).compare(Rest(b, depth));
                          return descending_ ? order > 0 : order < 0;
                      });
    }

    std::u16string_view Rest(const TextItem& item, std::uint32_t depth) const {
        return pool_.substr(item.start + depth, ends_[item.row] - item.start - depth);
    }

    std::uint64_t ChunkKey(const TextItem& item, std::uint32_t depth) const {
        const char16_t* units = pool_.data() + item.start + depth;
        const std::uint32_t left = ends_[item.row] - item.start - depth;
        std::uint64_t key = std::min(left, kChunkUnits);
        switch (key) {
            case 3:
                key |= static_cast<std::uint64_t>(units[2]) << 16;
                [[fallthrough]];
            case 2:
                key |= static_cast<std::uint64_t>(units[1]) << 32;
                [[fallthrough]];
            case 1:
                key |= static_cast<std::uint64_t>(units[0]) << 48;
                break;
            default:
                break;
        }
        return descending_ ? ~key : key;
    }

    // Whether the texts of a chunk may go on (they may still differ after it).
    bool ChunkIsFull(std::uint64_t key) const {
        return ((descending_ ? ~key : key) & kUnitsMask) == kChunkUnits;
    }

    std::u16string_view pool_;
    std::span<const std::uint32_t> ends_;
    bool descending_;
};

}  // namespace

struct KeySortScratch::Buffers {
    std::vector<std::uint64_t> numbers;
    std::vector<std::uint64_t> numberSpare;
    std::vector<WideItem> wide;
    std::vector<WideItem> wideSpare;
    std::vector<TextItem> texts;
    std::vector<TextItem> textSpare;
    std::vector<TextRun> runs;
};

KeySortScratch::KeySortScratch() : buffers_(std::make_unique<Buffers>()) {}

KeySortScratch::~KeySortScratch() = default;

void KeySortScratch::Release() {
    *buffers_ = Buffers{};
}

namespace {

// The kept vector of a scratch, or none.
template <typename Item>
std::vector<Item>* Kept(KeySortScratch* scratch,
                        std::vector<Item> KeySortScratch::Buffers::*member) {
    return scratch != nullptr ? &(scratch->Get().*member) : nullptr;
}

}  // namespace

void StableSortByNumbers(std::vector<std::uint32_t>& order,
                         std::span<const std::int64_t> keys,
                         bool descending,
                         KeySortScratch* scratch) {
    const std::size_t count = order.size();
    if (count < 2) {
        return;
    }
    // Unsigned keys in the same order as the numbers; complemented, in the opposite order, and
    // still equal where the numbers are equal, so that the sort keeps those in their order.
    const std::uint64_t flip = (std::uint64_t{1} << 63) ^ (descending ? ~std::uint64_t{0} : 0);
    const Scratch<std::uint64_t> items(count, Kept(scratch, &KeySortScratch::Buffers::numbers));
    std::uint64_t inEvery = ~std::uint64_t{0};
    std::uint64_t inAny = 0;
    std::uint32_t rows = 0;  // every row's bits
    // The keys are gathered first, in a loop of loads only: rows scattered over a large table
    // miss the cache, and the loads wait for each other least without the counts between them.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t key = static_cast<std::uint64_t>(keys[order[i]]) ^ flip;
        items[i] = key;
        inEvery &= key;
        inAny |= key;
        rows |= order[i];
    }
    const Digits differ = DigitsThatDiffer(inEvery, inAny);
    if (differ.count == 0) {
        return;  // all keys equal: the order stands
    }
    Histograms histograms;
    ClearCounts(differ, histograms);
    const int rowBits = std::bit_width(rows);
    const int low = differ.digits[0];
    const int keyBits = (differ.digits[differ.count - 1] - low + 1) * 8;
    if (keyBits + rowBits <= 64) {
        // The digits that differ and the row fit in one word: the key's bits from the lowest
        // digit that differs up (the higher ones are equal) above the row's.
        const std::uint64_t keyMask =
            keyBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << keyBits) - 1;
        const std::uint64_t rowMask = (std::uint64_t{1} << rowBits) - 1;
        for (std::size_t i = 0; i < count; ++i) {
            CountKey(items[i], differ, histograms);
            items[i] = (((items[i] >> (low * 8)) & keyMask) << rowBits) | order[i];
        }
        const Scratch<std::uint64_t> spare(differ.count > 1 ? count : 0,
                                           Kept(scratch, &KeySortScratch::Buffers::numberSpare));
        RadixSort(
            items.get(), spare.get(), count, histograms, differ,
            [](std::uint64_t item) { return item; },
            [rowBits, low](int digit) { return rowBits + (digit - low) * 8; },
            [&order, rowMask](std::size_t position, std::uint64_t item) {
                order[position] = static_cast<std::uint32_t>(item & rowMask);
            });
        return;
    }
    const Scratch<WideItem> wide(count, Kept(scratch, &KeySortScratch::Buffers::wide));
    for (std::size_t i = 0; i < count; ++i) {
        CountKey(items[i], differ, histograms);
        wide[i] = {items[i], order[i]};
    }
    const Scratch<WideItem> spare(differ.count > 1 ? count : 0,
                                  Kept(scratch, &KeySortScratch::Buffers::wideSpare));
    RadixSort(
        wide.get(), spare.get(), count, histograms, differ,
        [](const WideItem& item) { return item.key; }, [](int digit) { return digit * 8; },
        [&order](std::size_t position, const WideItem& item) { order[position] = item.row; });
}

void StableSortByTexts(std::vector<std::uint32_t>& order,
                       std::u16string_view pool,
                       std::span<const std::uint32_t> starts,
                       std::span<const std::uint32_t> ends,
                       bool descending,
                       KeySortScratch* scratch) {
    const std::size_t count = order.size();
    if (count < 2) {
        return;
    }
    const Scratch<TextItem> items(count, Kept(scratch, &KeySortScratch::Buffers::texts));
    for (std::size_t i = 0; i < count; ++i) {
        items[i] = {0, order[i], starts[order[i]]};
    }
    const Scratch<TextItem> spare(count, Kept(scratch, &KeySortScratch::Buffers::textSpare));
    std::vector<TextRun> ownRuns;
    std::vector<TextRun>& runs = scratch != nullptr ? scratch->Get().runs : ownRuns;
    runs.clear();
    runs.reserve(count / kSmallRun + 1);
    TextSorter(pool, ends, descending).Sort(items.get(), spare.get(), count, runs);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = items[i].row;
    }
}

}  // namespace zembrin
