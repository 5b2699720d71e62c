#include "report/key_sort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace zembrin {
namespace {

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

template <typename Item>
void CountDigits(const Item* items, std::size_t count, Histograms& histograms) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t key = items[i].key;
        for (int digit = 0; digit < kDigitCount; ++digit) {
            ++histograms[digit][Digit(key, digit)];
        }
    }
}

// Sorts items[0, count) stably by their keys, whose digits `histograms` counts (CountDigits),
// through `spare` (as many items). A digit that puts every item in one bucket changes nothing
// and is skipped: most keys share their high digits.
template <typename Item>
void RadixSort(Item* items, Item* spare, std::size_t count, Histograms& histograms) {
    Item* from = items;
    Item* to = spare;
    for (int digit = 0; digit < kDigitCount; ++digit) {
        std::array<std::uint32_t, kBucketCount>& buckets = histograms[digit];
        if (buckets[Digit(from[0].key, digit)] == count) {
            continue;
        }
        std::uint32_t next = 0;
        for (std::uint32_t& bucket : buckets) {
            const std::uint32_t size = bucket;
            bucket = next;
            next += size;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Item item = from[i];
            to[buckets[Digit(item.key, digit)]++] = item;
        }
        std::swap(from, to);
    }
    if (from != items) {
        std::copy(from, from + count, items);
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

struct NumberItem {
    std::uint64_t key;  // the number with its sign bit flipped, complemented when descending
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
    std::uint32_t start;  // the text in the pool
    std::uint32_t end;
};

struct TextRun {
    std::size_t begin;
    std::size_t count;
    std::uint32_t depth;  // the code units that every item of the run has, and has equal
};

class TextSorter {
  public:
    TextSorter(std::u16string_view pool, bool descending) : pool_(pool), descending_(descending) {}

    // Sorts items[0, count) through spare (as many items); `runs` has room for count / kSmallRun
    // runs so that the sort itself allocates nothing.
    void Sort(TextItem* items, TextItem* spare, std::size_t count, std::vector<TextRun>& runs) {
        Settle(items, 0, count, 0, runs);
        Histograms histograms;
        while (!runs.empty()) {
            const TextRun run = runs.back();
            runs.pop_back();
            TextItem* first = items + run.begin;
            for (std::array<std::uint32_t, kBucketCount>& buckets : histograms) {
                buckets.fill(0);
            }
            for (std::size_t i = 0; i < run.count; ++i) {
                first[i].key = ChunkKey(first[i], run.depth);
            }
            CountDigits(first, run.count, histograms);
            RadixSort(first, spare + run.begin, run.count, histograms);
            for (std::size_t i = 0; i < run.count;) {
                std::size_t j = i + 1;
                while (j < run.count && first[j].key == first[i].key) {
                    ++j;
                }
                if (j - i > 1 && ChunkIsFull(first[i].key)) {
                    Settle(items, run.begin + i, j - i, run.depth + kChunkUnits, runs);
                }
                i = j;
            }
        }
    }

  private:
    // Items whose first `depth` code units are equal: sorted at once when they are few, else
    // left for a radix pass on their next chunk.
    void Settle(TextItem* items,
                std::size_t begin,
                std::size_t count,
                std::uint32_t depth,
                std::vector<TextRun>& runs) const {
        if (count > kSmallRun) {
            runs.push_back({begin, count, depth});
            return;
        }
        InsertionSort(items + begin, count, [this, depth](const TextItem& a, const TextItem& b) {
            const int order = Rest(a, depth).compare(Rest(b, depth));
            return descending_ ? order > 0 : order < 0;
        });
    }

    std::u16string_view Rest(const TextItem& item, std::uint32_t depth) const {
        return pool_.substr(item.start + depth, item.end - item.start - depth);
    }

    std::uint64_t ChunkKey(const TextItem& item, std::uint32_t depth) const {
        const char16_t* units = pool_.data() + item.start + depth;
        const std::uint32_t left = item.end - item.start - depth;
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
    bool descending_;
};

}  // namespace

void StableSortByNumbers(std::vector<std::uint32_t>& order,
                         std::span<const std::int64_t> keys,
                         bool descending) {
    const std::size_t count = order.size();
    if (count < 2) {
        return;
    }
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        // More items than the radix counts hold (not on a 32-bit system).
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return descending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
        return;
    }
    // Unsigned keys in the same order as the numbers; complemented, in the opposite order, and
    // still equal where the numbers are equal, so that the sort keeps those in their order.
    const std::uint64_t flip = (std::uint64_t{1} << 63) ^ (descending ? ~std::uint64_t{0} : 0);
    std::vector<NumberItem> items(count);
    for (std::size_t i = 0; i < count; ++i) {
        items[i] = {static_cast<std::uint64_t>(keys[order[i]]) ^ flip, order[i]};
    }
    if (count <= kSmallRun) {
        InsertionSort(items.data(), count,
                      [](const NumberItem& a, const NumberItem& b) { return a.key < b.key; });
    } else {
        std::vector<NumberItem> spare(count);
        Histograms histograms{};
        CountDigits(items.data(), count, histograms);
        RadixSort(items.data(), spare.data(), count, histograms);
    }
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = items[i].row;
    }
}

void StableSortByTexts(std::vector<std::uint32_t>& order,
                       std::u16string_view pool,
                       std::span<const std::uint32_t> starts,
                       std::span<const std::uint32_t> ends,
                       bool descending) {
    const std::size_t count = order.size();
    if (count < 2) {
        return;
    }
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        // More items than the radix counts hold (not on a 32-bit system).
        const auto text = [&](std::uint32_t row) {
            return pool.substr(starts[row], ends[row] - starts[row]);
        };
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return descending ? text(b) < text(a) : text(a) < text(b);
        });
        return;
    }
    std::vector<TextItem> items(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t row = order[i];
        items[i] = {0, row, starts[row], ends[row]};
    }
    std::vector<TextItem> spare(count);
    std::vector<TextRun> runs;
    runs.reserve(count / kSmallRun + 1);
    TextSorter(pool, descending).Sort(items.data(), spare.data(), count, runs);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = items[i].row;
    }
}

}  // namespace zembrin
