// Small helpers for windows, menus, fonts, the shell and the save dialog.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zembrin {

// Centres the window on the primary screen, keeping its size, and repaints it.
void CenterWindow(HWND window);
// Sets or clears the check mark of command inside the top-level submenu at position of the
// window's menu.
void SetMenuCheck(HWND window, int position, UINT command, bool on);
// Puts the radio mark on command among the items of menu from one to other (either may stand
// first in the menu) and takes it from the rest of them: the group is passed to the system by
// position, first item first, as it requires. False when an identifier is not in the menu.
bool SetMenuRadioMark(HMENU menu, UINT one, UINT other, UINT command);
// True when the window's class name is "edit" in any case.
bool IsEditControl(HWND window);
// Adds WS_EX_LAYOUTRTL to the window's extended style.
void SetRtlLayout(HWND window);
// Asks the shell to "open" target (a file or a URL); true when the shell reports success.
bool OpenWithShell(HWND owner, const std::u16string& target);
// A font description: weight 700, the default character set, the given face (cut to fit),
// height in logical units and underline; every other field zero.
LOGFONTW MakeBoldFont(std::u16string_view face, LONG height, bool underline);

// The explorer-style save dialog, asked with the 76-byte request of the older dialog interface,
// with the overwrite prompt and the path-must-exist check, the read-only box hidden and no
// initial folder. filterList is the (description, pattern) list that BuildFilterList makes,
// terminators included. filterIndex, when given, holds the initial filter (numbered from 1) and
// receives the chosen one; otherwise the first filter is used. path holds the proposed name (at
// most 259 characters are offered). OK returns true with the chosen path in path; cancel or a
// failure returns false and leaves path and filterIndex unchanged.
bool ShowSaveDialog(HWND owner,
                    std::u16string_view filterList,
                    int* filterIndex,
                    std::u16string& path,
                    const std::u16string& title,
                    const std::u16string& defaultExtension);

}  // namespace zembrin
