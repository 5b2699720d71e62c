// Times the network list on the program's own path, on a real list view in a hidden window: a
// scan result is merged into the table (MergeSnapshot), the list is brought in step with the rows
// (SyncListView) and sorted again by the saved key (Sort, as SortOnEveryUpdate does). Measured:
// the first fill (one scan result of every access point into an empty table), a steady scan
// result (10 % of the rows heard again with a new signal and RSSI, 1 % new) sorted by SSID and by
// RSSI, a click on the SSID header after sorting by RSSI (a full sort), one repaint of the rows in
// view, and the process's committed private memory per row after the first fill (whose scan
// result's entries the table holds until the next merge) and after the steady scan results.
// Before each timed steady scan result and click the caches are turned over (TurnCachesOver),
// as the seconds between two scan results do in the program; the scan result itself is fresh.
//
// Usage: list_view_bench [rounds] [row counts...]   (defaults: 7 rounds, 1000 and 10000 rows)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "report/list_view_win.h"
#include "scan/network_entry.h"
#include "scan/network_table.h"
#include "support/language_win.h"
#include "support/platform_win.h"
#include "support/text_win.h"
#include "tests/winbench/bench_rows.h"

namespace zembrin {
namespace {

using bench::Timer;

HWND CreateListView(HWND parent) {
    return CreateWindowExW(0, WC_LISTVIEWW, L"", kListViewStyle, 0, 0, kListViewWidth,
                           kListViewHeight, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The BSS record of access point i as the radio reports it in scan result `round`.
BssRecord AccessPoint(std::uint32_t i, int round) {
    BssRecord record;
    const std::string ssid = "Net-" + std::to_string((i * 7919u) % 100000u);
    record.Ssid.Length = static_cast<std::uint32_t>(ssid.size());
    std::copy(ssid.begin(), ssid.end(), record.Ssid.Bytes.begin());
    record.Bssid = {0x00,
                    0x1a,
                    static_cast<std::uint8_t>(i >> 16),
                    static_cast<std::uint8_t>(i >> 8),
                    static_cast<std::uint8_t>(i),
                    0x42};
    record.PhyType = 4 + i % 3;
    record.Rssi = -30 - static_cast<std::int32_t>((i + static_cast<std::uint32_t>(round) * 7) % 60);
    record.LinkQuality = 20 + (i * 37u + static_cast<std::uint32_t>(round)) % 80u;
    record.CenterFrequency = i % 4 == 0 ? 5180000 : 2412000 + 5000 * (i % 13);
    record.RateSetLength = 4;
    record.RateSet[0] = 2 * 54;
    record.RateSet[1] = 2 * (i % 5 == 0 ? 300 : 54);
    return record;
}

// The process's committed private memory in bytes: every committed private region of its address
// space, the heaps and the controls' storage included.
double PrivateBytes() {
    double total = 0;
    MEMORY_BASIC_INFORMATION info{};
    const char* address = nullptr;
    while (VirtualQuery(address, &info, sizeof(info)) == sizeof(info)) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) {
            total += static_cast<double>(info.RegionSize);
        }
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= address) {
            break;
        }
        address = next;
    }
    return total;
}

// The memory a merge cannot avoid touching, without the merge's work: each record of the scan
// result read in turn and an entry written for it; in a steady scan result the index slot of its
// key and the first cache lines of its row (a row heard again lies anywhere in the table) read
// and written; in the first fill each entry copied into a new row and its key stored in a slot.
// Its growth from one row count to the next is the floor under the merge's growth: the larger
// table no longer fits the processor's caches.
struct MemoryFloor {
    double fill = 0;
    double steady = 0;
};
MemoryFloor MergeMemoryFloor(std::size_t rowCount, int rounds);

// Turns the processor's caches over, as the 10-30 s between two scan results do in the program
// (other programs run, the table is not touched): every timed step starts with the table, the
// index and the keys out of the caches, whatever the number of rows. The block is made once,
// before any memory is measured.
void TurnCachesOver() {
    static std::vector<std::uint32_t> block(64u << 20 >> 2, 1);
    std::uint32_t sum = 0;
    for (std::uint32_t& word : block) {
        word += sum & 1;
        sum += word;
    }
    if (sum == 0) {
        std::fprintf(stderr, "the cache block was never read\n");
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    std::size_t rows = 0;
    double firstFill = 0;           // merge + sync + sort of the first scan result
    double firstSync = 0;           // the sync of that fill alone
    double merge = 0;               // a steady scan result's merge
    double sync = 0;                // its sync
    double sortSsid = 0;            // its sort by SSID
    double totalSsid = 0;           // merge + sync + sort, sorted by SSID
    double totalRssi = 0;           // the same, sorted by RSSI
    double clickSort = 0;           // SSID header clicked while sorted by RSSI
    double paint = 0;               // one repaint of the rows in view
    MemoryFloor floor;              // MergeMemoryFloor
    double bytesPerRow = 0;         // after the first fill, its scan result's entries held
    double runningBytesPerRow = 0;  // after the steady scan results
};

void Fail(const char* what, std::size_t rows) {
    std::fprintf(stderr, "%s (%zu rows)\n", what, rows);
    std::exit(1);
}

// The list must show every row, in the order of the key, with the rows' texts.
void Check(ReportListView& view, NetworkTable& table, HWND listView, std::size_t rowCount) {
    const int items = static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
    if (static_cast<std::size_t>(items) != table.RowCount() || view.ItemCount() != items) {
        Fail("the list view does not hold every row", rowCount);
    }
    std::u16string buffer;
    wchar_t shown[1100];
    for (int item = 0; item < items; item += 97) {
        const std::size_t row = *view.RowAt(item);
        for (int column = 0; column < kReportColumnCount; ++column) {
            LVITEMW record{};
            record.iSubItem = column;
            record.pszText = shown;
            record.cchTextMax = 1100;
            SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                         reinterpret_cast<LPARAM>(&record));
            if (ToText(shown) != table.GetColumnText(row, column, buffer)) {
                Fail("the list view does not show the rows' texts", rowCount);
            }
        }
    }
    for (int item = 1; item < items; ++item) {
        if (view.CompareRowIndexes(*view.RowAt(item - 1), *view.RowAt(item)) > 0) {
            Fail("the items are not in the order of the sort key", rowCount);
        }
    }
}

double Repaint(HWND listView) {
    RECT client{};
    GetClientRect(listView, &client);
    const HDC screen = GetDC(listView);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const Timer timer;
    SendMessageW(listView, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                 PRF_CLIENT | PRF_ERASEBKGND);
    const double milliseconds = timer.Milliseconds();
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(listView, screen);
    return milliseconds;
}

Figures Measure(HWND parent, const Platform& platform, std::size_t rowCount, int rounds) {
    Figures figures;
    figures.rows = rowCount;
    const double bytesBefore = PrivateBytes();
    NetworkTable table(platform);
    ReportListView view(table);
    const HWND listView = CreateListView(parent);
    view.Attach(listView, MakeColumnTable(kNetworkColumns));
    view.InsertColumns();
    view.CreateImageLists(GetModuleHandleW(nullptr));
    view.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, true);

    // A scan result as the merge receives it.
    const auto merge = [&table](const std::vector<BssRecord>& records) {
        SnapshotLists lists;
        lists.BssList = std::span<const BssRecord>(records);
        table.SetSnapshotLists(lists);
        table.MergeSnapshot();
    };

    auto next = static_cast<std::uint32_t>(rowCount);
    {
        std::vector<BssRecord> records;
        records.reserve(rowCount);
        for (std::uint32_t i = 0; i < rowCount; ++i) {
            records.push_back(AccessPoint(i, 0));
        }
        const Timer timer;
        merge(records);
        const Timer syncTimer;
        view.SyncListView();
        figures.firstSync = syncTimer.Milliseconds();
        view.Sort(kSortBySavedKey, true);
        figures.firstFill = timer.Milliseconds();
    }
    if (table.RowCount() != rowCount) {
        Fail("the first scan result did not fill the table", rowCount);
    }
    figures.bytesPerRow = (PrivateBytes() - bytesBefore) / static_cast<double>(rowCount);

    std::vector<double> merges, syncs, sorts, totalsSsid, totalsRssi, clicks, paints;
    for (int round = 1; round <= rounds; ++round) {
        for (const int column : {kColumnSsid, kColumnRssi}) {
            // Sorted by the column before the scan result, as a user left it.
            view.Sort(static_cast<std::uint32_t>(column), true);
            TurnCachesOver();
            // 10 % of the rows are heard again with another signal; 1 % are new.
            std::vector<BssRecord> records;
            const std::size_t rows = table.RowCount();
            for (std::size_t i = static_cast<std::size_t>(round) % 10; i < rows; i += 10) {
                records.push_back(AccessPoint(static_cast<std::uint32_t>(i), round));
            }
            const std::size_t added = std::max<std::size_t>(1, rowCount / 100);
            for (std::size_t i = 0; i < added; ++i) {
                records.push_back(AccessPoint(next++, round));
            }
            const Timer timer;
            merge(records);
            const double merged = timer.Milliseconds();
            view.SyncListView();
            const double synced = timer.Milliseconds();
            view.Sort(kSortBySavedKey, true);
            const double total = timer.Milliseconds();
            if (column == kColumnSsid) {
                merges.push_back(merged);
                syncs.push_back(synced - merged);
                sorts.push_back(total - synced);
                totalsSsid.push_back(total);
            } else {
                totalsRssi.push_back(total);
            }
            Check(view, table, listView, rowCount);
        }
        {
            // Sorted by RSSI now: a click on the SSID header.
            TurnCachesOver();
            const Timer timer;
            view.Sort(kColumnSsid, false);
            clicks.push_back(timer.Milliseconds());
            Check(view, table, listView, rowCount);
        }
        paints.push_back(Repaint(listView));
    }

    figures.runningBytesPerRow =
        (PrivateBytes() - bytesBefore) / static_cast<double>(table.RowCount());
    figures.merge = Median(merges);
    figures.sync = Median(syncs);
    figures.sortSsid = Median(sorts);
    figures.totalSsid = Median(totalsSsid);
    figures.totalRssi = Median(totalsRssi);
    figures.clickSort = Median(clicks);
    figures.paint = Median(paints);
    DestroyWindow(listView);
    return figures;
}

std::uint64_t MacHash(const std::array<std::uint8_t, 6>& mac) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : mac) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

volatile std::int32_t recordsTouched = 0;

MemoryFloor MergeMemoryFloor(std::size_t rowCount, int rounds) {
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t row = 0xFFFFFFFF;
    };
    std::size_t slotCount = 64;
    while (slotCount < 2 * rowCount) {
        slotCount *= 2;
    }
    const std::size_t mask = slotCount - 1;
    std::vector<Slot> slots(slotCount);
    std::vector<NetworkEntry> rows;
    MemoryFloor floor;
    {
        std::vector<BssRecord> records;
        for (std::uint32_t i = 0; i < rowCount; ++i) {
            records.push_back(AccessPoint(i, 0));
        }
        const Timer timer;
        std::vector<NetworkEntry> entries(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            entries[i].MacAddress = records[i].Bssid;
            entries[i].Rssi = records[i].Rssi;
            entries[i].LastSignal = static_cast<std::uint16_t>(records[i].LinkQuality);
        }
        rows.reserve(rowCount);
        for (const NetworkEntry& entry : entries) {
            const std::uint64_t hash = MacHash(entry.MacAddress);
            std::size_t slot = hash & mask;
            while (slots[slot].row != 0xFFFFFFFF) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = Slot{hash, static_cast<std::uint32_t>(rows.size())};
            rows.push_back(entry);
        }
        floor.fill = timer.Milliseconds();
    }
    std::vector<double> times;
    auto next = static_cast<std::uint32_t>(rowCount);
    for (int round = 1; round <= rounds; ++round) {
        std::vector<BssRecord> records;
        for (std::size_t i = static_cast<std::size_t>(round) % 10; i < rowCount; i += 10) {
            records.push_back(AccessPoint(static_cast<std::uint32_t>(i), round));
        }
        for (std::size_t i = 0; i < std::max<std::size_t>(1, rowCount / 100); ++i) {
            records.push_back(AccessPoint(next++, round));
        }
        std::vector<NetworkEntry> entries(records.size());
        TurnCachesOver();
        std::int32_t touched = 0;
        for (const BssRecord& record : records) {
            touched += record.Rssi;  // the scan result is fresh, as in the program
        }
        recordsTouched = touched;
        const Timer timer;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const BssRecord& record = records[i];
            NetworkEntry& entry = entries[i];
            entry.MacAddress = record.Bssid;
            entry.Rssi = record.Rssi;
            entry.LastSignal = static_cast<std::uint16_t>(record.LinkQuality);
            const std::uint64_t hash = MacHash(record.Bssid);
            for (std::size_t slot = hash & mask; slots[slot].row != 0xFFFFFFFF;
                 slot = (slot + 1) & mask) {
                if (slots[slot].hash == hash) {
                    NetworkEntry& row = rows[slots[slot].row];
                    row.SignalSum += entry.LastSignal;
                    row.DetectionCount += 1;
                    row.Rssi = entry.Rssi;
                    break;
                }
            }
        }
        times.push_back(timer.Milliseconds());
    }
    double check = 0;
    for (const NetworkEntry& row : rows) {
        check += row.DetectionCount;
    }
    if (check == 0 || rows.size() != rowCount) {
        Fail("the floor's records found no row", rowCount);
    }
    floor.steady = Median(times);
    return floor;
}

}  // namespace
}  // namespace zembrin

int main(int argc, char** argv) {
    using namespace zembrin;
    int rounds = 7;
    std::vector<std::size_t> counts;
    if (argc > 1) {
        rounds = std::max(1, std::atoi(argv[1]));
    }
    for (int i = 2; i < argc; ++i) {
        counts.push_back(static_cast<std::size_t>(std::strtoul(argv[i], nullptr, 10)));
    }
    if (counts.empty()) {
        counts = {1000, 10000};
    }

    TurnCachesOver();  // makes its block before anything is measured
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (parent == nullptr) {
        std::fprintf(stderr, "no window (is there a display?)\n");
        return 1;
    }
    LanguageTextSource text;
    SystemCodePage codePage;
    SystemLocaleFormat locale;
    SystemClock clock;
    const Platform platform{&text, &codePage, &locale, &clock};

    std::printf(
        "median of %d rounds, milliseconds; a steady scan result: 10 %% of the rows heard again,"
        " 1 %% new; total = merge + sync + sort by the saved key\n\n",
        rounds);
    std::printf(
        "| rows | first fill | first sync | steady merge | steady sync | sort again SSID |"
        " total SSID | total RSSI | click sort SSID | repaint | private bytes per row after the"
        " fill | private bytes per row running | memory floor: first fill | memory floor: steady"
        " merge |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::vector<Figures> all;
    for (const std::size_t count : counts) {
        Figures f = Measure(parent, platform, count, rounds);
        f.floor = MergeMemoryFloor(count, rounds);
        std::printf(
            "| %zu | %.1f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.0f | %.0f "
            "| %.2f | %.2f |\n",
            f.rows, f.firstFill, f.firstSync, f.merge, f.sync, f.sortSsid, f.totalSsid, f.totalRssi,
            f.clickSort, f.paint, f.bytesPerRow, f.runningBytesPerRow, f.floor.fill,
            f.floor.steady);
        std::fflush(stdout);
        all.push_back(f);
    }
    // The growth of every timed figure from each row count to the next.
    for (std::size_t i = 1; i < all.size(); ++i) {
        const Figures& a = all[i - 1];
        const Figures& b = all[i];
        const auto x = [](double from, double to) { return from > 0 ? to / from : 0.0; };
        std::printf(
            "| x%.0f growth %zu to %zu | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |"
            " %.1f | | | %.1f | %.1f |\n",
            x(static_cast<double>(a.rows), static_cast<double>(b.rows)), a.rows, b.rows,
            x(a.firstFill, b.firstFill), x(a.firstSync, b.firstSync), x(a.merge, b.merge),
            x(a.sync, b.sync), x(a.sortSsid, b.sortSsid), x(a.totalSsid, b.totalSsid),
            x(a.totalRssi, b.totalRssi), x(a.clickSort, b.clickSort), x(a.paint, b.paint),
            x(a.floor.fill, b.floor.fill), x(a.floor.steady, b.floor.steady));
    }
    DestroyWindow(parent);
    return 0;
}
