#include "support/text_util.h"

#include <optional>

#include <algorithm>
#include <charconv>
#include <string>

namespace zembrin {

namespace {

char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameNoCase(char16_t a, char16_t b) {
    return FoldAscii(a) == FoldAscii(b);
}

std::ptrdiff_t PositionOf(std::u16string_view text, std::u16string_view::const_iterator found) {
    return found == text.end() ? -1 : found - text.begin();
}

}  // namespace

std::ptrdiff_t FindSubstring(std::u16string_view text, std::u16string_view pattern) {
    if (pattern.empty()) {
        return 0;
    }
    const std::size_t found = text.find(pattern);
    return found == std::u16string_view::npos ? -1 : static_cast<std::ptrdiff_t>(found);
}

std::ptrdiff_t FindSubstringNoCase(std::u16string_view text, std::u16string_view pattern) {
    if (pattern.empty()) {
        return 0;
    }
    return PositionOf(
        text, std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), SameNoCase));
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameNoCase);
}

void ReplaceChar(std::u16string& text, char16_t character) {
    std::replace(text.begin(), text.end(), character, u'_');
}

std::u16string_view GetFileNamePart(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

void AppendBackslash(std::u16string& path) {
    if (!path.empty() && path.back() != u'\\') {
        path.push_back(u'\\');
    }
}

std::u16string MakeReportPath(std::u16string_view folder) {
    std::u16string path(folder);
    AppendBackslash(path);
    path += u"report.html";
    return path;
}

bool IsNetworkMessageCode(std::uint32_t code) {
    return code >= 2100 && code <= 2999;
}

std::u16string FormatErrorMessage(std::int32_t code, std::u16string_view errorText) {
    std::u16string message = u"Error ";
    AppendDecimal(message, code);
    message += u": ";
    message += errorText.substr(
        0, kMaxErrorMessageLength - std::min(message.size(), kMaxErrorMessageLength));
    return message;
}

void AppendDecimal(std::u16string& out, long long number) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, result.ptr);
}

std::u16string DecimalText(long long number) {
    std::u16string text;
    AppendDecimal(text, number);
    return text;
}

std::u16string FillNumberAndText(std::u16string_view format,
                                 long long number,
                                 std::optional<std::u16string_view> insert) {
    std::u16string text;
    bool numberFilled = false;
    bool textFilled = !insert.has_value();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c == u'%' && i + 1 < format.size()) {
            const char16_t next = format[i + 1];
            if (next == u'%') {
                text.push_back(u'%');
                ++i;
                continue;
            }
            if (!numberFilled && (next == u'd' || next == u'u' || next == u'i')) {
                AppendDecimal(text, number);
                numberFilled = true;
                ++i;
                continue;
            }
            if (!textFilled && next == u's') {
                text += *insert;
                textFilled = true;
                ++i;
                continue;
            }
        }
        text.push_back(c);
    }
    return text;
}

std::u16string FillNumber(std::u16string_view format, long long number) {
    return FillNumberAndText(format, number, std::nullopt);
}

std::u16string BuildFilterList(const std::array<FilterPair, kFilterPairCount>& pairs) {
    std::u16string list;
    for (const FilterPair& pair : pairs) {
        list += pair.description;
        list += u" (";
        list += pair.pattern;
        list += u')';
        list += u'\0';
        list += pair.pattern;
        list += u'\0';
    }
    list += u'\0';
    return list;
}

}  // namespace zembrin
