// The save, copy and HTML report commands of the real program: the save dialog's chosen type
// and its remembered choice across a restart, the clipboard text another process reads, the
// report opened through the shell, and the error box when the report cannot be written.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <string>

#include "program_test.h"
#include "resource_ids.h"

namespace e2e {
namespace {

// Opens .html files with the logger, which records what it was asked to open; the previous
// association comes back afterwards.
class HtmlOpenRecorder {
  public:
    HtmlOpenRecorder(const std::wstring& logger, const std::wstring& log) {
        wchar_t previous[256] = {};
        LONG length = sizeof previous;
        hadPrevious_ =
            RegQueryValueW(HKEY_CLASSES_ROOT, L".html", previous, &length) == ERROR_SUCCESS;
        previous_ = previous;
        const std::wstring command = L"\"" + logger + L"\" \"" + log + L"\" \"%1\"";
        SetDefault(L"Software\\Classes\\.html", kClass);
        SetDefault(std::wstring(L"Software\\Classes\\") + kClass + L"\\shell\\open\\command",
                   command);
    }
    ~HtmlOpenRecorder() {
        if (hadPrevious_) {
            SetDefault(L"Software\\Classes\\.html", previous_);
        }
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(L"Software\\Classes\\") + kClass).c_str());
    }

  private:
    static constexpr wchar_t kClass[] = L"ZembrinTestReport";

    static void SetDefault(const std::wstring& path, const std::wstring& value) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }

    bool hadPrevious_ = false;
    std::wstring previous_;
};

std::wstring ClipboardText() {
    std::wstring text;
    for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt) {
        Sleep(50);
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST_F(ProgramTest, SaveWritesTheTypeChosenInTheDialogAndTheChoiceOutlivesARestart) {
    const std::wstring path = folder_->File(L"saved.csv");
    {
        Program& app = Start();
        ASSERT_TRUE(app.WaitForRows(4));
        ASSERT_TRUE(app.SelectItem(app.FindRow(kSsid, L"HomeNet"), true));
        PostMessageW(app.Main(), WM_COMMAND, IDM_SAVE_SELECTED, 0);
        const HWND dialog = app.WaitForDialog(kSaveDialogTitle);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCOUNT, 0, 0), 7);
        ChooseInSaveDialog(dialog, 7, path);
        ASSERT_TRUE(WaitUntil([&] { return folder_->Exists(L"saved.csv"); }, 5000));
        EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
    }
    const std::optional<std::string> saved = folder_->ReadBytes(L"saved.csv");
    ASSERT_TRUE(saved.has_value());
    // Comma-delimited, in the code page, one line for the one marked row.
    EXPECT_EQ(saved->rfind("HomeNet,", 0), 0u) << *saved;
    EXPECT_EQ(saved->find("\r\n"), saved->size() - 2);

    Program& again = Start();
    ASSERT_TRUE(again.WaitForRows(4));
    ASSERT_TRUE(again.SelectItem(0, true));
    PostMessageW(again.Main(), WM_COMMAND, IDM_SAVE_SELECTED, 0);
    const HWND dialog = again.WaitForDialog(kSaveDialogTitle);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCURSEL, 0, 0), 6);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(again.Close(), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, CopyPutsTheMarkedRowsOnTheClipboardForOtherPrograms) {
    Program& app = Start(L"/nosaveload");
    ASSERT_TRUE(app.WaitForRows(4));
    ASSERT_TRUE(app.SelectItem(app.FindRow(kSsid, L"CafeOpen"), true));
    ASSERT_TRUE(app.SelectItem(app.FindRow(kSsid, L"Office"), true));
    ASSERT_TRUE(app.Command(IDM_COPY_SELECTED));
    const std::wstring text = ClipboardText();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text[0], L'\xFEFF');
    int lines = 0;
    for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos;
         at = text.find(L"\r\n", at + 2)) {
        EXPECT_EQ(text[at - 1], L'\t') << "a tab before every line end";
        ++lines;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(text.size() >= 2 ? text.substr(text.size() - 2) : text, L"\r\n");
    EXPECT_NE(text.find(L"CafeOpen\t"), std::wstring::npos);
    EXPECT_NE(text.find(L"Office\t"), std::wstring::npos);
    EXPECT_EQ(text.find(L"HomeNet"), std::wstring::npos);
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, TheHtmlReportOpensThroughTheShellAndGoesAtExit) {
    const std::wstring log = folder_->File(L"opened.txt");
    HtmlOpenRecorder recorder(OpenLogger(), log);
    Program& app = Start(L"/nosaveload");
    ASSERT_TRUE(app.WaitForRows(4));
    ASSERT_TRUE(app.Command(IDM_HTML_REPORT_ALL));
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto opened = folder_->ReadBytes(L"opened.txt");
            return opened && opened->find("report.html") != std::string::npos;
        },
        10000));
    const std::optional<std::string> report = folder_->ReadBytes(L"report.html");
    ASSERT_TRUE(report.has_value());
    const std::wstring page(reinterpret_cast<const wchar_t*>(report->data()), report->size() / 2);
    EXPECT_EQ(page.rfind(L"\xFEFF<!DOCTYPE HTML", 0), 0u);
    for (const wchar_t* name : {L">CafeOpen<", L">HomeNet<", L">Office<", L">Vanishing<"}) {
        EXPECT_NE(page.find(name), std::wstring::npos) << Narrow(name);
    }
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
    EXPECT_FALSE(folder_->Exists(L"report.html")) << "the report this run wrote goes at exit";
}

TEST_F(ProgramTest, AReportThatCannotBeWrittenShowsTheErrorBoxAndNothingElse) {
    ASSERT_TRUE(CreateDirectoryW(folder_->File(L"report.html").c_str(), nullptr));
    const std::wstring log = folder_->File(L"opened.txt");
    HtmlOpenRecorder recorder(OpenLogger(), log);
    Program& app = Start(L"/nosaveload");
    ASSERT_TRUE(app.WaitForRows(4));
    PostMessageW(app.Main(), WM_COMMAND, IDM_HTML_REPORT_ALL, 0);
    const HWND box = app.WaitForDialog(L"Error");
    ASSERT_NE(box, nullptr);
    const std::wstring message = WindowText(Child(box, 0xFFFF));
    EXPECT_EQ(message.rfind(L"Error 5: ", 0), 0u) << Narrow(message);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 5000));
    EXPECT_EQ(app.RowCount(), 4);
    EXPECT_TRUE(app.Running());
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
    EXPECT_FALSE(folder_->Exists(L"opened.txt"));
    EXPECT_TRUE(folder_->Exists(L"report.html"));
    RemoveDirectoryW(folder_->File(L"report.html").c_str());
}

}  // namespace
}  // namespace e2e
