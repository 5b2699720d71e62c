// Times the exports of the network list in all seven formats, from a real list view in a hidden
// window to a real file, as the save and report commands write them (every row, file mode).
// The floor is one write of the same bytes to a file with one call (the file created and closed
// in both). For comparison: the same export with every piece handed to the file as it is
// formatted (no buffering), and fetching every column text of every row once.
//
// Usage: export_bench [rounds] [row count]   (defaults: 7 rounds, 10000 rows)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "report/export.h"
#include "report/export_file_win.h"
#include "report/list_view_win.h"
#include "scan/network_table.h"
#include "support/file_win.h"
#include "support/language_win.h"
#include "support/platform_win.h"
#include "support/text_win.h"
#include "tests/winbench/bench_rows.h"

namespace zembrin {
namespace {

using bench::MakeEntry;
using bench::Timer;

// Sorts a copy and takes the element at size / 2, which is the upper of the two middle values for
// an even count. It needs at least one value, and main keeps rounds at one or more.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads the whole file in 64 KiB chunks. It stops at a failed open, a failed read or a zero-byte
// read, and returns whatever was gathered. The static chunk is shared by every call.
std::string FileBytes(const std::u16string& path) {
    FileHandle file = OpenForRead(path);
    std::string bytes;
    static char chunk[1 << 16];
    DWORD got = 0;
    while (file && ReadBytes(file.Get(), chunk, sizeof(chunk), &got) && got > 0) {
        bytes.append(chunk, got);
    }
    return bytes;
}

// GetTempPathW returns the folder with a trailing backslash, so the name is appended directly.
std::u16string TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return ToText(folder) + ToText(name);
}

// Keeps nothing: the export's cost without the file.
class DiscardingSink final : public ByteSink {
  public:
    // Counts the bytes and always reports success, so the export never stops because of this sink.
    bool Write(const void*, std::size_t length) override {
        length_ += length;
        return true;
    }
    std::size_t Length() const { return length_; }

  private:
    std::size_t length_ = 0;
};

// One format's results. The times are medians in milliseconds, and bytes is the size of the
// exported file.
struct Figures {
    int format = 0;
    std::size_t bytes = 0;
    double exportTime = 0;
    double oneWrite = 0;
    double unbuffered = 0;
    double memory = 0;
};

}  // namespace
}  // namespace zembrin

int main(int argc, char** argv) {
    using namespace zembrin;
    // A non-numeric or zero argument becomes 1 round. The row count is not bounded, and 0 rows
    // ends the run at the "no column texts" check.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::size_t rowCount =
        argc > 2 ? static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10)) : 10000;

    // The list view class must be registered before the WC_LISTVIEWW window below is created.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // Created without WS_VISIBLE, so the parent and its list view stay hidden.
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
    // Platform holds pointers to these locals, which live until main returns and so outlive the
    // table and view.
    const Platform platform{&text, &codePage, &locale, &clock};

    NetworkTable table(platform);
    ReportListView view(table);
    const HWND listView =
        CreateWindowExW(0, WC_LISTVIEWW, L"", kListViewStyle, 0, 0, kListViewWidth, kListViewHeight,
                        parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    view.Attach(listView, MakeColumnTable(kNetworkColumns));
    view.InsertColumns();
    // Every row goes into the table first, then a single SyncListView brings the list view in step
    // with them.
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        table.AddRow(MakeEntry(i));
    }
    view.SyncListView();

    const std::u16string exportPath = TempPath(L"zembrin-export-bench.out");
    const std::u16string copyPath = TempPath(L"zembrin-export-bench.copy");
    std::vector<Figures> all;
    std::vector<double> textTimes;
    // One pass for each format id from kExportText through kExportCommaDelimited.
    for (int format = kExportText; format <= kExportCommaDelimited; ++format) {
        Figures figures;
        figures.format = format;
        std::vector<double> exports, writes, unbuffered, memory;
        const ExportRequest request{format, false, false};
        for (int round = 0; round < rounds; ++round) {
            {
                // The timed span covers the whole WriteRowsToFile call, including creating and
                // closing the file.
                const Timer timer;
                const ExportFileResult result = WriteRowsToFile(view, exportPath, request);
                exports.push_back(timer.Milliseconds());
                if (!result.Succeeded()) {
                    std::fprintf(stderr, "export %d failed: %lu\n", format, result.error);
                    return 1;
                }
            }
            // Read back outside any timing. These bytes are the floor's payload and the reference
            // the unbuffered export must match.
            const std::string bytes = FileBytes(exportPath);
            figures.bytes = bytes.size();
            {
                const Timer timer;
                FileHandle file = CreateForWrite(copyPath);
                const bool written = file && WriteData(file.Get(), bytes.data(), bytes.size());
                // The handle is closed inside the timed span, so the floor pays for the close as
                // the export does.
                file.Reset();
                writes.push_back(timer.Milliseconds());
                if (!written) {
                    std::fprintf(stderr, "the one write failed\n");
                    return 1;
                }
            }
            {
                const Timer timer;
                FileHandle file = CreateForWrite(copyPath);
                FileSink sink(file.Get());
                // The same rows go through WriteRows straight into a FileSink on the open handle.
                // Any difference from the file written at 200 ends the run.
                const bool written = WriteRows(view, ListViewItems(view), request, sink, 0);
                file.Reset();
                unbuffered.push_back(timer.Milliseconds());
                if (!written || FileBytes(copyPath) != bytes) {
                    std::fprintf(stderr, "the unbuffered export differs\n");
                    return 1;
                }
            }
        }
        // A separate loop, with no file involved. Only the byte count is compared against the file
        // export, not the content.
        for (int round = 0; round < rounds; ++round) {
            DiscardingSink sink;
            const Timer timer;
            WriteRows(view, ListViewItems(view), request, sink);
            memory.push_back(timer.Milliseconds());
            if (sink.Length() != figures.bytes) {
                std::fprintf(stderr, "the export into memory differs\n");
                return 1;
            }
        }
        figures.memory = Median(memory);
        figures.exportTime = Median(exports);
        figures.oneWrite = Median(writes);
        figures.unbuffered = Median(unbuffered);
        all.push_back(figures);
    }
    // One buffer is reused for every GetColumnText call in the timings below.
    std::u16string buffer;
    for (int round = 0; round < rounds; ++round) {
        const Timer timer;
        std::size_t units = 0;
        for (std::size_t row = 0; row < table.RowCount(); ++row) {
            for (int column = 0; column < kReportColumnCount; ++column) {
                units += table.GetColumnText(row, column, buffer).size();
            }
        }
        textTimes.push_back(timer.Milliseconds());
        // A zero total over all rows and columns is treated as a failure.
        if (units == 0) {
            std::fprintf(stderr, "no column texts\n");
            return 1;
        }
    }
    // Both temporary files are removed once the timings are taken; the figures are already held in
    // memory.
    DeleteFileW(WidePtr(exportPath));
    DeleteFileW(WidePtr(copyPath));

    std::printf("%zu rows, 17 columns; median of %d rounds, milliseconds\n\n", rowCount, rounds);
    std::printf(
        "| format | bytes | export | one write of the bytes | export / one write |"
        " unbuffered export | unbuffered / one write | export into memory |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Figures& f : all) {
        // The two ratios divide each export time by the one-write floor for the same bytes.
        std::printf("| %d | %zu | %.1f | %.1f | %.2f | %.1f | %.1f | %.1f |\n", f.format, f.bytes,
                    f.exportTime, f.oneWrite, f.exportTime / f.oneWrite, f.unbuffered,
                    f.unbuffered / f.oneWrite, f.memory);
    }
    std::vector<double> walks;
    for (int round = 0; round < rounds; ++round) {
        const Timer timer;
        // Building ListViewItems is inside the timed span, along with one RowAt per item. Every
        // item must map to a row, or the run stops.
        const ListViewItems items(view);
        std::size_t found = 0;
        for (int item = 0; item < items.ItemCount(); ++item) {
            found += items.RowAt(item).has_value() ? 1 : 0;
        }
        walks.push_back(timer.Milliseconds());
        if (found != rowCount) {
            std::fprintf(stderr, "the walk missed items\n");
            return 1;
        }
    }
    std::printf("\nevery column text of every row once: %.1f ms\n", Median(textTimes));
    std::printf("the row of every item once: %.1f ms\n", Median(walks));

    // Where the texts' time goes: each column's texts of every row.
    std::printf("\neach column's text of every row, ms:");
    for (int column = 0; column < kReportColumnCount; ++column) {
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            const Timer timer;
            std::size_t units = 0;
            for (std::size_t row = 0; row < table.RowCount(); ++row) {
                units += table.GetColumnText(row, column, buffer).size();
            }
            times.push_back(timer.Milliseconds());
            // Only column 0 must give a non-zero total. The other columns may sum to zero without
            // stopping the run.
            if (units == 0 && column == 0) {
                std::fprintf(stderr, "no column texts\n");
                return 1;
            }
        }
        std::printf(" %d: %.1f", column, Median(times));
    }
    std::printf("\n");
    // Destroying the parent also destroys its child list view.
    DestroyWindow(parent);
    return 0;
}
