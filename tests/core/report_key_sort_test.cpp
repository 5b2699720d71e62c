// The list's sorts by taken keys: for every kind of input they give exactly the order of a stable
// comparison sort by the same keys, ascending and descending (equal keys keep their order both
// ways), and read only the keys of the rows they order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "report/key_sort.h"

namespace zembrin {
namespace {

// How the items to sort are given: every row in a random order, in the order of their keys
// already (ascending or descending), or a part of the rows only, the others' keys being left
// out of the sort's reach.
enum class Items { Shuffled, Ascending, Descending, SomeRows };

// Each sort test runs every kind of input against every size and seed.
constexpr Items kAllItems[] = {Items::Shuffled, Items::Ascending, Items::Descending,
                               Items::SomeRows};
// The sizes cover empty, one, a few rows, runs on either side of 32, and several thousand rows.
constexpr std::size_t kSizes[] = {0, 1, 2, 3, 5, 31, 32, 33, 34, 100, 257, 3000, 9000};
// Each combination of case, items and size is repeated with three seeds.
constexpr int kSeeds = 3;

// Gives the trace a readable name for the kind of input. The empty string after the switch is
// reached only for a value outside the enum.
const char* ItemsName(Items items) {
    switch (items) {
        case Items::Shuffled:
            return "shuffled";
        case Items::Ascending:
            return "ascending";
        case Items::Descending:
            return "descending";
        case Items::SomeRows:
            return "some rows";
    }
    return "";
}

// The items for `rowCount` rows; `before` orders two rows by their keys ascending.
std::vector<std::uint32_t> MakeOrder(
    Items items,
    std::size_t rowCount,
    std::mt19937& random,
    const std::function<bool(std::uint32_t, std::uint32_t)>& before) {
    std::vector<std::uint32_t> order;
    for (std::uint32_t row = 0; row < rowCount; ++row) {
        // For SomeRows, a row is dropped when the draw is divisible by 3, so about two rows in
        // three are kept. Every other kind keeps all rows.
        if (items != Items::SomeRows || random() % 3 != 0) {
            order.push_back(row);
        }
    }
    // The shuffle comes first even for the sorted kinds. That way rows with equal keys sit in a
    // random relative order, which the stable sorts must then keep.
    std::shuffle(order.begin(), order.end(), random);
    if (items == Items::Ascending) {
        std::stable_sort(order.begin(), order.end(), before);
    } else if (items == Items::Descending) {
        // Swapping the arguments of `before` sorts descending while still leaving ties in their
        // shuffled order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return before(b, a); });
    }
    return order;
}

// Marks which rows appear in `order`. Each row index must be below rowCount.
std::vector<bool> Listed(const std::vector<std::uint32_t>& order, std::size_t rowCount) {
    std::vector<bool> listed(rowCount, false);
    for (const std::uint32_t row : order) {
        listed[row] = true;
    }
    return listed;
}

struct NumberCase {
    const char* name;
    // Draws one key from the generator; it is called once per row.
    std::function<std::int64_t(std::mt19937&)> make;
};

TEST(KeySortTest, NumbersGiveTheOrderOfAStableComparisonSort) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const NumberCase cases[] = {
        {"signal strengths with many ties",
         [](std::mt19937& r) { return std::int64_t{-90} + static_cast<int>(r() % 61); }},
        {"all equal", [](std::mt19937&) { return std::int64_t{-42}; }},
        {"two values", [](std::mt19937& r) { return std::int64_t(r() % 2); }},
        {"extremes",
         [](std::mt19937& r) {
             const std::int64_t values[] = {kMin, kMin + 1, -256, -1,       0,
                                            1,    255,      256,  kMax - 1, kMax};
             return values[r() % std::size(values)];
         }},
        {"any 64 bits",
         [](std::mt19937& r) {
             // mt19937 yields 32 bits per call, so two calls are joined to cover the whole 64-bit
             // range, negative values included.
             return static_cast<std::int64_t>((std::uint64_t{r()} << 32) | r());
         }},
        {"times with shared high bytes",
         [](std::mt19937& r) {
             // All keys share the same upper bits and differ only in a value below four billion
             // added to them.
             return std::int64_t{0x01DA3C5E00000000} + static_cast<std::int64_t>(r() % 4000000000u);
         }},
        {"one middle byte differs",
         [](std::mt19937& r) {
             // Only bits 28 and 29 vary, so the keys take four values that differ in one byte in
             // the middle.
             return std::int64_t{0x1234000000005678} | (static_cast<std::int64_t>(r() % 4) << 28);
         }},
        {"negative and positive around zero",
         [](std::mt19937& r) { return static_cast<std::int64_t>(r() % 1001) - 500; }},
    };
    for (const NumberCase& numbers : cases) {
        for (const Items items : kAllItems) {
            for (const std::size_t size : kSizes) {
                for (int seed = 0; seed < kSeeds; ++seed) {
                    // The seed mixes the run number with the size, so each run can be repeated and
                    // differs from size to size.
                    std::mt19937 random(static_cast<unsigned>(seed * 7919 + size));
                    std::vector<std::int64_t> keys(size);
                    for (std::int64_t& key : keys) {
                        key = numbers.make(random);
                    }
                    const auto ascending = [&](std::uint32_t a, std::uint32_t b) {
                        return keys[a] < keys[b];
                    };
                    // One input order serves both directions, so ascending and descending start
                    // from the same rows in the same order.
                    const std::vector<std::uint32_t> order =
                        MakeOrder(items, size, random, ascending);
                    for (const bool descending : {false, true}) {
                        SCOPED_TRACE(std::string(numbers.name) + ", " + ItemsName(items) +
                                     ", size " + std::to_string(size) + ", seed " +
                                     std::to_string(seed) +
                                     (descending ? ", descending" : ", ascending"));
                        // The expected result is std::stable_sort on the same keys. Descending
                        // compares b < a rather than negating, so equal keys keep their input
                        // order in both directions.
                        std::vector<std::uint32_t> expected = order;
                        std::stable_sort(expected.begin(), expected.end(),
                                         [&](std::uint32_t a, std::uint32_t b) {
                                             return descending ? keys[b] < keys[a]
                                                               : keys[a] < keys[b];
                                         });
                        std::vector<std::uint32_t> sorted = order;
                        // Reorders `sorted` in place, reading keys[row] for each row index it
                        // holds.
                        StableSortByNumbers(sorted, keys, descending);
                        EXPECT_EQ(sorted, expected);
                    }
                }
            }
        }
    }
}

// A text of `count` code units drawn from `units`.
std::u16string Draw(std::mt19937& random, std::u16string_view units, std::size_t count) {
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) {
        // Each code unit is picked uniformly from `units`, which must not be empty.
        text.push_back(units[random() % units.size()]);
    }
    return text;
}

// The key of a column text: A-Z folded to a-z.
std::u16string Folded(std::u16string text) {
    for (char16_t& c : text) {
        // Only A to Z change; every other code unit, including letters outside ASCII, stays as it
        // is.
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return text;
}

std::u16string Ascii(const std::string& text) {
    // Widens each char to one code unit. This is only meant for ASCII text like the names built
    // here.
    return std::u16string(text.begin(), text.end());
}

struct TextCase {
    const char* name;
    std::function<std::u16string(std::mt19937&)> make;
};

TEST(KeySortTest, TextsGiveTheOrderOfAStableComparisonSort) {
    // Includes the zero unit, lone surrogate values and 0xFFFF. A comparison of char16_t by value
    // must order these above the ASCII units rather than treating them as signed or as code
    // points.
    constexpr char16_t kSpecial[] = {0x0000, 0x0001, u'a',   0x00FF, 0x0100,
                                     0xD800, 0xDFFF, 0xFFFE, 0xFFFF};
    const TextCase cases[] = {
        {"numbered names",
         [](std::mt19937& r) { return Ascii("net-" + std::to_string(r() % 100000)); }},
        {"numbered names with many ties",
         [](std::mt19937& r) { return Ascii("net-" + std::to_string(r() % 20)); }},
        {"mixed names folded",
         [](std::mt19937& r) {
             const char* const names[] = {
                 "Home",    "HOME",     "home-5G", "Office", "office",   "Cafe Guest", "cafe", "",
                 "Linksys", "linksys2", "AP",      "ap",     "Guest-2G", "guest-5g",   "x",    "X"};
             // An optional digit is appended before folding, so "Home", "HOME" and "home" all
             // become the same key.
             return Folded(Ascii(std::string(names[r() % std::size(names)]) +
                                 (r() % 2 ? std::to_string(r() % 10) : "")));
         }},
        {"empty texts and prefixes of each other",
         [](std::mt19937& r) { return Draw(r, u"ab", r() % 8); }},
        {"code units of the whole range",
         [&](std::mt19937& r) {
             return Draw(r, std::u16string_view(kSpecial, std::size(kSpecial)), r() % 7);
         }},
        {"most alike, a few apart in their first code unit",
         [](std::mt19937& r) {
             const char16_t first =
                 r() % 16 == 0 ? static_cast<char16_t>(0x100 * (1 + r() % 200) + u'n') : u'n';
             return first + Draw(r, u"ab", r() % 5);
         }},
        {"long shared prefix",
         [](std::mt19937& r) { return std::u16string(40, u'q') + Draw(r, u"ab", r() % 7); }},
        {"long equal texts of a few lengths",
         [](std::mt19937& r) { return std::u16string(60 + r() % 4, u'z'); }},
        {"all equal", [](std::mt19937&) { return std::u16string(u"same name"); }},
        {"all empty", [](std::mt19937&) { return std::u16string(); }},
        {"any units",
         [](std::mt19937& r) {
             std::u16string text;
             for (std::size_t i = r() % 12; i > 0; --i) {
                 // Each draw is cut to 16 bits, so any code unit value can occur.
                 text.push_back(static_cast<char16_t>(r()));
             }
             return text;
         }},
    };
    for (const TextCase& texts : cases) {
        for (const Items items : kAllItems) {
            for (const std::size_t size : kSizes) {
                for (int seed = 0; seed < kSeeds; ++seed) {
                    std::mt19937 random(static_cast<unsigned>(seed * 7919 + size));
                    std::u16string pool;
                    std::vector<std::uint32_t> starts(size);
                    std::vector<std::uint32_t> ends(size);
                    std::vector<std::u16string> made(size);
                    for (std::u16string& text : made) {
                        text = texts.make(random);
                    }
                    // The texts lie in the pool in another order than their rows.
                    std::vector<std::uint32_t> placing(size);
                    for (std::uint32_t row = 0; row < size; ++row) {
                        placing[row] = row;
                    }
                    // Texts are appended in a shuffled row order, so a row's start offset says
                    // nothing about its row number or its key.
                    std::shuffle(placing.begin(), placing.end(), random);
                    for (const std::uint32_t row : placing) {
                        // starts[row] and ends[row] bound the row's text as a half-open range into
                        // `pool`.
                        starts[row] = static_cast<std::uint32_t>(pool.size());
                        pool += made[row];
                        ends[row] = static_cast<std::uint32_t>(pool.size());
                    }
                    const auto text = [&](std::uint32_t row) {
                        return std::u16string_view(pool).substr(starts[row],
                                                                ends[row] - starts[row]);
                    };
                    // u16string_view::compare orders by code unit value, and a prefix comes before
                    // the longer text.
                    const auto ascending = [&](std::uint32_t a, std::uint32_t b) {
                        return text(a).compare(text(b)) < 0;
                    };
                    const std::vector<std::uint32_t> order =
                        MakeOrder(items, size, random, ascending);
                    // The rows left out have no text: a sort that read theirs would read past
                    // the pool.
                    const std::vector<bool> listed = Listed(order, size);
                    for (std::uint32_t row = 0; row < size; ++row) {
                        if (!listed[row]) {
                            // Offsets far beyond the pool's size. Only rows outside `order` get
                            // them, and neither the expected sort nor a correct StableSortByTexts
                            // reads them.
                            starts[row] = 0xFFFFFF00u;
                            ends[row] = 0xFFFFFFF0u;
                        }
                    }
                    for (const bool descending : {false, true}) {
                        SCOPED_TRACE(std::string(texts.name) + ", " + ItemsName(items) + ", size " +
                                     std::to_string(size) + ", seed " + std::to_string(seed) +
                                     (descending ? ", descending" : ", ascending"));
                        std::vector<std::uint32_t> expected = order;
                        std::stable_sort(expected.begin(), expected.end(),
                                         [&](std::uint32_t a, std::uint32_t b) {
                                             const int c = text(a).compare(text(b));
                                             // Descending uses c > 0, not c >= 0, so equal texts
                                             // stay in input order.
                                             return descending ? c > 0 : c < 0;
                                         });
                        std::vector<std::uint32_t> sorted = order;
                        // The sort is given only the shared pool and the offset arrays, never the
                        // made strings, and reorders `sorted` in place.
                        StableSortByTexts(sorted, pool, starts, ends, descending);
                        EXPECT_EQ(sorted, expected);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zembrin
