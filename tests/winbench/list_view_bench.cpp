// Times the network list on the program's own path, on a real list view in a hidden window: a
// scan result is merged into the table (MergeSnapshot), the list is brought in step with the rows
// (SyncListView) and sorted again by the saved key (Sort, as SortOnEveryUpdate does). Measured:
// the first fill (one scan result of every access point into an empty table), a steady scan
// result (10 % of the rows heard again with a new signal and RSSI, 1 % new) sorted by SSID and by
// RSSI, a click on the SSID header after sorting by RSSI (a full sort), one repaint of the rows in
// view, and the process's committed private memory per row after the first fill (whose scan
// result's entries the table holds until the next merge) and after the steady scan results.
//
// Usage: list_view_bench [rounds] [row counts...]   (defaults: 7 rounds, 1000 and 10000 rows)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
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
        " fill | private bytes per row running |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const std::size_t count : counts) {
        const Figures f = Measure(parent, platform, count, rounds);
        std::printf(
            "| %zu | %.1f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.0f | %.0f "
            "|\n",
            f.rows, f.firstFill, f.firstSync, f.merge, f.sync, f.sortSsid, f.totalSsid, f.totalRssi,
            f.clickSort, f.paint, f.bytesPerRow, f.runningBytesPerRow);
        std::fflush(stdout);
    }
    DestroyWindow(parent);
    return 0;
}
