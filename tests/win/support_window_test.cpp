/*
 * Tests the window helpers: edit control detection by class name, centring, check marks in a
 * submenu chosen by position, radio marks in a group, right-to-left layout, bold font
 * descriptions, shell opening and the save dialog. WindowTest creates hidden top-level windows and
 * destroys each at tear down. SaveDialogTest runs ShowSaveDialog on the test thread while a second
 * thread finds the dialog by title and answers it, so the modal call returns with no user present.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>

#include "support/text_win.h"
#include "support/window_util_win.h"

#include <atomic>
#include <string>
#include <vector>
#include <thread>

namespace zembrin {
namespace {

// A top-level window destroyed with the test.
class WindowTest : public ::testing::Test {
  protected:
    // DestroyWindow also destroys a menu assigned to the window, which frees the menus of the menu
    // check test.
    void TearDown() override {
        for (HWND window : windows_) {
            DestroyWindow(window);
        }
    }
    // Only windows actually created are recorded; null comes back on failure.
    HWND Create(const wchar_t* className,
                DWORD style,
                DWORD exStyle,
                int width,
                int height,
                HMENU menu = nullptr) {
        HWND window = CreateWindowExW(exStyle, className, L"", style, 0, 0, width, height, nullptr,
                                      menu, GetModuleHandleW(nullptr), nullptr);
        if (window) {
            windows_.push_back(window);
        }
        return window;
    }

  private:
    std::vector<HWND> windows_;
};

// Uses DefWindowProcW; registering the same name again fails and keeps the first class.
void RegisterPlainClass(const wchar_t* name) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

TEST_F(WindowTest, EditControlByClassName) {
    RegisterPlainClass(L"editor");
    RegisterPlainClass(L"EditBoxOfMine");
    RegisterPlainClass(L"edi");
    struct Case {
        const wchar_t* className;
        bool edit;
    };
    // Only the class name Edit, in any letter case, counts; a longer name starting with it or a
    // shorter prefix of it does not.
    const Case cases[] = {{L"Edit", true},    {L"EDIT", true},          {L"edit", true},
                          {L"Static", false}, {L"editor", false},       {L"edi", false},
                          {L"Button", false}, {L"EditBoxOfMine", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.className).size());
        HWND window = Create(c.className, WS_POPUP, 0, 10, 10);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(IsEditControl(window), c.edit);
    }
    // A null window is not an edit control.
    EXPECT_FALSE(IsEditControl(nullptr));
}

TEST_F(WindowTest, CenterKeepsTheSize) {
    // Odd sizes make the halving round down: on a 1920-pixel screen the left edge is (1920 - 301)
    // / 2 = 809.
    HWND window = Create(L"STATIC", WS_POPUP, 0, 301, 199);
    ASSERT_NE(window, nullptr);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // A second call must leave the window where the first put it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CenterWindow(window);
        RECT rect{};
        ASSERT_TRUE(GetWindowRect(window, &rect));
        EXPECT_EQ(rect.right - rect.left, 301);
        EXPECT_EQ(rect.bottom - rect.top, 199);
        EXPECT_EQ(rect.left, (screenWidth - 301) / 2);
        EXPECT_EQ(rect.top, (screenHeight - 199) / 2);
    }
}

TEST_F(WindowTest, MenuCheckInTheNamedSubmenuOnly) {
    HMENU bar = CreateMenu();
    HMENU first = CreatePopupMenu();
    HMENU second = CreatePopupMenu();
    AppendMenuW(first, MF_STRING, 200, L"first");
    AppendMenuW(second, MF_STRING, 199, L"other");
    AppendMenuW(second, MF_STRING, 200, L"second");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(first), L"A");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(second), L"B");
    HWND window = Create(L"STATIC", WS_OVERLAPPEDWINDOW, 0, 200, 200, bar);
    ASSERT_NE(window, nullptr);

    // Command 200 is in both submenus; only the one at bar position 1 may change.
    SetMenuCheck(window, 1, 200, true);
    EXPECT_TRUE(GetMenuState(second, 200, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(second, 199, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(first, 200, MF_BYCOMMAND) & MF_CHECKED);
    SetMenuCheck(window, 1, 200, false);
    EXPECT_FALSE(GetMenuState(second, 200, MF_BYCOMMAND) & MF_CHECKED);
    // A position past the menu bar and a window without a menu change nothing.
    SetMenuCheck(window, 5, 200, true);
    // A window with no menu.
    HWND plain = Create(L"STATIC", WS_POPUP, 0, 10, 10);
    SetMenuCheck(plain, 0, 200, true);
    // The first submenu's item 200 is still unchecked after both calls.
    EXPECT_FALSE(GetMenuState(first, 200, MF_BYCOMMAND) & MF_CHECKED);
}

// A radio group whose identifiers run against the menu's order (as the update-rate items do) is
// marked as well as one that runs with it.
TEST(MenuRadioMark, MarksOneItemOfTheGroupInEitherOrder) {
    struct Case {
        const char* what;
        std::vector<UINT> items;  // in menu order; 500 is outside the group
    };
    // The group 41101 to 41103 in rising, falling and shifted menu order, with 500 outside it.
    const Case cases[] = {
        {"identifiers rising", {41101, 41102, 41103, 500}},
        {"identifiers falling", {41103, 41102, 41101, 500}},
        {"another item first", {500, 41103, 41102, 41101}},
    };
    for (const Case& c : cases) {
        HMENU menu = CreatePopupMenu();
        for (const UINT id : c.items) {
            AppendMenuW(menu, MF_STRING, id, L"item");
        }
        // 500 is checked up front and must stay checked, showing the mark touches only items in
        // the range.
        CheckMenuItem(menu, 500, MF_BYCOMMAND | MF_CHECKED);
        // Marks first, last, then middle, so each call must clear the item marked before.
        for (const UINT marked : {41101u, 41103u, 41102u}) {
            EXPECT_TRUE(SetMenuRadioMark(menu, 41101, 41103, marked)) << c.what;
            for (const UINT id : c.items) {
                MENUITEMINFOW info{};
                info.cbSize = sizeof(info);
                info.fMask = MIIM_STATE | MIIM_FTYPE;
                ASSERT_TRUE(GetMenuItemInfoW(menu, id, FALSE, &info)) << c.what;
                const bool checked = (info.fState & MFS_CHECKED) != 0;
                EXPECT_EQ(checked, id == marked || id == 500)
                    << c.what << " " << marked << " " << id;
                if (id == marked) {
                    EXPECT_TRUE(info.fType & MFT_RADIOCHECK) << c.what;
                }
            }
        }
        // A range ending at 41104, which the menu lacks, fails, as does a null menu.
        EXPECT_FALSE(SetMenuRadioMark(menu, 41101, 41104, 41102)) << c.what;
        EXPECT_FALSE(SetMenuRadioMark(nullptr, 41101, 41103, 41102)) << c.what;
        DestroyMenu(menu);
    }
}

TEST_F(WindowTest, RtlLayoutKeepsOtherStyles) {
    HWND window = Create(L"STATIC", WS_POPUP, WS_EX_TOOLWINDOW, 10, 10);
    ASSERT_NE(window, nullptr);
    // SetRtlLayout adds WS_EX_LAYOUTRTL and keeps WS_EX_TOOLWINDOW.
    SetRtlLayout(window);
    const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_EX_LAYOUTRTL);
    EXPECT_TRUE(style & WS_EX_TOOLWINDOW);
}

TEST(MakeBoldFont, DescriptionFields) {
    struct Case {
        std::u16string face;
        LONG height;
        bool underline;
        std::u16string storedFace;
    };
    const std::u16string longFace(40, u'F');
    // A face longer than the field is cut to LF_FACESIZE - 1, 31 characters, leaving room for the
    // terminator.
    const Case cases[] = {
        {u"Arial", 14, false, u"Arial"},
        {u"MS Sans Serif", 10, true, u"MS Sans Serif"},
        {longFace, 12, false, longFace.substr(0, LF_FACESIZE - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedFace.size());
        const LOGFONTW font = MakeBoldFont(c.face, c.height, c.underline);
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(font.lfWidth, 0);
        EXPECT_EQ(font.lfWeight, 700);
        EXPECT_EQ(font.lfUnderline, c.underline ? 1 : 0);
        EXPECT_EQ(font.lfItalic, 0);
        EXPECT_EQ(font.lfCharSet, 1);
        EXPECT_EQ(font.lfQuality, 0);
        EXPECT_EQ(ToText(font.lfFaceName), c.storedFace);
        // The description must give a real font.
        HFONT handle = CreateFontIndirectW(&font);
        EXPECT_NE(handle, nullptr);
        DeleteObject(handle);
    }
}

TEST(OpenWithShell, MissingTargetFails) {
    // A target that does not exist makes OpenWithShell return false.
    EXPECT_FALSE(OpenWithShell(nullptr, u"Z:\\no such folder\\no such file.html"));
}

// Posts Cancel to each top-level window of the thread and returns TRUE to keep enumerating.
BOOL CALLBACK CancelWindow(HWND window, LPARAM) {
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

// Answers the save dialog from another thread as a user would.
class SaveDialogTest : public ::testing::Test {
  protected:
    // Waits for the dialog titled title; if fileName is given, types it and presses Save,
    // otherwise presses Cancel.
    void Answer(std::wstring title, std::wstring fileName) {
        // Taken here so the answering thread can reach the test thread's windows if the dialog
        // never appears.
        const DWORD testThread = GetCurrentThreadId();
        // The thread copies title and fileName, since it outlives the call.
        answerer_ = std::thread([this, title, fileName, testThread] {
            HWND dialog = nullptr;
            // Up to 200 polls 50 ms apart, about ten seconds; #32770 is the dialog window class.
            for (int i = 0; i < 200 && !dialog; ++i) {
                dialog = FindWindowW(L"#32770", title.c_str());
                if (!dialog) {
                    Sleep(50);
                }
            }
            // Atomic, because the test thread reads it after joining.
            found_ = dialog != nullptr;
            if (!dialog) {
                // Whatever dialog the test thread shows under another title is cancelled, so
                // the test fails instead of waiting for ever.
                EnumThreadWindows(testThread, CancelWindow, 0);
                return;
            }
            if (!fileName.empty()) {
                // The explorer-style dialog names its file name box cmb13 (edt1 in older ones).
                SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13,
                             reinterpret_cast<LPARAM>(fileName.c_str()));
                // Both boxes are set; the call for a box the dialog lacks does nothing.
                SetDlgItemTextW(dialog, edt1, fileName.c_str());
                // Posted, not sent, so this thread does not wait on the dialog's message loop.
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            } else {
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            }
        });
    }
    // Joins if a test stopped before its own join, since destroying a joinable std::thread calls
    // std::terminate.
    void TearDown() override {
        if (answerer_.joinable()) {
            answerer_.join();
        }
    }

    static std::u16string Folder() {
        // The folder comes from the ZEMBRIN_TEST_OUT macro; each char is widened as it stands, so
        // it must be ASCII, and forward slashes become backslashes.
        const std::string folder = ZEMBRIN_TEST_OUT;
        std::u16string path(folder.begin(), folder.end());
        for (char16_t& c : path) {
            if (c == u'/') {
                c = u'\\';
            }
        }
        return path;
    }

    // The process id in the title keeps FindWindowW from finding another process's dialog.
    static std::wstring Title() { return L"Save test " + std::to_wstring(GetCurrentProcessId()); }

    // The length 44 keeps the embedded zeros: 12 + 1 + 5 + 1 + 17 + 1 + 6 + 1; the literal's own
    // terminator supplies the final zero of the list.
    static inline const std::u16string kFilters =
        std::u16string(u"Text (*.txt)\0*.txt\0Web page (*.html)\0*.html\0", 44);
    std::thread answerer_;
    std::atomic<bool> found_{false};
};

// The second filter is chosen, so its extension is added to the typed name.
TEST_F(SaveDialogTest, OkGivesThePathAndFilter) {
    // The typed name has no extension, so the dialog adds .html from filter 2 instead of the
    // default txt.
    const std::wstring stem = L"chosen_" + std::to_wstring(GetCurrentProcessId());
    const std::u16string folder = Folder();
    std::wstring typed(AsWide(folder));
    typed += L"\\" + stem;
    Answer(Title(), typed);
    std::u16string path = u"proposed.txt";
    int filterIndex = 2;
    const std::wstring title = Title();
    const bool chosen =
        ShowSaveDialog(nullptr, kFilters, &filterIndex, path, ToText(title.c_str()), u"txt");
    // Joined before found_ is read.
    answerer_.join();
    ASSERT_TRUE(found_);
    EXPECT_TRUE(chosen);
    // Compared without regard to case.
    EXPECT_EQ(_wcsicmp(WidePtr(path), (typed + L".html").c_str()), 0)
        << std::string(path.begin(), path.end());
    EXPECT_EQ(filterIndex, 2);
}

// Cancel makes ShowSaveDialog return false and leaves the path and filter index untouched.
TEST_F(SaveDialogTest, CancelLeavesEverythingAsItWas) {
    Answer(Title(), L"");
    std::u16string path = u"proposed.txt";
    int filterIndex = 2;
    const std::wstring title = Title();
    EXPECT_FALSE(
        ShowSaveDialog(nullptr, kFilters, &filterIndex, path, ToText(title.c_str()), u"txt"));
    answerer_.join();
    EXPECT_TRUE(found_);
    EXPECT_EQ(path, u"proposed.txt");
    EXPECT_EQ(filterIndex, 2);
}

}  // namespace
}  // namespace zembrin
