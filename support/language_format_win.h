// The language file's layout, shared by its reader (support/language_win.h) and its writer
// (support/language_writer_win.h): the section and key names, the walk of a menu's items in the
// file's numbering, a window's descendants in the file's order and the built-in strings.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zembrin {

// Characters of one text of the file, of a menu item or of a window, terminator included.
inline constexpr std::size_t kLanguageTextCount = 4096;

// Keys of the submenu items: the top level by position, deeper ones by a running counter.
inline constexpr unsigned kTopLevelSubmenuKey = 70001;
inline constexpr unsigned kDeeperSubmenuKey = 71001;

inline constexpr std::u16string_view kGeneralSection = u"general";
inline constexpr std::u16string_view kStringsSection = u"strings";
inline constexpr std::u16string_view kCaptionKey = u"caption";

// "menu_<id>", "dialog_<id>", and a key named by a number.
std::u16string MenuSection(unsigned menuId);
std::u16string DialogSection(unsigned dialogId);
std::u16string NumberKey(long long number);

// The built-in string id in buffer (at most capacity - 1 characters); its length, 0 when it
// does not exist. Identifiers above 0xFFFF do not exist: the system would read them modulo
// 0x10000 and give another string.
std::size_t LoadBuiltInString(HMODULE module, unsigned id, wchar_t* buffer, std::size_t capacity);

// Every descendant of a window in the system's enumeration order (depth first, each child in
// z-order, which for a dialog is the order of its template).
std::vector<HWND> Descendants(HWND window);

// Walks a menu's items in the language file's order and numbering: visit(menu, position, key,
// text) runs for every item with text, before the items of its submenu. counter numbers the
// submenus below the top level.
template <class Visit>
void WalkMenu(HMENU menu, bool topLevel, unsigned& counter, Visit& visit) {
    const int count = GetMenuItemCount(menu);
    std::vector<wchar_t> buffer(kLanguageTextCount);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU;
        buffer[0] = L'\0';
        info.dwTypeData = buffer.data();
        info.cch = static_cast<UINT>(buffer.size());
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) {
            continue;
        }
        const std::u16string_view text(reinterpret_cast<const char16_t*>(buffer.data()),
                                       wcsnlen(buffer.data(), buffer.size()));
        if (!text.empty()) {
            unsigned key = info.wID;
            if (info.hSubMenu) {
                key = topLevel ? kTopLevelSubmenuKey + static_cast<unsigned>(position)
                               : kDeeperSubmenuKey + counter++;
            }
            visit(menu, position, key, text);
        }
        if (info.hSubMenu) {
            WalkMenu(info.hSubMenu, false, counter, visit);
        }
    }
}

}  // namespace zembrin
