// The program's string table, menus and accelerators, with the exact texts the program shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../common/program_menus_win.h"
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

// The line an item of the table gives.
int CommandOf(const test::MenuItemText& item) {
    switch (item.kind) {
        case test::MenuItemKind::kPopup:
            return kPopup;
        case test::MenuItemKind::kSeparator:
            return kSeparator;
        case test::MenuItemKind::kCommand:
            break;
    }
    return static_cast<int>(item.id);
}

TEST(ResourceMenus, EveryItemHasItsTextAndIdentifierInOrder) {
    for (const test::ProgramMenu& expected : test::kProgramMenus) {
        SCOPED_TRACE(::testing::Message() << "menu " << expected.id);
        HMENU menu = LoadMenuW(Program(), MAKEINTRESOURCEW(expected.id));
        ASSERT_NE(menu, nullptr);
        std::vector<std::u16string> texts;
        std::vector<MenuLine> lines;
        Flatten(menu, 0, texts, lines);
        DestroyMenu(menu);
        ASSERT_EQ(lines.size(), expected.items.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "item " << i << ": " << test::Narrow(texts[i]));
            EXPECT_EQ(lines[i].depth, expected.items[i].depth);
            EXPECT_EQ(lines[i].command, CommandOf(expected.items[i]));
            EXPECT_EQ(texts[i], expected.items[i].text);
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
