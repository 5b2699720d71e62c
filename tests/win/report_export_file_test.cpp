// Exports written to real files from a real list view: the file holds exactly the export's
// bytes, the control's column order and selection decide what is written, a file that cannot
// be created is reported with its system error, and a write that fails part-way is never taken
// for success.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "report/export.h"
#include "report/export_file_win.h"
#include "report/list_view_win.h"
#include "support/file_win.h"
#include "support/text_win.h"
#include "tests/common/test_files_win.h"
#include "tests/core/fake_platform.h"
#include "tests/core/memory_sink.h"
#include "tests/core/report_view_rows.h"
#include "tests/win/report_view_window.h"

namespace zembrin {
namespace {

using test::ListViewWindow;
using test::MakeRow;
using test::MemorySink;
using test::TextList;

using test::TestOutPath;

// Reinterprets the UTF-16 code units as bytes, which on Windows gives the same little-endian bytes
// as the exported Unicode files, without a byte-order mark.
std::string Utf16(std::u16string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

class ExportFileTest : public ::testing::Test {
  protected:
    // The members are declared in the order platform, list, view, window, so each one is built
    // before the next one uses it.
    ExportFileTest() : list(platform.Get()), view(list) {}

    void SetUp() override {
        ASSERT_TRUE(window.Create());
        ASSERT_TRUE(test::AttachNetworkView(window, view));
        for (int i = 0; i < 3; ++i) {
            const std::u16string name = u"net" + std::u16string(1, static_cast<char16_t>(u'A' + i));
            list.AddRow(MakeRow(name, i));
        }
        // Row 1, netB, gets a first text with quotes, a comma and angle brackets. The formats
        // below must carry these through exactly as WriteRows produces them.
        list.Row(1).Texts[0] = u"say \"hi\", <b>";
        view.SyncListView();
        ASSERT_EQ(view.ItemCount(), 3);
    }

    // Deletes every path that Path handed out, including those of exports that failed or never
    // created their file.
    void TearDown() override {
        for (const std::u16string& path : paths_) {
            DeleteFileW(WidePtr(path));
        }
    }

    std::u16string Path(std::u16string_view name) {
        paths_.push_back(TestOutPath(name));
        return paths_.back();
    }

    // Shows only the given columns, in this order, through the control itself.
    void ShowOnly(std::vector<int> order) {
        std::vector<int> all = order;
        for (int column = 0; column < kReportColumnCount; ++column) {
            if (std::find(order.begin(), order.end(), column) == order.end()) {
                all.push_back(column);
                ListView_SetColumnWidth(window.listView, column, 0);
            }
        }
        ASSERT_TRUE(ListView_SetColumnOrderArray(window.listView, kReportColumnCount, all.data()));
    }

    // Adds the item to the selection without clearing what is already selected.
    void Select(int item) {
        ListView_SetItemState(window.listView, item, LVIS_SELECTED, LVIS_SELECTED);
    }

    test::FakePlatform platform;
    TextList list;
    ReportListView view;
    ListViewWindow window;

  private:
    std::vector<std::u16string> paths_;
};

// Items 2 and 0 are selected in that order, yet the file lists netA before netC, in item order.
// Each line holds column 2 and then column 0, ends with a tab before CRLF, and follows the FF FE
// byte-order mark.
TEST_F(ExportFileTest, TheFileHoldsTheSelectedRowsInTheControlsColumnOrder) {
    ShowOnly({2, 0});
    Select(2);
    Select(0);
    const std::u16string path = Path(u"selected.txt");
    const ExportFileResult result = WriteRowsToFile(view, path, {kExportTabDelimited, false, true});
    EXPECT_TRUE(result.Succeeded());
    EXPECT_TRUE(result.created);
    EXPECT_EQ(test::ReadFileBytes(path).value_or(""),
              "\xFF\xFE" + Utf16(u"netA/2\tnetA\t\r\nnetC/2\tnetC\t\r\n"));
}

// Each format is written once for all rows and once for the selection only, and the file must
// match WriteRows into memory byte for byte. Comma-delimited output is 8-bit and the other formats
// are UTF-16. netC's texts are missing only when markedOnly is set.
TEST_F(ExportFileTest, EveryFormatsFileHoldsExactlyTheExportsBytes) {
    ShowOnly({0, 5, 1});
    Select(1);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    for (int format = kExportText; format <= kExportCommaDelimited; ++format) {
        for (bool markedOnly : {false, true}) {
            SCOPED_TRACE(format * 10 + markedOnly);
            SetCursor(arrow);
            const std::u16string path = Path(u"format.out");
            const ExportRequest request{format, false, markedOnly};
            const ExportFileResult result = WriteRowsToFile(view, path, request);
            EXPECT_TRUE(result.Succeeded());
            EXPECT_EQ(GetCursor(), arrow) << "the cursor before the export comes back";
            MemorySink memory;
            ASSERT_TRUE(WriteRows(view, ListViewItems(view), request, memory));
            EXPECT_EQ(test::ReadFileBytes(path).value_or(""), memory.bytes);
            EXPECT_NE(
                memory.bytes.find(format == kExportCommaDelimited ? "netB/5" : Utf16(u"netB/5")),
                std::string::npos);
            EXPECT_EQ(
                memory.bytes.find(format == kExportCommaDelimited ? "netC/5" : Utf16(u"netC/5")) ==
                    std::string::npos,
                markedOnly);
        }
    }
}

// TestOutPath(u"") ends with a backslash, so cutting at the last one names the output folder
// itself, which cannot be opened as a file.
TEST_F(ExportFileTest, AFileThatCannotBeCreatedGivesItsSystemError) {
    const struct {
        const char* what;
        std::u16string path;
    } cases[] = {
        {"a missing folder", TestOutPath(u"no such folder\\report.html")},
        {"no path", u""},
        {"a folder", TestOutPath(u"").substr(0, TestOutPath(u"").rfind(u'\\'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportFileResult result =
            WriteRowsToFile(view, c.path, {kExportHtmlHorizontal, false, false});
        EXPECT_FALSE(result.Succeeded());
        EXPECT_FALSE(result.created);
    }
    EXPECT_EQ(WriteRowsToFile(view, TestOutPath(u"x\\y\\z.txt"), {kExportText, false, false}).error,
              static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Format 9 is rejected with ERROR_INVALID_PARAMETER before any file is created.
TEST_F(ExportFileTest, AnUnknownFormatCreatesNoFile) {
    const std::u16string path = Path(u"unknown.out");
    const ExportFileResult result = WriteRowsToFile(view, path, {9, false, false});
    EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(result.created);
    EXPECT_FALSE(FileExists(path));
}

TEST_F(ExportFileTest, WritesToAHandleThatRefusesThemFailWithTheirError) {
    const std::u16string path = Path(u"read-only.out");
    { FileHandle created = CreateForWrite(path); }
    FileHandle readOnly = OpenForRead(path);
    ASSERT_TRUE(readOnly);
    FileSink sink(readOnly.Get());
    EXPECT_FALSE(WriteRows(view, ListViewItems(view), {kExportXml, false, false}, sink));
    EXPECT_EQ(sink.Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A named pipe whose reader takes the first bytes and then goes away: every later write fails,
// as on a disk that has filled up.
class VanishingReader {
  public:
    explicit VanishingReader(std::u16string name) : name_(std::move(name)) {}
    ~VanishingReader() {
        if (thread_ != nullptr) {
            WaitForSingleObject(thread_, 10000);
            CloseHandle(thread_);
        }
        if (pipe_ != INVALID_HANDLE_VALUE) {
            CloseHandle(pipe_);
        }
    }

    // An inbound pipe with one instance and a 512-byte input buffer. Once its reader leaves, the
    // writer's later writes fail instead of being buffered for long.
    bool Start(DWORD keep) {
        keep_ = keep;
        pipe_ = CreateNamedPipeW(WidePtr(name_), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                 0, 512, 0, nullptr);
        if (pipe_ == INVALID_HANDLE_VALUE) {
            return false;
        }
        thread_ = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
        return thread_ != nullptr;
    }

    const std::string& Received() const { return received_; }

  private:
    // Waits for the writer to connect, then reads 64-byte chunks until keep bytes have arrived or
    // a read fails. It then disconnects, which fails every write that follows.
    static DWORD WINAPI Run(void* self) {
        auto* reader = static_cast<VanishingReader*>(self);
        ConnectNamedPipe(reader->pipe_, nullptr);
        char chunk[64];
        while (reader->received_.size() < reader->keep_) {
            DWORD got = 0;
            if (!ReadFile(reader->pipe_, chunk, sizeof(chunk), &got, nullptr) || got == 0) {
                break;
            }
            reader->received_.append(chunk, got);
        }
        DisconnectNamedPipe(reader->pipe_);
        return 0;
    }

    std::u16string name_;
    DWORD keep_ = 0;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE thread_ = nullptr;
    std::string received_;
};

// The 400 extra rows make the export far larger than the 100 kept bytes plus the pipe's buffer.
// The pipe name takes the output folder's last component. Opening the pipe succeeds, so created is
// true while the result must still fail with a nonzero error.
TEST_F(ExportFileTest, AWriteThatFailsPartWayIsNeverTakenForSuccess) {
    for (int i = 0; i < 400; ++i) {
        list.AddRow(MakeRow(u"more", i));
    }
    view.SyncListView();
    const std::u16string name = u"\\\\.\\pipe\\zembrin-export-" +
                                TestOutPath(u"").substr(TestOutPath(u"").rfind(u'\\') + 1);
    VanishingReader reader(name);
    ASSERT_TRUE(reader.Start(100));
    const ExportFileResult result = WriteRowsToFile(view, name, {kExportText, false, false});
    EXPECT_TRUE(result.created);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_NE(result.error, 0u);
}

}  // namespace
}  // namespace zembrin
