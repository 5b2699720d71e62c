// Speed of the list's full sort by taken keys (a click on a column header) on 10,000 and 100,000
// items, against the stable comparison sort by the same keys: the time per item must not grow
// with the item count (100,000 items within ten times the time of 10,000).
// Arguments: the row count, the keys (see KeyKind) and the sort (0 ours, 1 std::stable_sort).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "report/key_sort.h"

namespace zembrin {
namespace {

enum KeyKind : int {
    kSignals,   // signal strengths, -90 to -30 dBm: few distinct values
    kTimes,     // 64-bit file times within some weeks
    kNumbered,  // network names "net-" and a number, as the other benchmarks name them
    kMixed,     // names of many forms and lengths, with ties
};

struct Keys {
    std::vector<std::int64_t> numbers;
    std::u16string pool;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> ends;
    std::vector<std::uint32_t> order;  // every row, in the order of another column
};

std::u16string Folded(const std::string& text) {
    std::u16string folded;
    for (const char c : text) {
        folded.push_back((c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a')
                                                : static_cast<char16_t>(c));
    }
    return folded;
}

std::string MixedName(std::mt19937& random) {
    static const char* const kStems[] = {
        "Home",        "home-",           "Office-Floor-", "Guest",   "GUEST-WLAN",
        "Cafe Corner", "printer-direct-", "Library",       "",        "Lab Net ",
        "Flat 12",     "Station-",        "Kitchen",       "Mobile ", "Harbour View Apartments "};
    std::string name = kStems[random() % std::size(kStems)];
    switch (random() % 3) {
        case 0:
            name += std::to_string(random() % 100);
            break;
        case 1: {
            static const char kHex[] = "0123456789ABCDEF";
            for (int i = 0; i < 4; ++i) {
                name += kHex[random() % 16];
            }
            break;
        }
        default:
            break;
    }
    return name;
}

Keys MakeKeys(std::size_t rows, int kind) {
    std::mt19937 random(12345);
    Keys keys;
    if (kind == kSignals || kind == kTimes) {
        keys.numbers.resize(rows);
        for (std::int64_t& number : keys.numbers) {
            number = kind == kSignals ? -90 + static_cast<std::int64_t>(random() % 61)
                                      : std::int64_t{0x01DA3C5E00000000} +
                                            static_cast<std::int64_t>(random() % 4000000000u) * 64;
        }
    } else {
        keys.starts.resize(rows);
        keys.ends.resize(rows);
        for (std::size_t row = 0; row < rows; ++row) {
            const std::u16string text = kind == kNumbered
                                            ? Folded("Net-" + std::to_string((row * 7919) % 100000))
                                            : Folded(MixedName(random));
            keys.starts[row] = static_cast<std::uint32_t>(keys.pool.size());
            keys.pool += text;
            keys.ends[row] = static_cast<std::uint32_t>(keys.pool.size());
        }
    }
    keys.order.resize(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        keys.order[row] = static_cast<std::uint32_t>(row);
    }
    std::shuffle(keys.order.begin(), keys.order.end(), random);
    return keys;
}

void BM_KeySort(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(1));
    const bool ours = state.range(2) == 0;
    const Keys keys = MakeKeys(static_cast<std::size_t>(state.range(0)), kind);
    const bool numbers = kind == kSignals || kind == kTimes;
    const std::u16string_view pool(keys.pool);
    const auto text = [&](std::uint32_t row) {
        return pool.substr(keys.starts[row], keys.ends[row] - keys.starts[row]);
    };
    std::vector<std::uint32_t> order;
    for (auto _ : state) {
        order = keys.order;
        if (ours && numbers) {
            StableSortByNumbers(order, keys.numbers, false);
        } else if (ours) {
            StableSortByTexts(order, pool, keys.starts, keys.ends, false);
        } else if (numbers) {
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return keys.numbers[a] < keys.numbers[b];
            });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return text(a).compare(text(b)) < 0;
            });
        }
        benchmark::DoNotOptimize(order.data());
    }
    // Both sorts must give one order; the benchmark stops at the first that does not.
    std::vector<std::uint32_t> expected = keys.order;
    if (numbers) {
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return keys.numbers[a] < keys.numbers[b];
        });
    } else {
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return text(a).compare(text(b)) < 0;
        });
    }
    if (order != expected) {
        state.SkipWithError("the sort gave another order than the stable comparison sort");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeySort)
    ->ArgNames({"rows", "keys", "stdsort"})
    ->ArgsProduct({{10000, 100000}, {kSignals, kTimes, kNumbered, kMixed}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zembrin
