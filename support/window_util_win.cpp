#include "support/window_util_win.h"

#include <commdlg.h>
#include <shellapi.h>

#include "support/system_win.h"
#include "support/text_win.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>

namespace zembrin {

// The older request form ends after lpTemplateName: 76 bytes on 32-bit Windows.
static_assert(offsetof(OPENFILENAMEW, lpTemplateName) + sizeof(LPCWSTR) == 76);

void CenterWindow(HWND window) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        return;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MoveWindow(window, x, y, width, height, TRUE);
}

void SetMenuCheck(HWND window, int position, UINT command, bool on) {
    HMENU menu = GetMenu(window);
    HMENU submenu = menu ? GetSubMenu(menu, position) : nullptr;
    if (submenu) {
        CheckMenuItem(submenu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    }
}

bool SetMenuRadioMark(HMENU menu, UINT one, UINT other, UINT command) {
    const int count = menu != nullptr ? GetMenuItemCount(menu) : -1;
    int onePosition = -1;
    int otherPosition = -1;
    int commandPosition = -1;
    for (int position = 0; position < count; ++position) {
        const UINT id = GetMenuItemID(menu, position);
        onePosition = id == one ? position : onePosition;
        otherPosition = id == other ? position : otherPosition;
        commandPosition = id == command ? position : commandPosition;
    }
    if (onePosition < 0 || otherPosition < 0 || commandPosition < 0) {
        return false;
    }
    const UINT first = static_cast<UINT>(std::min(onePosition, otherPosition));
    const UINT last = static_cast<UINT>(std::max(onePosition, otherPosition));
    return CheckMenuRadioItem(menu, first, last, static_cast<UINT>(commandPosition),
                              MF_BYPOSITION) != FALSE;
}

bool IsEditControl(HWND window) {
    // One more than "edit" needs, so a longer name is never cut down to a match.
    wchar_t name[8] = {};
    if (GetClassNameW(window, name, 8) == 0) {
        return false;
    }
    return _wcsicmp(name, L"edit") == 0;
}

void SetRtlLayout(HWND window) {
    const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    SetWindowLongW(window, GWL_EXSTYLE, style | WS_EX_LAYOUTRTL);
}

bool OpenWithShell(HWND owner, const std::u16string& target) {
    static const auto shellExecute =
        SystemFunction<decltype(&ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
    if (shellExecute == nullptr) {
        return false;
    }
    const HINSTANCE result = shellExecute(owner, L"open", WidePtr(target), L"", L"", SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

LOGFONTW MakeBoldFont(std::u16string_view face, LONG height, bool underline) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = FW_BOLD;
    font.lfUnderline = underline ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    const std::size_t count = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(AsWide(face).data(), count, font.lfFaceName);
    return font;
}

bool ShowSaveDialog(HWND owner,
                    std::u16string_view filterList,
                    int* filterIndex,
                    std::u16string& path,
                    const std::u16string& title,
                    const std::u16string& defaultExtension) {
    // The dialog reads the filter list up to a double terminator: make sure it has one.
    std::wstring filters(AsWide(filterList));
    while (!filters.empty() && (filters.size() < 2 || filters[filters.size() - 1] != L'\0' ||
                                filters[filters.size() - 2] != L'\0')) {
        filters.push_back(L'\0');
    }
    wchar_t file[MAX_PATH] = {};
    const std::size_t count = std::min<std::size_t>(path.size(), MAX_PATH - 1);
    std::copy_n(WidePtr(path), count, file);

    OPENFILENAMEW request{};
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    request.hwndOwner = owner;
    request.lpstrFilter = filters.empty() ? nullptr : filters.c_str();
    request.nFilterIndex = filterIndex ? static_cast<DWORD>(*filterIndex) : 1;
    request.lpstrFile = file;
    request.nMaxFile = MAX_PATH;
    request.lpstrTitle = title.empty() ? nullptr : WidePtr(title);
    request.lpstrDefExt = WidePtr(defaultExtension);
    request.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    static const auto getSaveFileName =
        SystemFunction<decltype(&GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    if (getSaveFileName == nullptr || !getSaveFileName(&request)) {
        return false;
    }
    path = ToText(file);
    if (filterIndex) {
        *filterIndex = static_cast<int>(request.nFilterIndex);
    }
    return true;
}

}  // namespace zembrin
