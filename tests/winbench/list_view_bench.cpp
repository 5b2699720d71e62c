// Times the network list's list view binding on a real list view in a hidden window: the first
// synchronisation of a table, a steady update (10 % of the rows change two columns, 1 % are new),
// and sorting by SSID and by RSSI, as the program runs them (every row's texts fetched, only the
// changed ones set). The floor is the bare list-view calls the same update needs (insert the new
// items with their texts, set the changed texts), sent directly to list views that hold the same
// items: as they stand, and inside WM_SETREDRAW off and on with one repaint, as the binding does.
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

using bench::MakeEntry;
using bench::Timer;

HWND CreateListView(HWND parent) {
    return CreateWindowExW(0, WC_LISTVIEWW, L"", kListViewStyle, 0, 0, kListViewWidth,
                           kListViewHeight, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void SetText(HWND listView, int item, int column, const std::u16string& text) {
    LVITEMW record{};
    record.iSubItem = column;
    record.pszText = const_cast<wchar_t*>(WidePtr(text));
    SendMessageW(listView, LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&record));
}

int AppendItem(HWND listView, const std::u16string& text, std::size_t row) {
    LVITEMW record{};
    record.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    record.iItem = kAppendItemIndex;
    record.pszText = const_cast<wchar_t*>(WidePtr(text));
    record.lParam = static_cast<LPARAM>(row);
    return static_cast<int>(
        SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&record)));
}

struct Figures {
    std::size_t rows = 0;
    double firstSync = 0;
    double steadySync = 0;
    double floor = 0;
    double quietFloor = 0;
    double sortSsid = 0;
    double sortRssi = 0;
    double texts = 0;  // fetching every column text of every row once
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures Measure(HWND parent, const Platform& platform, std::size_t rowCount, int rounds) {
    Figures figures;
    figures.rows = rowCount;
    NetworkTable table(platform);
    ReportListView view(table);
    const HWND listView = CreateListView(parent);
    const HWND floorViews[2] = {CreateListView(parent), CreateListView(parent)};
    view.Attach(listView, MakeColumnTable(kNetworkColumns));
    view.InsertColumns();
    view.CreateImageLists(GetModuleHandleW(nullptr));
    view.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, true);
    for (const HWND floorView : floorViews) {
        for (const ColumnDef& def : view.ColumnDefs()) {
            LVCOLUMNW record{};
            record.mask = LVCF_WIDTH | LVCF_TEXT;
            record.cx = def.DefaultWidth;
            record.pszText = const_cast<wchar_t*>(WidePtr(def.Title));
            SendMessageW(floorView, LVM_INSERTCOLUMNW, static_cast<WPARAM>(def.Id),
                         reinterpret_cast<LPARAM>(&record));
        }
    }

    std::uint32_t next = 0;
    for (; next < rowCount; ++next) {
        table.AddRow(MakeEntry(next));
    }
    {
        const Timer timer;
        view.SyncListView();
        figures.firstSync = timer.Milliseconds();
    }
    // The floors' list views hold the same items (untimed).
    std::u16string buffer;
    buffer.reserve(kWorkBufferSize);
    for (const HWND floorView : floorViews) {
        SendMessageW(floorView, WM_SETREDRAW, FALSE, 0);
        for (std::size_t row = 0; row < table.RowCount(); ++row) {
            const int item =
                AppendItem(floorView, std::u16string(table.GetColumnText(row, 0, buffer)), row);
            for (int column = 1; column < kReportColumnCount; ++column) {
                SetText(floorView, item, column,
                        std::u16string(table.GetColumnText(row, column, buffer)));
            }
        }
        SendMessageW(floorView, WM_SETREDRAW, TRUE, 0);
    }

    std::vector<double> syncs, floors, quietFloors, ssidSorts, rssiSorts, texts;
    for (int round = 0; round < rounds; ++round) {
        // 10 % of the rows change their last signal and RSSI; 1 % are new.
        struct Change {
            std::size_t row;
            std::u16string signal, rssi;
        };
        std::vector<Change> changes;
        const std::size_t rows = table.RowCount();
        for (std::size_t row = static_cast<std::size_t>(round) % 10; row < rows; row += 10) {
            NetworkEntry& entry = table.EntryAt(row);
            entry.LastSignal = static_cast<std::uint16_t>(entry.LastSignal % 100 + 1);
            entry.Rssi = entry.Rssi <= -95 ? -30 : entry.Rssi - 1;
            changes.push_back({row,
                               std::u16string(table.GetColumnText(row, kColumnLastSignal, buffer)),
                               std::u16string(table.GetColumnText(row, kColumnRssi, buffer))});
        }
        const std::size_t added = std::max<std::size_t>(1, rowCount / 100);
        std::vector<std::vector<std::u16string>> newTexts;
        for (std::size_t i = 0; i < added; ++i, ++next) {
            const std::size_t row = *table.AddRow(MakeEntry(next));
            std::vector<std::u16string> rowTexts;
            for (int column = 0; column < kReportColumnCount; ++column) {
                rowTexts.emplace_back(table.GetColumnText(row, column, buffer));
            }
            newTexts.push_back(std::move(rowTexts));
        }

        {
            const Timer timer;
            view.SyncListView();
            syncs.push_back(timer.Milliseconds());
        }
        for (const bool quiet : {false, true}) {
            // The floors' items are in row order: item i shows row i.
            const HWND floorView = floorViews[quiet ? 1 : 0];
            const Timer timer;
            if (quiet) {
                SendMessageW(floorView, WM_SETREDRAW, FALSE, 0);
            }
            for (const Change& change : changes) {
                SetText(floorView, static_cast<int>(change.row), kColumnLastSignal, change.signal);
                SetText(floorView, static_cast<int>(change.row), kColumnRssi, change.rssi);
            }
            std::size_t row = rows;
            for (const std::vector<std::u16string>& rowTexts : newTexts) {
                const int item = AppendItem(floorView, rowTexts[0], row++);
                for (int column = 1; column < kReportColumnCount; ++column) {
                    if (!rowTexts[static_cast<std::size_t>(column)].empty()) {
                        SetText(floorView, item, column,
                                rowTexts[static_cast<std::size_t>(column)]);
                    }
                }
            }
            if (quiet) {
                SendMessageW(floorView, WM_SETREDRAW, TRUE, 0);
                InvalidateRect(floorView, nullptr, TRUE);
            }
            (quiet ? quietFloors : floors).push_back(timer.Milliseconds());
        }
        {
            const Timer timer;
            view.Sort(kColumnSsid, true);
            ssidSorts.push_back(timer.Milliseconds());
        }
        {
            const Timer timer;
            view.Sort(kColumnRssi, true);
            rssiSorts.push_back(timer.Milliseconds());
        }
        {
            const Timer timer;
            std::size_t units = 0;
            for (std::size_t row = 0; row < table.RowCount(); ++row) {
                for (int column = 0; column < kReportColumnCount; ++column) {
                    units += table.GetColumnText(row, column, buffer).size();
                }
            }
            texts.push_back(timer.Milliseconds());
            if (units == 0) {
                std::fprintf(stderr, "no column texts\n");
            }
        }
    }

    // The binding must have left the list showing exactly the rows.
    const int items = view.ItemCount();
    std::size_t wrong = static_cast<std::size_t>(items) == table.RowCount() ? 0 : 1;
    wchar_t shown[1100];
    for (int item = 0; item < items && wrong == 0; item += 97) {
        const std::size_t row = *view.RowAt(item);
        for (int column = 0; column < kReportColumnCount; ++column) {
            LVITEMW record{};
            record.iSubItem = column;
            record.pszText = shown;
            record.cchTextMax = 1100;
            SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                         reinterpret_cast<LPARAM>(&record));
            if (ToText(shown) != table.GetColumnText(row, column, buffer)) {
                ++wrong;
            }
        }
    }
    if (wrong != 0) {
        std::fprintf(stderr, "the list view does not show the rows (%zu rows)\n", rowCount);
        std::exit(1);
    }

    figures.steadySync = Median(syncs);
    figures.floor = Median(floors);
    figures.quietFloor = Median(quietFloors);
    figures.sortSsid = Median(ssidSorts);
    figures.sortRssi = Median(rssiSorts);
    figures.texts = Median(texts);
    DestroyWindow(listView);
    DestroyWindow(floorViews[0]);
    DestroyWindow(floorViews[1]);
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
        "median of %d rounds, milliseconds; floor: the bare calls as they stand, quiet"
        " floor: the same inside WM_SETREDRAW off/on\n\n",
        rounds);
    std::printf(
        "| rows | first sync | steady sync | floor | quiet floor |"
        " sync / quiet floor | sort SSID | sort RSSI | sync + slower sort |"
        " all texts once |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const std::size_t count : counts) {
        const Figures f = Measure(parent, platform, count, rounds);
        std::printf("| %zu | %.1f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n",
                    f.rows, f.firstSync, f.steadySync, f.floor, f.quietFloor,
                    f.steadySync / f.quietFloor, f.sortSsid, f.sortRssi,
                    f.steadySync + std::max(f.sortSsid, f.sortRssi), f.texts);
        std::fflush(stdout);
    }
    DestroyWindow(parent);
    return 0;
}
