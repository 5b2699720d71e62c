// The program's string table, menus and accelerators, with the exact texts the program shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../common/program_texts.h"
#include "../common/test_text.h"
#include "resource_ids.h"

namespace zembrin {
namespace {

HMODULE Program() {
    return GetModuleHandleW(nullptr);
}

std::u16string String(unsigned id) {
    wchar_t buffer[4096] = {};
    int length = LoadStringW(Program(), id, buffer, 4096);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), length > 0 ? length : 0);
}

TEST(ResourceStrings, EveryStringHasItsExactText) {
    for (const test::ProgramText& s : test::kProgramTexts) {
        EXPECT_EQ(String(s.id), s.text) << "string " << s.id << ": " << test::Narrow(String(s.id));
    }
}

BOOL CALLBACK CollectBlock(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<unsigned>*>(list)->push_back(
            static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    }
    return TRUE;
}

TEST(ResourceStrings, NoOtherStringExists) {
    std::vector<unsigned> blocks;
    EnumResourceNamesW(Program(), RT_STRING, CollectBlock, reinterpret_cast<LONG_PTR>(&blocks));
    std::vector<unsigned> present;
    for (unsigned block : blocks) {
        for (unsigned id = (block - 1) * 16; id < block * 16; ++id) {
            if (!String(id).empty()) {
                present.push_back(id);
            }
        }
    }
    std::sort(present.begin(), present.end());
    std::vector<unsigned> expected;
    for (const test::ProgramText& s : test::kProgramTexts) {
        expected.push_back(s.id);
    }
    EXPECT_EQ(present, expected);
    // The cipher and authentication tables have gaps that show as empty texts.
    EXPECT_EQ(String(IDS_CIPHER_BASE + 3), u"");
    EXPECT_EQ(String(IDS_AUTH_BASE), u"");
}

// One menu item as a line: depth, then "popup", "separator" or the command identifier, and the
// text ("\t" separates the accelerator text).
struct MenuLine {
    int depth;
    int command;  // kPopup, kSeparator or a command identifier
    const char16_t* text;
    bool operator==(const MenuLine& other) const {
        return depth == other.depth && command == other.command &&
               std::u16string(text) == std::u16string(other.text);
    }
};
constexpr int kPopup = -1;
constexpr int kSeparator = -2;

void Flatten(HMENU menu,
             int depth,
             std::vector<std::u16string>& texts,
             std::vector<MenuLine>& lines) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t buffer[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = buffer;
        info.cch = 256;
        ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
        texts.emplace_back(reinterpret_cast<const char16_t*>(buffer));
        int command = static_cast<int>(info.wID);
        if (info.fType & MFT_SEPARATOR) {
            command = kSeparator;
        } else if (info.hSubMenu) {
            command = kPopup;
        }
        lines.push_back({depth, command, nullptr});
        if (info.hSubMenu) {
            Flatten(info.hSubMenu, depth + 1, texts, lines);
        }
    }
}

struct MenuCase {
    unsigned id;
    std::vector<MenuLine> lines;
};

const MenuCase kMenus[] = {
    {IDR_MAIN_MENU,
     {
         {0, kPopup, u"文件(&F)"},
         {1, 40001, u"保存选定项目(&S)\tCtrl+S"},
         {1, 40009, u"属性(&P)\tAlt+Enter"},
         {1, kSeparator, u""},
         {1, 40002, u"退出(&X)"},
         {0, kPopup, u"编辑(&E)"},
         {1, 40014, u"查找(&F)\tCtrl+F"},
         {1, 40008, u"复制选定项目(&C)\tCtrl+C"},
         {1, kSeparator, u""},
         {1, 40007, u"全选(&A)\tCtrl+A"},
         {1, 40015, u"取消全选\tCtrl+D"},
         {0, kPopup, u"查看(&V)"},
         {1, 40005, u"显示网格(&G)"},
         {1, 40022, u"显示工具栏(&T)"},
         {1, kSeparator, u""},
         {1, 40006, u"HTML 报告 - 所有项目(&H)"},
         {1, 40010, u"HTML 报告 - 选定项目(&E)"},
         {1, kSeparator, u""},
         {1, 40011, u"选择列(&N)"},
         {1, 40012, u"自动调整列宽(&A)\tCtrl+Plus"},
         {0, kPopup, u"选项(&O)"},
         {1, kPopup, u"更新速率"},
         {2, 41103, u"低"},
         {2, 41102, u"中等"},
         {2, 41101, u"高"},
         {1, 40023, u"刷新后自动排序(&S)"},
         {1, 40024, u"标记最佳网络连接(&B)"},
         {1, 40025, u"显示系统栏图标(&T)"},
         {1, 40032, u"有新网络响鸣(&B)"},
         {1, kSeparator, u""},
         {1, 40033, u"重启无线网络服务(&R)\tCtrl+R"},
         {0, kPopup, u"帮助(&H)"},
         {1, 40003, u"关于(&A)"},
     }},
    {IDR_LIST_MENU,
     {
         {0, kPopup, u"列表"},
         {1, 40001, u"保存选定项目(&S)\tCtrl+S"},
         {1, 40008, u"复制选定项目(&C)\tCtrl+C"},
         {1, kSeparator, u""},
         {1, 40006, u"HTML 报告 - 所有项目"},
         {1, 40010, u"HTML 报告 - 选定项目"},
         {1, kSeparator, u""},
         {1, 40011, u"选择列(&N)"},
         {1, 40012, u"自动调整列宽(&A)\tCtrl+Plus"},
         {1, kSeparator, u""},
         {1, 40009, u"属性(&P)\tAlt+Enter"},
         {1, kSeparator, u""},
         {1, 40004, u"刷新(&R)\tF5"},
     }},
    {IDR_TRAY_MENU,
     {
         {0, kPopup, u"系统栏"},
         {1, 40026, u"打开 Zembrin(&O)"},
         {1, 40002, u"退出(&X)"},
     }},
};

TEST(ResourceMenus, EveryItemHasItsTextAndIdentifierInOrder) {
    for (const MenuCase& expected : kMenus) {
        SCOPED_TRACE(::testing::Message() << "menu " << expected.id);
        HMENU menu = LoadMenuW(Program(), MAKEINTRESOURCEW(expected.id));
        ASSERT_NE(menu, nullptr);
        std::vector<std::u16string> texts;
        std::vector<MenuLine> lines;
        Flatten(menu, 0, texts, lines);
        DestroyMenu(menu);
        ASSERT_EQ(lines.size(), expected.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "item " << i << ": " << test::Narrow(texts[i]));
            EXPECT_EQ(lines[i].depth, expected.lines[i].depth);
            EXPECT_EQ(lines[i].command, expected.lines[i].command);
            EXPECT_EQ(texts[i], expected.lines[i].text);
        }
    }
}

TEST(ResourceAccelerators, TableHoldsTheEightKeysAndNoOther) {
    HACCEL table = LoadAcceleratorsW(Program(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    ACCEL entries[16] = {};
    int count = CopyAcceleratorTableW(table, entries, 16);
    const BYTE kCtrl = FVIRTKEY | FNOINVERT | FCONTROL;
    const ACCEL expected[] = {
        {kCtrl, 'C', IDM_COPY_SELECTED},
        {kCtrl, 'D', IDM_DESELECT_ALL},
        {kCtrl, 'F', IDM_FIND},
        {kCtrl, 'A', IDM_SELECT_ALL},
        {FVIRTKEY | FNOINVERT | FALT, VK_RETURN, IDM_PROPERTIES},
        {kCtrl, 'S', IDM_SAVE_SELECTED},
        {kCtrl, VK_ADD, IDM_AUTO_SIZE_COLUMNS},
        {kCtrl, 'R', IDM_RESTART_SERVICE},
    };
    ASSERT_EQ(count, 8);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(::testing::Message() << "entry " << i);
        EXPECT_EQ(entries[i].fVirt, expected[i].fVirt);
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].cmd, expected[i].cmd);
    }
    DestroyAcceleratorTable(table);
}

}  // namespace
}  // namespace zembrin
