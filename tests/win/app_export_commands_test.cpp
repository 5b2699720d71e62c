// The save, copy and HTML report commands of the main window, with the simulated radio's three
// networks: the save dialog's file types and the remembered type, the clipboard text, the
// report opened with the shell and deleted at exit only when this run wrote it, and the error
// box when a file cannot be written.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/export_commands_win.h"
#include "app_test_window.h"
#include "resources/resource_ids.h"
#include "support/file_win.h"
#include "support/language_win.h"
#include "support/text_win.h"
#include "tests/win/clipboard_lock.h"
#include "window_test_support.h"

namespace zembrin {
namespace {

using test::AppWindow;
using test::Opened;
using test::PumpFor;

// Reads the whole file in 4096-byte chunks until a read fails or returns nothing, then reads the
// bytes as UTF-16 code units. A trailing odd byte is dropped, a file that cannot be opened gives
// empty text, and a byte order mark stays as the first unit.
std::u16string ReadFileText(const std::u16string& path) {
    FileHandle file = OpenForRead(path);
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (file && ReadBytes(file.Get(), chunk, sizeof(chunk), &got) && got > 0) {
        bytes.append(chunk, got);
    }
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

// GetFileAttributesW succeeds for folders as well as files, so this also finds the folder one test
// puts where the report should go.
bool Exists(const std::u16string& path) {
    return GetFileAttributesW(WidePtr(path)) != INVALID_FILE_ATTRIBUTES;
}

// Posts IDCANCEL to each top-level window of the thread being enumerated and returns TRUE so
// enumeration goes on. It is used to end a modal call on the test thread when the save dialog is
// never found.
BOOL CALLBACK CancelWindow(HWND window, LPARAM) {
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

class ExportCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!simradio::Control::Available()) {
            GTEST_SKIP() << "the simulated radio is not installed in the system folder";
        }
        // The three simulated networks appear in the list as Open, Home and Work, the names the
        // tests select and search for.
        ASSERT_TRUE(app.Create(test::kThreeNetworks));
        ASSERT_TRUE(app.WaitForItems(3));
    }
    void TearDown() override {
        // A std::thread that is still joinable when destroyed calls std::terminate, so a test that
        // left the answerer running is joined here.
        if (answerer_.joinable()) {
            answerer_.join();
        }
    }

    // Selects the items whose SSID is one of the names.
    void SelectNames(std::vector<std::u16string> names) {
        // Sets or clears the selection of every item by its first column's text, so an earlier
        // selection is replaced rather than added to.
        for (int item = 0; item < app.Items(); ++item) {
            wchar_t text[64] = {};
            ListView_GetItemText(app.List(), item, 0, text, 64);
            const bool chosen = std::find(names.begin(), names.end(), ToText(text)) != names.end();
            ListView_SetItemState(app.List(), item, chosen ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
        PumpFor(50);
    }

    // Runs the command inside a driver that answers the error box the command may show; the
    // box's text, or nothing.
    std::u16string CommandAnsweringErrors(WORD command) {
        std::u16string shown;
        // A single step that reads the message box's text from control 0xFFFF and closes the box
        // with IDOK. If the command shows no box, shown stays empty.
        test::DialogDriver driver({[&](HWND box) {
            wchar_t text[1024] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 1024);
            shown = ToText(text);
            // Posted rather than sent, so the step returns before the box closes and the box ends
            // from its own message loop.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }});
        app.Command(command);
        return shown;
    }

    // Answers the save dialog from another thread: picks file type `type` (1-7), types the name
    // and presses Save; with an empty name presses Cancel.
    void AnswerSaveDialog(int type, std::wstring fileName) {
        // The title comes from the same language resources as the dialog's own title, so
        // FindWindowW matches it whatever the language.
        const std::wstring title =
            reinterpret_cast<const wchar_t*>(Language().LoadText(IDS_SAVE_TITLE));
        const DWORD testThread = GetCurrentThreadId();
        // The thread writes saveDialogFound_, offeredTypes_ and initialType_. The test reads them
        // only after join, and join makes those writes visible.
        answerer_ = std::thread([this, title, type, fileName, testThread] {
            HWND dialog = nullptr;
            // Polls up to 200 times with 50 ms sleeps, about 10 seconds, for a window of the
            // standard dialog class with that title.
            for (int i = 0; i < 200 && !dialog; ++i) {
                dialog = FindWindowW(L"#32770", title.c_str());
                if (!dialog) {
                    Sleep(50);
                }
            }
            saveDialogFound_ = dialog != nullptr;
            if (!dialog) {
                // Without the dialog, every window of the test thread gets IDCANCEL so that
                // app.Command returns instead of waiting forever.
                EnumThreadWindows(testThread, CancelWindow, 0);
                return;
            }
            // The names are joined with a '|' after each one; 2048 characters is room enough for
            // the seven types.
            wchar_t types[2048] = {};
            const HWND typeBox = GetDlgItem(dialog, cmb1);
            const int count = static_cast<int>(SendMessageW(typeBox, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                wchar_t name[256] = {};
                SendMessageW(typeBox, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
                wcscat(types, name);
                wcscat(types, L"|");
            }
            offeredTypes_ = ToText(types);
            // CB_GETCURSEL counts from 0, while SaveFilterIndex counts from 1. For example, index
            // 2 is read as type 3.
            initialType_ = static_cast<int>(SendMessageW(typeBox, CB_GETCURSEL, 0, 0)) + 1;
            if (fileName.empty()) {
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            // Types are numbered from 1, the combo box from 0, so type 6 selects entry 5.
            SendMessageW(typeBox, CB_SETCURSEL, type - 1, 0);
            // The dialog takes the type from the box's notification, as after a user's choice.
            for (const WORD notification : {CBN_SELCHANGE, CBN_SELENDOK}) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification),
                             reinterpret_cast<LPARAM>(typeBox));
            }
            // The name is set both through CDM_SETCONTROLTEXT on cmb13 and directly in edt1, so it
            // reaches whichever file name control the dialog uses.
            SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13,
                         reinterpret_cast<LPARAM>(fileName.c_str()));
            SetDlgItemTextW(dialog, edt1, fileName.c_str());
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
    }

    AppWindow app;
    std::thread answerer_;
    std::atomic<bool> saveDialogFound_{false};
    std::u16string offeredTypes_;
    // The type shown when the dialog opened, counted from 1; it stays 0 if no save dialog was
    // answered.
    int initialType_ = 0;
};

TEST_F(ExportCommandsTest, TheHtmlReportOfAllOrOfTheMarkedRowsOpensWithTheShell) {
    const std::u16string report = app.window->ReportPath();
    // Opened() lists the paths handed to the shell; the report is opened once.
    app.Command(IDM_HTML_REPORT_ALL);
    ASSERT_EQ(Opened(), std::vector<std::u16string>{report});
    std::u16string text = ReadFileText(report);
    // Eleven units: the byte order mark followed by the ten characters of "<!DOCTYPE ".
    EXPECT_EQ(text.substr(0, 11), u"\uFEFF<!DOCTYPE ");
    for (const char16_t* name : {u">Open<", u">Home<", u">Work<"}) {
        EXPECT_NE(text.find(name), std::u16string::npos);
    }
    // Sixteen units: CR and LF, then "</body>" and "</html>" at seven characters each.
    EXPECT_EQ(text.substr(text.size() - 16), u"\r\n</body></html>");

    SelectNames({u"Home"});
    // Cleared so that the next check counts only what the second command opened.
    Opened().clear();
    app.Command(IDM_HTML_REPORT_SELECTED);
    EXPECT_EQ(Opened(), std::vector<std::u16string>{report});
    text = ReadFileText(report);
    EXPECT_NE(text.find(u">Home<"), std::u16string::npos);
    EXPECT_EQ(text.find(u">Open<"), std::u16string::npos);
    EXPECT_EQ(text.find(u">Work<"), std::u16string::npos);

    // The report this run wrote goes with the exit sequence.
    app.Destroy();
    EXPECT_FALSE(Exists(report));
}

TEST_F(ExportCommandsTest, AReportFileThisRunDidNotWriteSurvivesTheExit) {
    const std::u16string report = app.window->ReportPath();
    {
        FileHandle other = CreateForWrite(report);
        ASSERT_TRUE(other);
        ASSERT_TRUE(WriteText(other.Get(), u"another program's page"));
    }
    app.Destroy();
    EXPECT_EQ(ReadFileText(report), u"another program's page");
    DeleteFileW(WidePtr(report));
}

TEST_F(ExportCommandsTest, AReportThatCannotBeWrittenShowsTheErrorAndOpensNothing) {
    const std::u16string report = app.window->ReportPath();
    // With a folder taking the report's path, opening the file for writing fails, and the command
    // reports error 5.
    ASSERT_TRUE(CreateDirectoryW(WidePtr(report), nullptr));  // a folder where the file would go
    const std::u16string shown = CommandAnsweringErrors(IDM_HTML_REPORT_ALL);
    EXPECT_EQ(shown.substr(0, 8), u"Error 5:");
    EXPECT_TRUE(Opened().empty());
    app.Destroy();
    EXPECT_TRUE(Exists(report)) << "the exit sequence leaves what it did not write";
    RemoveDirectoryW(WidePtr(report));
}

TEST_F(ExportCommandsTest, CopyPutsTheMarkedRowsOnTheClipboardWithoutAByteOrderMark) {
    // The lock is held for the whole test, while the command writes the clipboard and the test
    // reads it back.
    test::ClipboardLock lock;
    SelectNames({u"Open", u"Work"});
    EXPECT_EQ(CommandAnsweringErrors(IDM_COPY_SELECTED), u"");
    ASSERT_TRUE(OpenClipboard(nullptr));
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::u16string text;
    if (data != nullptr) {
        text = ToText(static_cast<const wchar_t*>(GlobalLock(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text[0], u'\uFEFF');
    // Two lines, each a tab after every column text, the last one too.
    ASSERT_EQ(text.size() >= 3 ? text.substr(text.size() - 3) : text, u"\t\r\n");
    std::size_t lines = 0;
    for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos;
         at = text.find(u"\r\n", at + 2)) {
        EXPECT_EQ(text[at - 1], u'\t');
        ++lines;
    }
    EXPECT_EQ(lines, 2u);
    EXPECT_NE(text.find(u"Open\t"), std::u16string::npos);
    EXPECT_NE(text.find(u"Work\t"), std::u16string::npos);
    EXPECT_EQ(text.find(u"Home\t"), std::u16string::npos);
}

TEST_F(ExportCommandsTest, SaveWritesTheTypeChosenInTheDialogAndRemembersIt) {
    SelectNames({u"Work"});
    // Set before the command, so the dialog should open on type 3, and the answer then picks type
    // 6, the XML type.
    app.window->Options().SaveFilterIndex = 3;
    const std::u16string path = app.folder + u"\\saved.xml";
    AnswerSaveDialog(6, std::wstring(AsWide(path)));
    // The save dialog runs modally on the test thread here while the answerer thread fills it in.
    app.Command(IDM_SAVE_SELECTED);
    // Joined before reading what the answerer recorded.
    answerer_.join();
    ASSERT_TRUE(saveDialogFound_);
    EXPECT_EQ(offeredTypes_,
              u"文本文件 (*.txt)|Tab 分隔文本文件 (*.txt)|文本文件制表 (*.txt)|"
              u"HTML 文件 - 水平 (*.htm;*.html)|HTML 文件 - 垂直 (*.htm;*.html)|"
              u"XML 文件 (*.xml)|逗号分隔的文本文件 (*.csv)|");
    EXPECT_EQ(initialType_, 3);
    EXPECT_EQ(app.window->Options().SaveFilterIndex, 6);
    const std::u16string text = ReadFileText(path);
    // Twenty-three units: the byte order mark and the 22 characters of the XML declaration.
    EXPECT_EQ(text.substr(0, 23), u"\uFEFF<?xml version=\"1.0\" ?>");
    EXPECT_NE(text.find(u"<ssid>Work</ssid>"), std::u16string::npos);
    EXPECT_EQ(text.find(u"<ssid>Home</ssid>"), std::u16string::npos);

    // Cancel writes nothing and keeps the type.
    DeleteFileW(WidePtr(path));
    // The answerer reads the offered types and then presses Cancel; the type passed here is not
    // used.
    AnswerSaveDialog(2, L"");
    app.Command(IDM_SAVE_SELECTED);
    answerer_.join();
    // The dialog now opens on type 6, the type saved by the first command.
    EXPECT_EQ(initialType_, 6);
    EXPECT_EQ(app.window->Options().SaveFilterIndex, 6);
    EXPECT_FALSE(Exists(path));
}

}  // namespace
}  // namespace zembrin
