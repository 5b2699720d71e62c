// The program's dialog templates: frame, caption, font, size, and every control's identifier,
// class, text, style, position and size, in template order.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resource_ids.h"
#include "tests/common/program_menus_win.h"
#include "tests/common/test_text.h"

namespace zembrin {
namespace {

struct Control {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::u16string className;  // lower case; ordinals as their class names
    std::u16string text;       // an ordinal as "#<number>"
};

struct Template {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    WORD pointSize = 0;
    std::u16string font;
    std::vector<Control> controls;
};

// Reads a DLGTEMPLATEEX resource.
class TemplateReader {
  public:
    TemplateReader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}

    bool Read(Template& out) {
        if (Word() != 1 || Word() != 0xFFFF) {
            return false;
        }
        Dword();  // help identifier
        Dword();  // extended style
        out.style = Dword();
        WORD count = Word();
        out.x = static_cast<short>(Word());
        out.y = static_cast<short>(Word());
        out.cx = static_cast<short>(Word());
        out.cy = static_cast<short>(Word());
        NameOrOrdinal();  // menu
        NameOrOrdinal();  // class
        out.caption = String();
        if (out.style & DS_SETFONT) {
            out.pointSize = Word();
            Word();  // weight
            Word();  // italic, character set
            out.font = String();
        }
        for (WORD i = 0; i < count && ok_; ++i) {
            Align();
            Control control;
            Dword();  // help identifier
            control.exStyle = Dword();
            control.style = Dword();
            control.x = static_cast<short>(Word());
            control.y = static_cast<short>(Word());
            control.cx = static_cast<short>(Word());
            control.cy = static_cast<short>(Word());
            control.id = Dword();
            control.className = ClassName(NameOrOrdinal());
            control.text = NameOrOrdinal();
            WORD extra = Word();
            position_ += extra;
            out.controls.push_back(control);
        }
        return ok_ && position_ <= size_;
    }

  private:
    WORD Word() {
        if (position_ + 2 > size_) {
            ok_ = false;
            return 0;
        }
        WORD value;
        std::memcpy(&value, data_ + position_, 2);
        position_ += 2;
        return value;
    }
    DWORD Dword() {
        DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    void Align() { position_ = (position_ + 3) & ~std::size_t{3}; }
    std::u16string String() {
        std::u16string text;
        for (WORD c = Word(); c != 0 && ok_; c = Word()) {
            text += static_cast<char16_t>(c);
        }
        return text;
    }
    std::u16string NameOrOrdinal() {
        if (position_ + 2 <= size_ && data_[position_] == 0xFF && data_[position_ + 1] == 0xFF) {
            Word();
            std::string number = "#" + std::to_string(Word());
            return std::u16string(number.begin(), number.end());
        }
        return String();
    }
    // The class in lower case; the predefined classes may be given by name or by ordinal.
    static std::u16string ClassName(std::u16string name) {
        if (name == u"#128") {
            return u"button";
        }
        if (name == u"#129") {
            return u"edit";
        }
        if (name == u"#130") {
            return u"static";
        }
        for (char16_t& c : name) {
            if (c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c - u'A' + u'a');
            }
        }
        return name;
    }

    const BYTE* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

bool LoadTemplate(unsigned id, Template& out) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!resource) {
        return false;
    }
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
    return data && TemplateReader(data, SizeofResource(module, resource)).Read(out);
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFixedModalFrame = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// A dialog's frame and controls. The caption and the controls' texts are the program's table's
// (program_menus_win.h); a control's text here is only one the table does not list.
struct DialogCase {
    unsigned id;
    DWORD style;
    short cx, cy;
    std::vector<Control> controls;
};

const DialogCase kDialogs[] = {
    {IDD_PROPERTIES,
     kFixedModalFrame,
     324,
     226,
     {
         {kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 267, 205, 50, 14, IDOK, u"button", u""},
         {WS_CHILD | SS_LEFT, 0, 7, 8, 60, 10, IDC_PROPERTIES_LABEL, u"static", u""},
         {WS_CHILD | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, 0, 69, 7, 248, 12,
          IDC_PROPERTIES_VALUE, u"edit", u""},
     }},
    {IDD_CRASH,
     kFixedModalFrame,
     270,
     125,
     {
         {kChild, 0, 7, 6, 255, 9, IDC_CRASH_INTRO, u"static", u""},
         {kChild | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
              WS_TABSTOP,
          0, 7, 18, 255, 63, IDC_CRASH_REPORT, u"edit", u""},
         {kChild, 0, 7, 82, 255, 18, IDC_CRASH_ADVICE, u"static", u""},
         {kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 7, 104, 80, 14, IDC_CRASH_COPY, u"button",
          u""},
         {kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 95, 104, 80, 14, IDOK, u"button", u""},
         {kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 182, 104, 80, 14, IDCANCEL, u"button", u""},
     }},
    {IDD_ABOUT,
     kFixedModalFrame,
     223,
     123,
     {
         {kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 7, 90, 202, 25, IDOK, u"button", u""},
         {kChild | SS_ICON, 0, 14, 15, 21, 20, IDC_ABOUT_ICON, u"static", u"#101"},
         {kChild, 0, 42, 15, 163, 16, IDC_ABOUT_PRODUCT, u"static", u""},
         {kChild, 0, 41, 39, 118, 8, IDC_ABOUT_LINK, u"static", u""},
         {kChild, 0, 7, 51, 45, 8, IDC_ABOUT_TRANSLATION_LABEL, u"static", u""},
         {kChild, 0, 7, 61, 120, 8, IDC_ABOUT_TRANSLATOR, u"static", u""},
     }},
    {IDD_COLUMNS,
     kFixedModalFrame | DS_CENTER,
     216,
     215,
     {
         {kChild | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_BORDER |
              WS_TABSTOP,
          0, 7, 28, 145, 129, IDC_COLUMNS_LIST, u"syslistview32", u""},
         {kChild | WS_GROUP | WS_TABSTOP, 0, 159, 30, 50, 14, IDC_COLUMNS_MOVE_UP, u"button", u""},
         {kChild | WS_TABSTOP, 0, 159, 47, 50, 14, IDC_COLUMNS_MOVE_DOWN, u"button", u""},
         {kChild | WS_TABSTOP, 0, 159, 64, 50, 14, IDC_COLUMNS_SHOW, u"button", u""},
         {kChild | WS_TABSTOP, 0, 159, 81, 50, 14, IDC_COLUMNS_HIDE, u"button", u""},
         {kChild | WS_TABSTOP, 0, 159, 98, 50, 14, IDC_COLUMNS_DEFAULT, u"button", u""},
         {kChild | ES_NUMBER | WS_BORDER | WS_GROUP | WS_TABSTOP, 0, 124, 166, 26, 13,
          IDC_COLUMNS_WIDTH, u"edit", u""},
         {kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 0, 102, 193, 50, 14, IDOK, u"button",
          u""},
         {kChild | WS_TABSTOP, 0, 159, 193, 50, 14, IDCANCEL, u"button", u""},
         {kChild | WS_GROUP, 0, 7, 7, 202, 19, IDC_COLUMNS_HINT, u"static", u""},
         {kChild, 0, 7, 168, 114, 8, IDC_COLUMNS_WIDTH_LABEL, u"static", u""},
         {kChild | SS_ETCHEDHORZ, 0, 7, 186, 202, 2, IDC_COLUMNS_LINE, u"static", u""},
     }},
};

TEST(ResourceDialogs, TemplatesMatchTheirLayout) {
    for (const DialogCase& expected : kDialogs) {
        SCOPED_TRACE(::testing::Message() << "dialog " << expected.id);
        Template actual;
        ASSERT_TRUE(LoadTemplate(expected.id, actual));
        EXPECT_EQ(actual.style, expected.style);
        const test::ProgramDialog* texts = test::FindProgramDialog(expected.id);
        ASSERT_NE(texts, nullptr);
        EXPECT_EQ(actual.caption, texts->caption) << test::Narrow(actual.caption);
        EXPECT_EQ(actual.cx, expected.cx);
        EXPECT_EQ(actual.cy, expected.cy);
        EXPECT_EQ(actual.pointSize, 9);
        EXPECT_EQ(actual.font, u"宋体");
        ASSERT_EQ(actual.controls.size(), expected.controls.size());
        for (std::size_t i = 0; i < expected.controls.size(); ++i) {
            const Control& a = actual.controls[i];
            const Control& e = expected.controls[i];
            SCOPED_TRACE(::testing::Message() << "control " << i << " (" << e.id << ")");
            EXPECT_EQ(a.id, e.id);
            EXPECT_EQ(a.className, e.className) << test::Narrow(a.className);
            const char16_t* listed = test::ProgramDialogText(expected.id, e.id);
            EXPECT_EQ(a.text, listed != nullptr ? listed : e.text) << test::Narrow(a.text);
            EXPECT_EQ(a.style, e.style) << std::hex << a.style << " instead of " << e.style;
            EXPECT_EQ(a.exStyle, e.exStyle);
            EXPECT_EQ(a.x, e.x);
            EXPECT_EQ(a.y, e.y);
            EXPECT_EQ(a.cx, e.cx);
            EXPECT_EQ(a.cy, e.cy);
        }
    }
}

INT_PTR CALLBACK NoHandling(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The created dialog lists its children in template order: that order is the tab order and the
// order of the keys in the language file.
TEST(ResourceDialogs, CreatedDialogsEnumerateTheirControlsInTemplateOrder) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    for (const DialogCase& expected : kDialogs) {
        SCOPED_TRACE(::testing::Message() << "dialog " << expected.id);
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(expected.id),
                                         nullptr, NoHandling, 0);
        ASSERT_NE(dialog, nullptr);
        std::vector<DWORD> ids;
        for (HWND child = GetWindow(dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            ids.push_back(static_cast<DWORD>(GetDlgCtrlID(child)));
        }
        std::vector<DWORD> expectedIds;
        for (const Control& control : expected.controls) {
            expectedIds.push_back(control.id);
        }
        EXPECT_EQ(ids, expectedIds);
        DestroyWindow(dialog);
    }
}

}  // namespace
}  // namespace zembrin
