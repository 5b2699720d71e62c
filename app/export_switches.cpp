/*
 * Turns the split command line into an ExportSwitches and maps format names and file extensions to
 * export formats. ReadExportSwitches finds each switch with ValueOf, in the order file, format,
 * cycles, and stops at the first usage error. The file's extension sets the format first, and
 * "/format" then overrides it. ExportSwitchErrorText gives the console sentence for the error it
 * returns.
 */
#include "app/export_switches.h"

#include <array>
#include <optional>

#include "support/command_line.h"
#include "support/text_util.h"

namespace zembrin {

namespace {

struct FormatName {
    std::u16string_view name;
    int format;
};

// ExportFormatByName walks this table in order, and the first case-insensitive match wins.
constexpr std::array<FormatName, kExportFormatCount> kFormatNames = {{
    {u"text", kExportText},
    {u"tab", kExportTabDelimited},
    {u"tabular", kExportTabular},
    {u"html", kExportHtmlHorizontal},
    {u"html-vertical", kExportHtmlVertical},
    {u"xml", kExportXml},
    {u"csv", kExportCommaDelimited},
}};

// ValueOf uses this so that a switch word never counts as a value. For example, "/export /format
// csv" gives MissingFile instead of a file named "/format".
bool IsSwitchWord(std::u16string_view word) {
    return EqualsNoCase(word, kExportSwitch) || EqualsNoCase(word, kFormatSwitch) ||
           EqualsNoCase(word, kCyclesSwitch);
}

// The word after a switch: nothing when the switch is absent; an empty optional inside when it
// is present but has no usable value.
struct SwitchValue {
    bool present = false;
    std::optional<std::u16string_view> value;
};

// FindArgument answers with a negative index when the switch is absent. A switch at the last
// position, or followed by an empty word or a switch word, is present with no value.
SwitchValue ValueOf(const StringList& words, std::u16string_view word) {
    SwitchValue result;
    const int index = FindArgument(words, word);
    if (index < 0) {
        return result;
    }
    result.present = true;
    if (index + 1 < words.SearchCount()) {
        const std::optional<std::u16string_view> next = words.Get(index + 1);
        if (next && !next->empty() && !IsSwitchWord(*next)) {
            result.value = *next;
        }
    }
    return result;
}

// Allowing at most three digits keeps the value at 999 or below, so it cannot overflow before the
// range check. For example, "007" gives 7, while "0", "+5" and "1000" give nothing.
std::optional<int> ParseCycles(std::u16string_view text) {
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
    }
    if (value < 1 || value > kMaxExportCycles) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// 0 is the not-found answer, and ReadExportSwitches turns it into UnknownFormat.
int ExportFormatByName(std::u16string_view name) {
    for (const FormatName& entry : kFormatNames) {
        if (EqualsNoCase(name, entry.name)) {
            return entry.format;
        }
    }
    return 0;
}

// Only the file-name part is searched, so a dot in a folder name such as "C:\a.b\out" is not an
// extension. rfind takes the last dot: "rows.tar.csv" gives ".csv", which is csv, and "out." gives
// ".", which is text.
int ExportFormatByExtension(std::u16string_view path) {
    const std::u16string_view name = GetFileNamePart(path);
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        return kExportText;
    }
    const std::u16string_view extension = name.substr(dot);
    if (EqualsNoCase(extension, u".csv")) {
        return kExportCommaDelimited;
    }
    if (EqualsNoCase(extension, u".xml")) {
        return kExportXml;
    }
    if (EqualsNoCase(extension, u".htm") || EqualsNoCase(extension, u".html")) {
        return kExportHtmlHorizontal;
    }
    return kExportText;
}

// Each error returns at once, so later switches are not checked. badValue is set only for
// UnknownFormat and BadCycles, where there is a word to quote.
ExportSwitches ReadExportSwitches(const StringList& words) {
    ExportSwitches switches;
    const SwitchValue file = ValueOf(words, kExportSwitch);
    if (!file.present) {
        return switches;
    }
    switches.requested = true;
    if (!file.value) {
        switches.error = ExportSwitchError::MissingFile;
        return switches;
    }
    switches.path = std::u16string(*file.value);
    switches.format = ExportFormatByExtension(switches.path);

    const SwitchValue format = ValueOf(words, kFormatSwitch);
    if (format.present) {
        if (!format.value) {
            switches.error = ExportSwitchError::MissingFormat;
            return switches;
        }
        const int chosen = ExportFormatByName(*format.value);
        if (chosen == 0) {
            switches.error = ExportSwitchError::UnknownFormat;
            switches.badValue = std::u16string(*format.value);
            return switches;
        }
        switches.format = chosen;
    }

    const SwitchValue cycles = ValueOf(words, kCyclesSwitch);
    if (cycles.present) {
        if (!cycles.value) {
            switches.error = ExportSwitchError::MissingCycles;
            return switches;
        }
        const std::optional<int> count = ParseCycles(*cycles.value);
        if (!count) {
            switches.error = ExportSwitchError::BadCycles;
            switches.badValue = std::u16string(*cycles.value);
            return switches;
        }
        switches.cycles = *count;
    }
    return switches;
}

std::u16string_view ExportSwitchErrorText(ExportSwitchError error) {
    switch (error) {
        case ExportSwitchError::None:
            return u"";
        case ExportSwitchError::MissingFile:
            return u"/export needs the name of the file to write";
        case ExportSwitchError::MissingFormat:
            return u"/format needs a format: text, tab, tabular, html, html-vertical, xml or csv";
        case ExportSwitchError::UnknownFormat:
            return u"unknown format (use text, tab, tabular, html, html-vertical, xml or csv)";
        case ExportSwitchError::MissingCycles:
            return u"/cycles needs a number from 1 to 100";
        case ExportSwitchError::BadCycles:
            return u"/cycles takes a whole number from 1 to 100";
    }
    // Reached only by a value outside the named enumerators.
    return u"";
}

}  // namespace zembrin
