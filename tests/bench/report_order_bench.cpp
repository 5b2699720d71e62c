// Speed of the list's own order on a large network table, as a scan result runs it: the merge of
// a steady scan result (10 % of the rows heard again, 1 % new), the sync of the order and the sort
// again by the saved key; and a full sort when another column is chosen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "report/report_view.h"
#include "scan/network_table.h"
#include "tests/core/fake_platform.h"
#include "tests/core/scan_test_records.h"

namespace zembrin {
namespace {

using test::FakePlatform;

// A control that only keeps the order it is shown, as the list view does.
class OrderOnlyControl final : public ListControl {
  public:
    int ItemCount() const override { return count_; }
    std::optional<std::uintptr_t> ItemData(int item) const override {
        return item >= 0 && item < count_ ? std::optional<std::uintptr_t>((*order_)[item])
                                          : std::nullopt;
    }
    bool ShowItems(const std::vector<std::uint32_t>& order) override {
        order_ = &order;
        count_ = static_cast<int>(order.size());
        return true;
    }
    std::vector<int> SelectedItems() const override { return {}; }
    std::optional<int> FocusedItem() const override { return std::nullopt; }
    void SelectItems(std::span<const int>, std::optional<int>) override {}
    std::optional<ColumnState> GetColumn(int column) const override {
        return ColumnState{100, column};
    }
    bool SetColumn(int, int, std::optional<int>) override { return true; }
    bool HasSortMarks() const override { return false; }
    void SetSortMark(int, std::optional<int>) override {}

  private:
    const std::vector<std::uint32_t>* order_ = nullptr;
    int count_ = 0;
};

BssRecord Heard(int number, int round) {
    const std::string ssid = "Net-" + std::to_string((number * 7919) % 100000);
    return test::MakeBss({.ssid = ssid,
                          .mac = test::NumberedMac(number),
                          .phy = 7,
                          .rssi = -30 - (number + round * 7) % 60,
                          .quality = static_cast<std::uint32_t>(20 + (number * 37 + round) % 80),
                          .frequency = 2437000,
                          .rates = {0x8002, 0x006C}});
}

struct Fixture {
    explicit Fixture(int rows) : table(platform.Get()), view(table) {
        view.Attach(&control, MakeColumnTable(kNetworkColumns));
        std::vector<BssRecord> records;
        for (int i = 0; i < rows; ++i) {
            records.push_back(Heard(i, 0));
        }
        Merge(records);
        view.SyncListView();
        next = rows;
    }
    void Merge(const std::vector<BssRecord>& records) {
        table.SetSnapshotLists({.BssList = std::span<const BssRecord>(records)});
        table.MergeSnapshot();
    }
    std::vector<BssRecord> SteadyResult(int round) {
        std::vector<BssRecord> records;
        const int rows = static_cast<int>(table.RowCount());
        for (int i = round % 10; i < rows; i += 10) {
            records.push_back(Heard(i, round));
        }
        for (int i = 0; i < std::max(1, rows / 100); ++i) {
            records.push_back(Heard(next++, round));
        }
        return records;
    }

    FakePlatform platform;
    NetworkTable table;
    OrderOnlyControl control;
    ReportView view;
    int next = 0;
};

// Every case prepares its next round untimed (a scan result, and the steps around the one that
// is timed), which costs more than the timed step: a fixed number of rounds keeps a run short.
constexpr int kRounds = 30;

// One steady scan result: merge, sync and sort again, sorted by SSID (0) or RSSI (12).
void BM_SteadyScanResult(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    fixture.view.Sort(static_cast<std::uint32_t>(state.range(1)), true);
    int round = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<BssRecord> records = fixture.SteadyResult(round++);
        state.ResumeTiming();
        fixture.Merge(records);
        fixture.view.SyncListView();
        fixture.view.Sort(kSortBySavedKey, true);
    }
}
BENCHMARK(BM_SteadyScanResult)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 12})
    ->Args({100000, 12})
    ->Iterations(kRounds)
    ->Unit(benchmark::kMillisecond);

// The parts of a steady scan result alone: 0 merge, 1 sync, 2 sort again by SSID.
void BM_SteadyScanResultPart(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    fixture.view.Sort(0, true);
    int round = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<BssRecord> records = fixture.SteadyResult(round++);
        if (state.range(1) != 0) {
            fixture.Merge(records);
        }
        if (state.range(1) == 2) {
            fixture.view.SyncListView();
        }
        state.ResumeTiming();
        switch (state.range(1)) {
            case 0:
                fixture.Merge(records);
                break;
            case 1:
                fixture.view.SyncListView();
                break;
            default:
                fixture.view.Sort(kSortBySavedKey, true);
                break;
        }
        if (state.range(1) == 0) {
            state.PauseTiming();
            fixture.view.SyncListView();
            fixture.view.Sort(kSortBySavedKey, true);
            state.ResumeTiming();
        } else if (state.range(1) == 1) {
            state.PauseTiming();
            fixture.view.Sort(kSortBySavedKey, true);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SteadyScanResultPart)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2}})
    ->Iterations(kRounds)
    ->Unit(benchmark::kMillisecond);

// A click on the SSID header while sorted by RSSI: every item placed anew.
void BM_ClickSort(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fixture.view.Sort(12, true);
        state.ResumeTiming();
        fixture.view.Sort(0, true);
    }
}
BENCHMARK(BM_ClickSort)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(kRounds)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zembrin
