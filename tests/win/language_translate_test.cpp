// Translating menus and dialogs from a language file, and the right-to-left layout.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "language_test_files.h"
#include "resource_ids.h"
#include "support/language_win.h"

namespace zembrin {
namespace {

using test::FreshPath;
using test::WriteUnicodeFile;

// Writes the text as a UTF-16LE file at a fresh path named after the running test and expects Load
// to succeed. The object is returned even when Load fails, so later expectations still run and
// show what an unloaded file gives.
std::unique_ptr<LanguageFile> LoadedFile(const std::u16string& text) {
    std::u16string path = FreshPath(".ini");
    WriteUnicodeFile(path, text);
    auto language = std::make_unique<LanguageFile>(nullptr, path);
    EXPECT_TRUE(language->Load());
    return language;
}

// GetMenuStringW returns the whole label, with the tab and accelerator text after it, so expected
// texts carry "\tCtrl+S" and the like. A failed call leaves the zeroed buffer, which reads as the
// empty text.
std::u16string MenuText(HMENU menu, int position) {
    wchar_t buffer[4096] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), buffer, 4096, MF_BYPOSITION);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

// An item of the main menu: the top-level position, the position inside that popup, and for the
// update-rate submenu the position inside it (-1 for none).
struct MenuItemCase {
    int top;
    int item;
    // With -1 the item itself is checked inside the popup; otherwise the item at that position
    // must be a submenu, and sub is the position inside it.
    int sub;
    UINT command;  // 0 for a submenu item
    const char16_t* text;
};

// In menu_102, command ids key the items, 70001 and 70004 key the top-level popups at positions 0
// and 3, and 71001 keys the update-rate submenu. Popups with no key, such as position 1, keep
// their built-in text.
TEST(LanguageTranslate, MenuItemsTakeTheTranslationAndKeepTheirAcceleratorText) {
    auto language = LoadedFile(
        u"[menu_102]\r\n70001=File\r\n40001=Save selected\r\n40015=\r\n40002=Quit\r\n"
        u"70004=Options\r\n71001=Update rate\r\n41101=Fast\r\n40033=Restart service\r\n");
    // The caller owns the returned menu, and it is destroyed at the end of the test.
    HMENU menu = language->LoadTranslatedMenu(IDR_MAIN_MENU);
    ASSERT_NE(menu, nullptr);

    EXPECT_EQ(MenuText(menu, 0), u"File");
    EXPECT_EQ(MenuText(menu, 1), u"编辑(&E)");
    EXPECT_EQ(MenuText(menu, 3), u"Options");
    // A translation without a tab keeps the built-in accelerator text, as with "Save
    // selected\tCtrl+S". Quit has no accelerator, so none is added. IDM_UPDATE_RATE_LOW has no key
    // and stays built-in.
    const MenuItemCase items[] = {
        {0, 0, -1, IDM_SAVE_SELECTED, u"Save selected\tCtrl+S"},
        {0, 1, -1, IDM_PROPERTIES, u"属性(&P)\tAlt+Enter"},
        {0, 3, -1, IDM_EXIT, u"Quit"},
        {1, 4, -1, IDM_DESELECT_ALL, u"取消全选\tCtrl+D"},  // empty value: built-in text
        {3, 0, -1, 0, u"Update rate"},
        {3, 0, 2, IDM_UPDATE_RATE_HIGH, u"Fast"},
        {3, 0, 0, IDM_UPDATE_RATE_LOW, u"低"},
        {3, 6, -1, IDM_RESTART_SERVICE, u"Restart service\tCtrl+R"},
    };
    for (const MenuItemCase& item : items) {
        SCOPED_TRACE(::testing::Message() << item.top << "/" << item.item << "/" << item.sub);
        HMENU popup = GetSubMenu(menu, item.top);
        ASSERT_NE(popup, nullptr);
        HMENU owner = popup;
        int position = item.item;
        if (item.sub >= 0) {
            owner = GetSubMenu(popup, item.item);
            ASSERT_NE(owner, nullptr);
            position = item.sub;
        }
        EXPECT_EQ(MenuText(owner, position), item.text);
        // A submenu entry has no command id to compare, so the check is instead that translating
        // left it a submenu rather than a plain item.
        if (item.command != 0) {
            EXPECT_EQ(GetMenuItemID(owner, position), item.command);
        } else {
            EXPECT_NE(GetSubMenu(owner, position), nullptr);  // still a submenu
        }
    }
    DestroyMenu(menu);
}

// With nothing loaded the built-in menu resource is still returned untranslated. An id with no
// menu resource, here 999, gives null.
TEST(LanguageTranslate, MenusStayBuiltInWithoutALanguageFile) {
    LanguageFile language(nullptr, FreshPath(".ini"));
    EXPECT_FALSE(language.Load());
    HMENU menu = language.LoadTranslatedMenu(IDR_LIST_MENU);
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(MenuText(popup, 0), u"保存选定项目(&S)\tCtrl+S");
    EXPECT_EQ(MenuText(popup, 11), u"刷新(&R)\tF5");
    DestroyMenu(menu);
    EXPECT_EQ(language.LoadTranslatedMenu(999), nullptr);
}

// A dialog created from the program's template; the language file translates it when it
// receives its initialisation message, as the dialog procedure thunk does.
struct DialogHost {
    LanguageFile* language;
};

// The host pointer arrives as the creation parameter of CreateDialogParamW. FALSE is returned for
// every message, which leaves all handling to the dialog manager.
INT_PTR CALLBACK TranslatingProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        reinterpret_cast<DialogHost*>(lParam)->language->TranslateDialog(dialog);
    }
    return FALSE;
}

// Destroys the modeless dialog when the test scope ends, also when an ASSERT returns early.
struct DialogWindow {
    HWND handle = nullptr;
    ~DialogWindow() {
        if (handle) {
            DestroyWindow(handle);
        }
    }
};

// The common controls are registered before the dialog is created from its template.
// SetCurrentDialog runs before creation, so the id is already set when WM_INITDIALOG calls
// TranslateDialog with only the window.
HWND OpenDialog(LanguageFile& language, unsigned id, DialogHost& host) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    host.language = &language;
    language.SetCurrentDialog(id);
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr,
                              TranslatingProc, reinterpret_cast<LPARAM>(&host));
}

std::u16string Text(HWND window) {
    wchar_t buffer[4096] = {};
    GetWindowTextW(window, buffer, 4096);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

// The key "caption" replaces the title. Control ids key the control texts: 1004 is empty and keeps
// the built-in "下移(&D)", 2 is IDCANCEL, and IDOK has no key, so it stays built-in.
TEST(LanguageTranslate, DialogCaptionAndControlTextsAreReplaced) {
    auto language =
        LoadedFile(u"[dialog_1096]\r\ncaption=Columns\r\n1003=Move up\r\n1004=\r\n2=Cancel\r\n");
    DialogHost host{};
    DialogWindow dialog{OpenDialog(*language, IDD_COLUMNS, host)};
    ASSERT_NE(dialog.handle, nullptr);
    EXPECT_EQ(Text(dialog.handle), u"Columns");
    EXPECT_EQ(Text(GetDlgItem(dialog.handle, IDC_COLUMNS_MOVE_UP)), u"Move up");
    EXPECT_EQ(Text(GetDlgItem(dialog.handle, IDC_COLUMNS_MOVE_DOWN)), u"下移(&D)");
    EXPECT_EQ(Text(GetDlgItem(dialog.handle, IDCANCEL)), u"Cancel");
    EXPECT_EQ(Text(GetDlgItem(dialog.handle, IDOK)), u"确定");
}

// The file has a dialog_107 section with matching keys, yet the caption and every control keep
// their built-in texts.
TEST(LanguageTranslate, TheCrashDialogIsNeverTranslated) {
    auto language =
        LoadedFile(u"[dialog_107]\r\ncaption=Exception\r\n1003=An error occurred\r\n1=Go on\r\n");
    DialogHost host{};
    DialogWindow dialog{OpenDialog(*language, IDD_CRASH, host)};
    ASSERT_NE(dialog.handle, nullptr);
    EXPECT_EQ(Text(dialog.handle), u"异常 !");
    EXPECT_EQ(Text(GetDlgItem(dialog.handle, IDC_CRASH_INTRO)), u"以下应用程序错误发生:");
    EXPECT_EQ(Text(GetDlgItem(dialog.handle, IDOK)), u"继续");
}

// The general values: right-to-left only for exactly 1; texts cut at their limits.
struct GeneralCase {
    const char* name;
    const char16_t* file;
    bool rtl;
};

class LanguageGeneral : public ::testing::TestWithParam<GeneralCase> {};

// Each case loads its own file. rtl=2, rtl=0 and a section without the key all give false.
TEST_P(LanguageGeneral, RightToLeftOnlyForOne) {
    auto language = LoadedFile(GetParam().file);
    EXPECT_EQ(language->IsRtl(), GetParam().rtl);
}

INSTANTIATE_TEST_SUITE_P(Values,
                         LanguageGeneral,
                         ::testing::Values(GeneralCase{"One", u"[general]\r\nrtl=1\r\n", true},
                                           GeneralCase{"Two", u"[general]\r\nrtl=2\r\n", false},
                                           GeneralCase{"Zero", u"[general]\r\nrtl=0\r\n", false},
                                           GeneralCase{"Missing", u"[general]\r\ncharset=utf-8\r\n",
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 70-character charset is cut to kCharsetLength characters and the 300-character URL to
// kTranslatorUrlLength. The translator name is read as written.
TEST(LanguageGeneral, TranslatorAndCharsetAreReadAndCut) {
    std::u16string longUrl(300, u'u');
    auto language = LoadedFile(u"[general]\r\ncharset=" + std::u16string(70, u'c') +
                               u"\r\nTranslatorName=张三\r\nTranslatorURL=" + longUrl + u"\r\n");
    EXPECT_EQ(language->Charset(), std::u16string(LanguageFile::kCharsetLength, u'c'));
    EXPECT_EQ(language->TranslatorName(), u"张三");
    EXPECT_EQ(language->TranslatorUrl(), std::u16string(LanguageFile::kTranslatorUrlLength, u'u'));
}

// Load fails because FreshPath deleted any file at that path. The layer then stays inactive, with
// no right-to-left layout and empty general texts.
TEST(LanguageGeneral, NoFileLeavesEverythingOff) {
    LanguageFile language(nullptr, FreshPath(".ini"));
    EXPECT_FALSE(language.Load());
    EXPECT_FALSE(language.IsActive());
    EXPECT_FALSE(language.IsRtl());
    EXPECT_TRUE(language.Charset().empty());
    EXPECT_TRUE(language.TranslatorName().empty());
    EXPECT_TRUE(language.TranslatorUrl().empty());
}

bool HasRtlStyle(HWND window) {
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

// Maps the window's screen rectangle into its parent's client coordinates, passing the RECT as two
// points. With a left-to-right parent, left and top are offsets from the parent's top-left corner.
RECT RectInParent(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetAncestor(window, GA_PARENT), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A top-level window holding a panel (10, 10, 200 x 100) with a button (5, 7, 50 x 20) inside.
struct Nested {
    HWND top = nullptr;
    HWND panel = nullptr;
    HWND button = nullptr;
    Nested() {
        top = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
        panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, top,
                                nullptr, nullptr, nullptr);
        button = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE, 5, 7, 50, 20, panel,
                                 nullptr, nullptr, nullptr);
    }
    // Destroying the top window also destroys the panel and the button, which are its descendants.
    ~Nested() { DestroyWindow(top); }
};

struct RtlCase {
    const char* name;
    // A bit mask as the instantiation shows: 1 mirrors the descendants, 2 gives them the
    // right-to-left style, and 3 does both.
    unsigned flags;
    bool descendantsStyled;
    bool mirrored;
};

class LanguageRtl : public ::testing::TestWithParam<RtlCase> {};

// The top window gets the right-to-left style under every flag value, including 0.
TEST_P(LanguageRtl, StylesAndMirrorsAsTheFlagsSay) {
    auto language = LoadedFile(u"[general]\r\nrtl=1\r\n");
    Nested windows;
    ASSERT_NE(windows.button, nullptr);
    language->ApplyRtlLayout(windows.top, GetParam().flags);

    EXPECT_TRUE(HasRtlStyle(windows.top));
    EXPECT_EQ(HasRtlStyle(windows.panel), GetParam().descendantsStyled);
    EXPECT_EQ(HasRtlStyle(windows.button), GetParam().descendantsStyled);
    // Positions are checked only while the panel keeps a left-to-right layout, where its client
    // coordinates still count from the left.
    if (!GetParam().descendantsStyled) {
        // Inside the (left-to-right) panel the button stands at its mirror place: 200 - 55.
        RECT rect = RectInParent(windows.button);
        EXPECT_EQ(rect.left, GetParam().mirrored ? 145 : 5);
        EXPECT_EQ(rect.top, 7);
        EXPECT_EQ(rect.right - rect.left, 50);
        EXPECT_EQ(rect.bottom - rect.top, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags,
                         LanguageRtl,
                         ::testing::Values(RtlCase{"None", 0, false, false},
                                           RtlCase{"Mirror", 1, false, true},
                                           RtlCase{"Style", 2, true, false},
                                           RtlCase{"Both", 3, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both files get the same flags, and only rtl=1 changes anything, so ApplyRtlLayout does nothing
// while IsRtl is false.
TEST(LanguageRtlDialog, OneTurnsTheLayoutOnForTheWholeDialogAndTwoLeavesItOff) {
    for (const char16_t* value : {u"1", u"2"}) {
        bool on = value == std::u16string(u"1");
        SCOPED_TRACE(on ? "rtl=1" : "rtl=2");
        auto language = LoadedFile(u"[general]\r\nrtl=" + std::u16string(value) + u"\r\n");
        DialogHost host{};
        DialogWindow dialog{OpenDialog(*language, IDD_COLUMNS, host)};
        ASSERT_NE(dialog.handle, nullptr);
        HWND button = GetDlgItem(dialog.handle, IDC_COLUMNS_MOVE_UP);
        RECT client{};
        GetClientRect(dialog.handle, &client);
        // Taken before the layout changes, while the dialog's client x still counts from its left
        // edge.
        RECT before = RectInParent(button);

        language->ApplyRtlLayout(dialog.handle, kRtlStyleDescendants | kRtlMirrorDescendants);

        EXPECT_EQ(HasRtlStyle(dialog.handle), on);
        for (HWND child = GetWindow(dialog.handle, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            EXPECT_EQ(HasRtlStyle(child), on) << GetDlgCtrlID(child);
        }
        // Mirrored and then seen through the dialog's own right-to-left layout, the button is
        // where it was, counted from the right edge instead of the left.
        RECT after{};
        GetWindowRect(button, &after);
        // After the layout change, a right-to-left dialog's client origin is its right edge. So
        // for on, a button that stood 10 pixels from the left must end 10 pixels short of that
        // screen x.
        POINT dialogOrigin{0, 0};
        ClientToScreen(dialog.handle, &dialogOrigin);
        if (on) {
            EXPECT_EQ(after.right, dialogOrigin.x - before.left) << "client right " << client.right;
        } else {
            EXPECT_EQ(after.left, dialogOrigin.x + before.left);
        }
    }
}

}  // namespace
}  // namespace zembrin
