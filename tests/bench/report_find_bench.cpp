// Speed of find: the walk over every item of a 10,000-row network table, each row's 17 column
// texts asked, without a match, as a find-next press that finds nothing does it. Target: under
// 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "report/find.h"
#include "scan/network_table.h"
#include "support/text_util.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"

namespace zembrin {
namespace {

using test::FakePlatform;

// Row i gets SSID "Network-" plus i % 977, so names repeat across rows, and its MAC's last three
// bytes carry i, so each row's address differs: row 300 gives 00:1A:2B:00:01:2C.
void FillTable(NetworkTable& table, int rows) {
    for (int i = 0; i < rows; ++i) {
        NetworkEntry entry;
        std::u16string ssid = u"Network-";
        AppendDecimal(ssid, i % 977);
        entry.Ssid.Assign(ssid);
        entry.MacAddress = {0x00,
                            0x1A,
                            0x2B,
                            static_cast<std::uint8_t>(i >> 16),
                            static_cast<std::uint8_t>(i >> 8),
                            static_cast<std::uint8_t>(i)};
        entry.LastSignal = static_cast<std::uint16_t>(i % 100);
        entry.AverageSignal = static_cast<std::uint16_t>((i * 7) % 100);
        entry.DetectionCount = static_cast<std::uint32_t>(1 + i % 50);
        entry.SecurityEnabled = i % 3 == 0 ? 0 : 1;
        entry.Connectable = 1;
        entry.AuthAlgorithm = static_cast<std::uint32_t>(1 + i % 7);
        entry.CipherAlgorithm = static_cast<std::uint32_t>(i % 5);
        entry.PhyTypeCount = 2;
        entry.PhyTypes[0] = 4;
        entry.PhyTypes[1] = 6;
        entry.FirstDetection = test::MakeFileTime(2024, 5, 17, 9, 0, i % 60);
        entry.LastDetection = test::MakeFileTime(2024, 5, 17, 10, i % 60, 0);
        entry.Rssi = -40 - i % 50;
        entry.MaxSpeed = 54;
        // Frequency and channel step together by i % 13: row 14 gives 2417000 and channel 2.
        entry.Frequency = static_cast<std::uint32_t>(2412000 + 5000 * (i % 13));
        entry.ChannelNumber = 1 + i % 13;
        entry.CompanyName.Assign(u"Quayside Radio Works Ltd.");
        table.AddRow(entry);
    }
}

// One find-next press over the whole list that finds nothing: every item looked at once.
void BM_FindWithoutMatch(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const bool matchCase = state.range(1) != 0;
    FakePlatform platform;
    NetworkTable table(platform.Get());
    FillTable(table, rows);
    // One item per row, its data the row index, in table order, as the list holds rows.
    test::ItemsControl control;
    for (int i = 0; i < rows; ++i) {
        control.data.push_back(static_cast<std::uintptr_t>(i));
    }
    // The run relies on no row containing this text; a hit ends it with an error below.
    FindQuery query{u"no such network", matchCase, false, true};
    std::u16string buffer;
    // Reserved before timing, so the presses reuse the buffer's storage.
    buffer.reserve(kWorkBufferSize);
    for (auto _ : state) {
        // Starts at item 0, so each press walks every item once.
        const std::optional<int> found = FindNextRowItem(table, control, query, 0, buffer);
        if (found) {
            state.SkipWithError("the text was found");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    // Each press counts every column text of every row: 10,000 rows give 170,000 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * rows * kNetworkColumnCount);
}
BENCHMARK(BM_FindWithoutMatch)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->ArgNames({"rows", "matchCase"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zembrin
