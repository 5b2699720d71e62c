#include "support/language_format_win.h"

#include "support/text_util.h"

namespace zembrin {
namespace {

// The largest string identifier a string table can hold.
constexpr unsigned kLastStringId = 0xFFFF;

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) noexcept {
    try {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

}  // namespace

std::u16string MenuSection(unsigned menuId) {
    return FillNumber(u"menu_%d", menuId);
}

std::u16string DialogSection(unsigned dialogId) {
    return FillNumber(u"dialog_%d", dialogId);
}

std::u16string NumberKey(long long number) {
    std::u16string key;
    AppendDecimal(key, number);
    return key;
}

std::size_t LoadBuiltInString(HMODULE module, unsigned id, wchar_t* buffer, std::size_t capacity) {
    buffer[0] = L'\0';
    if (id > kLastStringId) {
        return 0;
    }
    const int length = LoadStringW(module, id, buffer, static_cast<int>(capacity));
    if (length <= 0) {
        buffer[0] = L'\0';
        return 0;
    }
    return static_cast<std::size_t>(length);
}

std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> list;
    EnumChildWindows(window, CollectWindow, reinterpret_cast<LPARAM>(&list));
    return list;
}

}  // namespace zembrin
