// Merges random available-network, BSS and WZC lists into a table, a few snapshots in a row, then
// reads every cell and orders the rows by every column. The merge must keep one row per key,
// every text must stay within the cell limit, every column's comparison must be an ordering
// (antisymmetric and consistent with a sort), and nothing may be read outside the lists.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scan/network_table.h"
#include "tests/core/fake_platform.h"

namespace {

using namespace zembrin;

// Traps on the first failed condition, so the fuzzer records a crash right at that check.
void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Half the time the SSID has length 0..3 over six byte values, so that records collide on the same
// SSID. Otherwise Length is any 32-bit value, unrelated to the up to kMaxSsidLength bytes copied,
// which exercises reads of a length beyond the bytes.
SsidBytes TakeSsid(FuzzedDataProvider& input) {
    SsidBytes ssid;
    // Often a short name from a small alphabet, so that records share keys; sometimes anything.
    if (input.ConsumeBool()) {
        const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 3);
        for (std::size_t i = 0; i < length; ++i) {
            ssid.Bytes[i] = input.PickValueInArray<std::uint8_t>({'a', 'A', 'b', 0xC3, 0xA9, 0xE9});
        }
        ssid.Length = static_cast<std::uint32_t>(length);
    } else {
        ssid.Length = input.ConsumeIntegral<std::uint32_t>();
        const std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(kMaxSsidLength);
        std::copy(bytes.begin(), bytes.end(), ssid.Bytes.begin());
    }
    return ssid;
}

// NumberOfPhyTypes is drawn from 0..12 independently of how many PhyTypes entries are filled.
AvailableNetworkRecord TakeAvailable(FuzzedDataProvider& input) {
    AvailableNetworkRecord record;
    record.HasProfileName = input.ConsumeBool();
    record.Ssid = TakeSsid(input);
    record.NetworkConnectable = input.ConsumeIntegral<std::int32_t>();
    record.NumberOfPhyTypes = input.ConsumeIntegralInRange<std::uint32_t>(0, 12);
    for (std::uint32_t& phy : record.PhyTypes) {
        phy = input.ConsumeIntegralInRange<std::uint32_t>(0, 9);
    }
    record.SignalQuality = input.ConsumeIntegralInRange<std::uint32_t>(0, 120);
    record.SecurityEnabled = input.ConsumeIntegral<std::int32_t>();
    record.DefaultAuthAlgorithm = input.ConsumeIntegral<std::uint32_t>();
    record.DefaultCipherAlgorithm = input.ConsumeIntegral<std::uint32_t>();
    return record;
}

BssRecord TakeBss(FuzzedDataProvider& input) {
    BssRecord record;
    record.Ssid = TakeSsid(input);
    // The default BSSID prefix 00-1A-2B is one of the loaded vendor prefixes, and the last byte
    // 0..3 makes BSSIDs repeat. The override copies up to 6 input bytes, fewer when the input runs
    // short, leaving the rest of the default in place.
    record.Bssid = {0x00, 0x1A, 0x2B, 0, 0, input.ConsumeIntegralInRange<std::uint8_t>(0, 3)};
    if (input.ConsumeBool()) {
        const std::vector<std::uint8_t> mac = input.ConsumeBytes<std::uint8_t>(6);
        std::copy(mac.begin(), mac.end(), record.Bssid.begin());
    }
    record.PhyType = input.ConsumeIntegralInRange<std::uint32_t>(0, 9);
    record.Rssi = input.ConsumeIntegral<std::int32_t>();
    record.LinkQuality = input.ConsumeIntegralInRange<std::uint32_t>(0, 120);
    // Half the time the frequency is any 32-bit value. Otherwise it falls in 2400000..2500000,
    // which the channel checks below compare with ChannelFromFrequency.
    record.CenterFrequency = input.ConsumeBool()
                                 ? input.ConsumeIntegral<std::uint32_t>()
                                 : input.ConsumeIntegralInRange<std::uint32_t>(2400000, 2500000);
    // RateSetLength is unrelated to the RateSet entries filled below, so the merge must not trust
    // it when reading rates.
    record.RateSetLength = input.ConsumeIntegral<std::uint32_t>();
    for (std::uint16_t& rate : record.RateSet) {
        rate = input.ConsumeIntegral<std::uint16_t>();
    }
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    static const test::FakePlatform platform;
    NetworkTable table(platform.Get());
    // Loads two vendor lines in prefix "(hex)" form. The first matches the default BSSID prefix,
    // so vendor lookups both hit and miss.
    table.Vendors().Load("00-1A-2B   (hex)\t\tExample Corp\n00-50-F2   (hex)\t\tOther\n");

    // Runs one to three snapshots, stopping early once the input is spent. Rows stay in the table
    // from one snapshot to the next.
    const int snapshots = input.ConsumeIntegralInRange(1, 3);
    for (int snapshot = 0; snapshot < snapshots && input.remaining_bytes() > 0; ++snapshot) {
        std::vector<AvailableNetworkRecord> available(input.ConsumeIntegralInRange(0, 6));
        for (AvailableNetworkRecord& record : available) {
            record = TakeAvailable(input);
        }
        std::vector<BssRecord> bss(input.ConsumeIntegralInRange(0, 8));
        for (BssRecord& record : bss) {
            record = TakeBss(input);
        }
        const std::vector<std::uint8_t> wzc =
            input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 800));
        // Bit 0 supplies the available list, bit 1 the BSS list, and bit 2 the WZC bytes. A list
        // whose bit is clear stays at its default in SnapshotLists.
        const unsigned present = input.ConsumeIntegralInRange(0u, 7u);
        SnapshotLists lists;
        if (present & 1u) {
            lists.AvailableList = std::span<const AvailableNetworkRecord>(available);
        }
        if (present & 2u) {
            lists.BssList = std::span<const BssRecord>(bss);
        }
        if (present & 4u) {
            lists.WzcList = std::span<const std::uint8_t>(wzc);
        }
        const std::size_t before = table.RowCount();
        table.SetSnapshotLists(lists);
        table.MergeSnapshot();
        // A merge only adds rows, exactly NewEntryCount of them, and never removes any.
        Check(table.RowCount() == before + table.NewEntryCount());
        if (input.ConsumeBool()) {
            table.ClearChangedRows();  // as a sort of the list does between merges
        }
        // The merge looks again only at the rows it changed, yet every row's channel and the
        // best mark are as a walk over every row gives them: the first live open row with the
        // highest average, none while every such average is 0.
        std::optional<std::size_t> best;
        // Because the test is strictly greater, the first row wins ties and an average of 0 never
        // wins. For example, open rows with averages {0, 5, 5} make row 1 the best.
        std::uint16_t bestAverage = 0;
        for (std::size_t row = 0; row < table.RowCount(); ++row) {
            const NetworkEntry& entry = table.EntryAt(row);
            // This is checked after every snapshot, not only at the end, so a stale channel left
            // on an unchanged row is caught.
            Check(entry.ChannelNumber == ChannelFromFrequency(entry.Frequency));
            if (entry.SecurityEnabled == 0 && entry.AverageSignal > bestAverage) {
                best = row;
                bestAverage = entry.AverageSignal;
            }
        }
        for (std::size_t row = 0; row < table.RowCount(); ++row) {
            Check((table.EntryAt(row).IsBest != 0) == (best == row));
        }
    }

    const std::size_t count = table.RowCount();
    int best = 0;
    for (std::size_t a = 0; a < count; ++a) {
        const NetworkEntry& entry = table.EntryAt(a);
        best += entry.IsBest != 0 ? 1 : 0;
        // After all snapshots, every channel must lie in 0..14, every row must have been detected
        // at least once, and no two rows may share a key.
        Check(entry.ChannelNumber >= 0 && entry.ChannelNumber <= 14);
        Check(entry.DetectionCount >= 1);
        for (std::size_t b = a + 1; b < count; ++b) {
            Check(!table.IsSameRow(entry, table.EntryAt(b)));  // one row per key
        }
    }
    // A table never has more than one best row, and may have none.
    Check(best <= 1);

    std::u16string buffer;
    std::u16string other;
    for (std::size_t row = 0; row < count; ++row) {
        // The columns -1 and kNetworkColumnCount lie outside the table, so reads past either end
        // must still return text within the limit.
        for (int column = -1; column <= kNetworkColumnCount; ++column) {
            const std::u16string_view text = table.GetColumnText(row, column, buffer);
            Check(text.size() <= kMaxColumnTextCount);
        }
    }
    for (int column = 0; column < kNetworkColumnCount; ++column) {
        const auto compare = [&](std::size_t a, std::size_t b) {
            return table.CompareRowsOrTexts(column, a, b, buffer, other);
        };
        for (std::size_t a = 0; a < count; ++a) {
            // Reflexivity, then sign antisymmetry for every pair: a < b exactly when b > a, and
            // equality both ways.
            Check(compare(a, a) == 0);
            for (std::size_t b = a + 1; b < count; ++b) {
                const int ab = compare(a, b);
                const int ba = compare(b, a);
                Check((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
            }
        }
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), std::size_t{0});
        // After a stable sort, every adjacent pair must compare as not greater. An inconsistent
        // comparison would leave a pair out of order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
        for (std::size_t i = 1; i < count; ++i) {
            Check(compare(order[i - 1], order[i]) <= 0);
        }
    }
    return 0;
}
