// The program's text is UTF-16 as char16_t; the Windows API takes the same code units as
// wchar_t. These views convert at the edge without copying the characters' meaning.
#pragma once

#include <string>
#include <string_view>

namespace zembrin {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Win32 shell needs a 16-bit wchar_t");

// A terminated text of the program as the API's wide string.
inline const wchar_t* WidePtr(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline std::wstring_view AsWide(std::u16string_view text) {
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

inline std::u16string_view AsText(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// A copy of count characters of an API buffer (count may stop before the terminator).
inline std::u16string ToText(const wchar_t* text, std::size_t count) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), count);
}

// A copy of a terminated API text; an absent text gives the empty text.
inline std::u16string ToText(const wchar_t* text) {
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

}  // namespace zembrin
