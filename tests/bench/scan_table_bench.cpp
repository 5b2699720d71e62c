// Speed of the network table: merging a snapshot into large tables, the column texts of every
// row, and vendor lookups against the full registry listing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scan/network_table.h"
#include "tests/core/fake_platform.h"
#include "tests/core/scan_test_records.h"

namespace zembrin {
namespace {

using test::FakePlatform;

constexpr int kSnapshotRecords = 100;

std::string SsidOf(int number) {
    return "Network-" + std::to_string(number % 977);  // names shared by several access points
}

std::string ReadRegistryListing() {
    std::ifstream file("/usr/share/ieee-data/oui.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The registry listing, read once.
const std::string& RegistryListing() {
    static const std::string content = ReadRegistryListing();
    return content;
}

// A table of `rows` access points, filled the way scans fill it, with the registry listing as its
// vendor list when the system has it.
std::unique_ptr<NetworkTable> MakeTable(const FakePlatform& platform, int rows) {
    auto table = std::make_unique<NetworkTable>(platform.Get());
    table->Vendors().Load(RegistryListing());
    for (int i = 0; i < rows; ++i) {
        NetworkEntry entry;
        const std::string ssid = SsidOf(i);
        entry.Ssid.Assign(std::u16string(ssid.begin(), ssid.end()));
        entry.MacAddress = test::NumberedMac(i);
        entry.Frequency = 2412000 + 5000 * (i % 13);
        entry.AverageSignal = static_cast<std::uint16_t>(i % 100);
        entry.SecurityEnabled = i % 3 == 0 ? 0 : 1;
        table->AddRow(entry);
    }
    return table;
}

// A snapshot of 100 access points (and their networks' records) numbered from `first` in steps
// of `step`.
struct Snapshot {
    std::vector<AvailableNetworkRecord> available;
    std::vector<BssRecord> bss;

    Snapshot(int first, int step) {
        for (int i = 0; i < kSnapshotRecords; ++i) {
            const int number = first + i * step;
            const std::string ssid = SsidOf(number);
            available.push_back(test::MakeAvailable({.ssid = ssid,
                                                     .security = 1,
                                                     .auth = 7,
                                                     .cipher = 4,
                                                     .phyTypes = {7},
                                                     .quality = 60}));
            bss.push_back(test::MakeBss({.ssid = ssid,
                                         .mac = test::NumberedMac(number),
                                         .phy = 7,
                                         .rssi = -55,
                                         .quality = static_cast<std::uint32_t>(number % 100),
                                         .frequency = 2437000,
                                         .rates = {0x8002, 0x006C}}));
        }
    }

    SnapshotLists Lists() const {
        return {.AvailableList = std::span<const AvailableNetworkRecord>(available),
                .BssList = std::span<const BssRecord>(bss),
                .WzcList = std::nullopt};
    }
};

// 100 access points already in the table, spread over it: the steady state of a scan.
void BM_MergeKnownAccessPoints(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    FakePlatform platform;
    const std::unique_ptr<NetworkTable> table = MakeTable(platform, rows);
    const Snapshot snapshot(7, rows / kSnapshotRecords);
    for (auto _ : state) {
        table->SetSnapshotLists(snapshot.Lists());
        table->MergeSnapshot();
        benchmark::DoNotOptimize(table->NewEntryCount());
    }
    if (table->RowCount() != static_cast<std::size_t>(rows) || table->NewEntryCount() != 0) {
        state.SkipWithError("the merge added rows for known access points");
    }
    state.SetItemsProcessed(state.iterations() * kSnapshotRecords);
}
BENCHMARK(BM_MergeKnownAccessPoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 100 access points never heard before: every one becomes a new row.
void BM_MergeNewAccessPoints(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    FakePlatform platform;
    const Snapshot snapshot(rows, 1);
    std::size_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NetworkTable> table = MakeTable(platform, rows);
        state.ResumeTiming();
        table->SetSnapshotLists(snapshot.Lists());
        table->MergeSnapshot();
        added = table->NewEntryCount();
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    if (added != kSnapshotRecords) {
        state.SkipWithError("the merge did not add every new access point");
    }
    state.SetItemsProcessed(state.iterations() * kSnapshotRecords);
}
BENCHMARK(BM_MergeNewAccessPoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// All 17 column texts of every row, as a full refresh of the list reads them.
void BM_ColumnTexts(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    FakePlatform platform;
    const std::unique_ptr<NetworkTable> table = MakeTable(platform, rows);
    for (int i = 0; i < rows; i += kSnapshotRecords) {
        table->SetSnapshotLists(Snapshot(i, 1).Lists());
        table->MergeSnapshot();
    }
    std::u16string buffer;
    buffer.reserve(1024);
    std::size_t characters = 0;
    for (auto _ : state) {
        for (std::size_t row = 0; row < table->RowCount(); ++row) {
            for (int column = 0; column < kNetworkColumnCount; ++column) {
                characters += table->GetColumnText(row, column, buffer).size();
            }
        }
    }
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(state.iterations() * rows * kNetworkColumnCount);
}
BENCHMARK(BM_ColumnTexts)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_VendorListLoad(benchmark::State& state) {
    const std::string& content = RegistryListing();
    if (content.empty()) {
        state.SkipWithError("no registry listing (ieee-data)");
        return;
    }
    for (auto _ : state) {
        OuiDatabase database;
        benchmark::DoNotOptimize(database.Load(content));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(content.size()));
}
BENCHMARK(BM_VendorListLoad)->Unit(benchmark::kMillisecond);

// 100 lookups: 90 prefixes spread over the listing and 10 that it does not hold.
void BM_VendorLookup(benchmark::State& state) {
    OuiDatabase database;
    if (!database.Load(RegistryListing())) {
        state.SkipWithError("no registry listing (ieee-data)");
        return;
    }
    std::vector<OuiPrefix> prefixes;
    const std::span<const OuiRecord> records = database.Records();
    for (std::size_t i = 0; i < 90; ++i) {
        prefixes.push_back(records[(i * 7919) % records.size()].Prefix);
    }
    for (std::uint8_t i = 0; i < 10; ++i) {
        prefixes.push_back({0xFE, 0xFF, i});  // locally administered: never registered
    }
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const OuiPrefix& prefix : prefixes) {
            found += database.Lookup(prefix).has_value() ? 1 : 0;
        }
    }
    if (found != 90) {
        state.SkipWithError("lookups did not find the listed prefixes");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(prefixes.size()));
}
BENCHMARK(BM_VendorLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zembrin
