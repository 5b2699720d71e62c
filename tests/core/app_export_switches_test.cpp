/*
 * Checks ReadExportSwitches over command lines split by SplitCommandLine: whether an export was
 * asked for, the file path, the format number, the cycle count and the usage error. The format
 * numbers follow the usage order: text 1, tab 2, tabular 3, html 4, html-vertical 5, xml 6, csv 7.
 * The error text is also checked to be empty exactly when there is no error.
 */
#include "app/export_switches.h"

#include <gtest/gtest.h>

#include <string>

#include "support/command_line.h"

namespace zembrin {
namespace {

// One row: a command line and the expected requested flag, error, path, format and cycles. Format
// and cycles are compared only when no error is expected.
struct SwitchCase {
    std::u16string_view line;
    bool requested;
    ExportSwitchError error;
    std::u16string path;
    int format;
    int cycles;
};

TEST(ExportSwitchesTest, ValuesDefaultsAndUsageErrors) {
    using E = ExportSwitchError;
    // Defaults are format 1 and cycles 2. The extension counts only at the end of the name, so
    // "dir.csv\plain" stays text. A following switch is never taken as a value ("/format /cycles
    // 3"). An empty quoted name is missing even with a word after it. Cycles read as decimal, so
    // "007" is 7, while "-3", "2x" and anything outside 1 to 100 are refused.
    const SwitchCase cases[] = {
        // Not an export: the other two switches mean nothing on their own.
        {u"", false, E::None, u"", 1, 2},
        {u"/nosaveload /format csv /cycles 0", false, E::None, u"", 1, 2},
        // The extension chooses without /format, in any case; default cycles 2.
        {u"/export out.csv", true, E::None, u"out.csv", 7, 2},
        {u"/EXPORT C:\\logs\\Net.XML", true, E::None, u"C:\\logs\\Net.XML", 6, 2},
        {u"/export a.htm", true, E::None, u"a.htm", 4, 2},
        {u"/export a.HTML", true, E::None, u"a.HTML", 4, 2},
        {u"/export a.txt", true, E::None, u"a.txt", 1, 2},
        {u"/export noextension", true, E::None, u"noextension", 1, 2},
        {u"/export dir.csv\\plain", true, E::None, u"dir.csv\\plain", 1, 2},
        {u"/export \"with space.csv\"", true, E::None, u"with space.csv", 7, 2},
        // /format wins over the extension; every name; order of switches does not matter.
        {u"/format text /export a.csv", true, E::None, u"a.csv", 1, 2},
        {u"/export a.csv /format TAB", true, E::None, u"a.csv", 2, 2},
        {u"/export a /format tabular", true, E::None, u"a", 3, 2},
        {u"/export a /format Html", true, E::None, u"a", 4, 2},
        {u"/export a /format html-vertical", true, E::None, u"a", 5, 2},
        {u"/export a /format xml", true, E::None, u"a", 6, 2},
        {u"/export a.txt /format csv", true, E::None, u"a.txt", 7, 2},
        {u"/export a /cycles 1", true, E::None, u"a", 1, 1},
        {u"/cycles 100 /nosaveload /export a", true, E::None, u"a", 1, 100},
        {u"/cycles 007 /export a", true, E::None, u"a", 1, 7},
        // Usage errors.
        {u"/export", true, E::MissingFile, u"", 1, 2},
        {u"/export /format csv", true, E::MissingFile, u"", 1, 2},
        {u"/export \"\"  x", true, E::MissingFile, u"", 1, 2},
        {u"/export a /format", true, E::MissingFormat, u"a", 1, 2},
        {u"/export a /format /cycles 3", true, E::MissingFormat, u"a", 1, 2},
        {u"/export a /format json", true, E::UnknownFormat, u"a", 1, 2},
        {u"/export a /format htmlvertical", true, E::UnknownFormat, u"a", 1, 2},
        {u"/export a /cycles", true, E::MissingCycles, u"a", 1, 2},
        {u"/export a /cycles 0", true, E::BadCycles, u"a", 1, 2},
        {u"/export a /cycles 101", true, E::BadCycles, u"a", 1, 2},
        {u"/export a /cycles 1000", true, E::BadCycles, u"a", 1, 2},
        {u"/export a /cycles -3", true, E::BadCycles, u"a", 1, 2},
        {u"/export a /cycles 2x", true, E::BadCycles, u"a", 1, 2},
    };
    // A new word list for each row keeps words from an earlier line out of the next parse.
    for (const SwitchCase& c : cases) {
        StringList words;
        SplitCommandLine(words, c.line);
        const ExportSwitches switches = ReadExportSwitches(words);
        // A plain copy for failure messages only; every line here is ASCII, so cutting each
        // char16_t to char keeps it readable.
        const std::string line(c.line.begin(), c.line.end());
        EXPECT_EQ(switches.requested, c.requested) << line;
        EXPECT_EQ(switches.error, c.error) << line;
        EXPECT_EQ(switches.path, c.path) << line;
        // After an error, the format and cycles values are left unchecked.
        if (c.error == E::None) {
            EXPECT_EQ(switches.format, c.format) << line;
            EXPECT_EQ(switches.cycles, c.cycles) << line;
        }
        EXPECT_EQ(ExportSwitchErrorText(switches.error).empty(), c.error == E::None) << line;
    }
}

// badValue carries the word that was refused, for the format and for the cycle count alike.
TEST(ExportSwitchesTest, ErrorsNameTheValueThatWasRefused) {
    StringList words;
    SplitCommandLine(words, u"/export a /format yaml");
    EXPECT_EQ(ReadExportSwitches(words).badValue, u"yaml");
    // The list is split into again; the expectation holds only if this parse's refused value is
    // the cycles word, not "yaml".
    SplitCommandLine(words, u"/export a /cycles many");
    EXPECT_EQ(ReadExportSwitches(words).badValue, u"many");
}

}  // namespace
}  // namespace zembrin
