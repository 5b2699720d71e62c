// Text helpers: searching, paths, the error message text, the save dialog's filter list and
// the ASCII case rule used for switches and find.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembrin {

// Position of the first occurrence of pattern in text, comparing UTF-16 code units; -1 when
// there is none. An empty pattern is found at 0.
std::ptrdiff_t FindSubstring(std::u16string_view text, std::u16string_view pattern);

// The same, with A-Z and a-z matching regardless of case; every other character compares exactly.
std::ptrdiff_t FindSubstringNoCase(std::u16string_view text, std::u16string_view pattern);

// Equal texts, with A-Z and a-z matching regardless of case.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// Every occurrence of character in text becomes '_'.
void ReplaceChar(std::u16string& text, char16_t character);

// The part after the last '/' or '\'; the whole path when it holds neither.
std::u16string_view GetFileNamePart(std::u16string_view path);

// Appends '\' when path is not empty and does not end with one.
void AppendBackslash(std::u16string& path);

// folder, a '\' when it does not end with one, then "report.html".
std::u16string MakeReportPath(std::u16string_view folder);

// The text shown when the system has no message for an error code.
inline constexpr std::u16string_view kUnknownErrorText = u"Unknown Error";

// The longest error message box text, in characters.
inline constexpr std::size_t kMaxErrorMessageLength = 1023;

// True for the network-management codes (2100-2999) whose texts come from the network
// message module.
bool IsNetworkMessageCode(std::uint32_t code);

// "Error %d: %s": the code as a signed decimal number, then the error text; cut at
// kMaxErrorMessageLength characters.
std::u16string FormatErrorMessage(std::int32_t code, std::u16string_view errorText);

// Appends a whole number in decimal, with a minus sign when negative.
void AppendDecimal(std::u16string& out, long long number);
// The same as a text of its own.
std::u16string DecimalText(long long number);

// Fills a format that takes one whole number ("%d 无线网络"): the first %d, %u or %i receives
// the number and "%%" gives "%"; anything else is copied as it stands, so a translated format
// cannot ask for arguments that are not there.
std::u16string FillNumber(std::u16string_view format, long long number);
// The same, and also the first %s filled with insert (without insert, %s stays as it is).
std::u16string FillNumberAndText(std::u16string_view format,
                                 long long number,
                                 std::optional<std::u16string_view> insert);

// One entry of the save dialog's file types.
struct FilterPair {
    std::u16string_view description;
    std::u16string_view pattern;
};

inline constexpr std::size_t kFilterPairCount = 7;

// The filter list of the save dialog: per pair "description (pattern)", a terminator, the
// pattern, a terminator; then one more terminator. The terminators are part of the returned
// string (its size() counts them).
std::u16string BuildFilterList(const std::array<FilterPair, kFilterPairCount>& pairs);

}  // namespace zembrin
