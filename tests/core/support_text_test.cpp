#include "support/color.h"
#include "support/text_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zembrin {
namespace {

struct SearchCase {
    std::u16string_view text;
    std::u16string_view pattern;
    std::ptrdiff_t exact;
    std::ptrdiff_t noCase;
};

TEST(FindSubstringTest, ExactAndAsciiCaseFolded) {
    const SearchCase cases[] = {
        {u"", u"", 0, 0},
        {u"abc", u"", 0, 0},
        {u"", u"a", -1, -1},
        {u"abc", u"abcd", -1, -1},  // pattern longer than the text
        {u"Network", u"work", 3, 3},
        {u"Network", u"WORK", -1, 3},
        {u"aaab", u"aab", 1, 1},  // a partial match must restart one place on
        {u"abcABC", u"ABC", 3, 0},
        {u"x@y", u"`", -1, -1},  // '@' and '`' are not letters: no folding across 0x20
        {u"[z]", u"{Z}", -1, -1},
        {u"\u00c4rger", u"\u00e4", -1, -1},  // only A-Z and a-z fold
        {u"\u00c4rger", u"\u00c4R", -1, 0},
        {u"tail ends", u"ENDS", -1, 5},
        {std::u16string_view(u"a\0b", 3), u"b", 2, 2},  // not a terminator here
    };
    for (const SearchCase& c : cases) {
        EXPECT_EQ(FindSubstring(c.text, c.pattern), c.exact);
        EXPECT_EQ(FindSubstringNoCase(c.text, c.pattern), c.noCase);
    }
}

TEST(EqualsNoCaseTest, WholeTextsOnly) {
    EXPECT_TRUE(EqualsNoCase(u"/SaveLangFile", u"/savelangfile"));
    EXPECT_FALSE(EqualsNoCase(u"/savelangfil", u"/savelangfile"));
    EXPECT_FALSE(EqualsNoCase(u"/savelangfile ", u"/savelangfile"));
    EXPECT_FALSE(EqualsNoCase(u"\u017f", u"s"));  // long s is no ASCII letter
    EXPECT_TRUE(EqualsNoCase(u"", u""));
}

TEST(PathTest, FileNamePart) {
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"C:\\Windows\\system32\\kernel32.dll", u"kernel32.dll"},
        {u"Z:/tmp/a/b.exe", u"b.exe"},
        {u"C:\\mixed/forward\\last", u"last"},
        {u"C:\\folder\\", u""},
        {u"plain.exe", u"plain.exe"},
        {u"", u""},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(GetFileNamePart(path), name);
    }
}

TEST(PathTest, BackslashAndReportPath) {
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"C:\\Tools", u"C:\\Tools\\report.html"},
        {u"C:\\", u"C:\\report.html"},
        {u"C:/Tools/", u"C:/Tools/\\report.html"},  // only a backslash counts
        {u"", u"report.html"},
    };
    for (const auto& [folder, report] : cases) {
        EXPECT_EQ(MakeReportPath(folder), report);
    }
    std::u16string empty;
    AppendBackslash(empty);
    EXPECT_EQ(empty, u"");
}

TEST(ReplaceCharTest, EveryOccurrence) {
    std::u16string text = u"signal (dBm) / rate";
    ReplaceChar(text, u' ');
    EXPECT_EQ(text, u"signal_(dBm)_/_rate");
    ReplaceChar(text, u'(');
    ReplaceChar(text, u'#');
    EXPECT_EQ(text, u"signal__dBm)_/_rate");
}

TEST(ErrorTextTest, NetworkMessageRange) {
    const std::pair<std::uint32_t, bool> cases[] = {
        {2000, false}, {2099, false}, {2100, true}, {2102, true},
        {2999, true},  {3000, false}, {0, false},   {0xFFFFFFFF, false},
    };
    for (const auto& [code, network] : cases) {
        EXPECT_EQ(IsNetworkMessageCode(code), network) << code;
    }
}

TEST(ErrorTextTest, MessageShowsTheSignedCodeAndIsCut) {
    EXPECT_EQ(FormatErrorMessage(5, u"Access is denied.\r\n"), u"Error 5: Access is denied.\r\n");
    EXPECT_EQ(FormatErrorMessage(static_cast<std::int32_t>(0x80070005u), kUnknownErrorText),
              u"Error -2147024891: Unknown Error");

    const std::u16string longText(2000, u'w');
    const std::u16string message = FormatErrorMessage(1234, longText);
    ASSERT_EQ(message.size(), kMaxErrorMessageLength);
    EXPECT_EQ(message.substr(0, 12), u"Error 1234: ");
    EXPECT_EQ(message.back(), u'w');
    EXPECT_EQ(FormatErrorMessage(1234, std::u16string(1011, u'w')).size(), 1023u);
    EXPECT_EQ(FormatErrorMessage(1234, std::u16string(1010, u'w')).size(), 1022u);
}

TEST(FillNumberTest, OnlyTheFirstNumberFieldIsFilled) {
    struct Case {
        std::u16string_view format;
        long long number;
        std::u16string_view text;
    };
    const Case cases[] = {
        {u"%d 无线网络", 12, u"12 无线网络"},
        {u",选定 %d ", 3, u",选定 3 "},
        {u"%d Mbps", 0, u"0 Mbps"},
        {u"%u%%", 80, u"80%"},
        {u"%i", -56, u"-56"},
        {u"%d and %d", 1, u"1 and %d"},  // a second field gets no argument
        {u"%s %x %d", 7, u"%s %x 7"},    // other fields stay as written
        {u"no field", 5, u"no field"},
        {u"trailing %", 5, u"trailing %"},
        {u"", 5, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillNumber(c.format, c.number), c.text) << "number " << c.number;
    }
}

TEST(FilterListTest, PairsSeparatedByTerminatorsAndEndedTwice) {
    const std::array<FilterPair, kFilterPairCount> pairs = {{
        {u"Text File", u"*.txt"},
        {u"Tab Delimited", u"*.txt"},
        {u"Tabular", u"*.txt"},
        {u"HTML", u"*.htm;*.html"},
        {u"HTML Vertical", u"*.htm;*.html"},
        {u"XML", u"*.xml"},
        {u"", u"*.csv"},
    }};
    const std::u16string list = BuildFilterList(pairs);
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = list.find(u'\0', start)) != std::u16string::npos;
         start = end + 1) {
        parts.emplace_back(list.substr(start, end - start));
    }
    EXPECT_EQ(start, list.size());  // the list ends with a terminator
    const std::vector<std::u16string> expected = {
        u"Text File (*.txt)",
        u"*.txt",
        u"Tab Delimited (*.txt)",
        u"*.txt",
        u"Tabular (*.txt)",
        u"*.txt",
        u"HTML (*.htm;*.html)",
        u"*.htm;*.html",
        u"HTML Vertical (*.htm;*.html)",
        u"*.htm;*.html",
        u"XML (*.xml)",
        u"*.xml",
        u" (*.csv)",
        u"*.csv",
        u"",  // the closing extra terminator
    };
    EXPECT_EQ(parts, expected);
}

struct ColorCase {
    std::vector<std::uint32_t> palette;
    int position;
    int range;
    std::uint32_t expected;
};

TEST(InterpolateColorTest, Table) {
    const std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;
    const ColorCase cases[] = {
        {{kWhite}, 3, 7, kWhite},            // one colour
        {{0x000000, kRed}, 1, 2, 0x00007F},  // 127.5 truncated
        {{0x000000, kRed}, 0, 2, 0x000000},
        {{0x000000, kRed}, 2, 2, kRed},           // the end of the palette
        {{kRed, kGreen, kBlue}, 1, 2, kGreen},    // exactly on a middle colour
        {{kRed, kGreen, kBlue}, 1, 4, 0x007F7F},  // halfway red to green
        {{kRed, kGreen, kBlue}, 3, 4, 0x7F7F00},  // halfway green to blue
        {{kBlue, kRed}, 1, 3, 0xAA0055},          // both directions per component
        {{0x102030, 0x102030}, 5, 9, 0x102030},
        {{kRed, kGreen, kBlue, kWhite}, 1, 3, kGreen},  // thirds land exactly on colours
        {{kRed, kGreen, kBlue, kWhite}, 2, 3, kBlue},
        {{kRed, kGreen, kBlue}, 2147483647, 2147483647, kBlue},
        {{kRed, kGreen, kBlue}, 1073741823, 2147483647, 0x00FE00},
        {{0x000000, kRed}, 5, 2, kRed},       // past the end: held at the end
        {{0x000000, kRed}, -1, 2, 0x000000},  // before the start
        {{kRed, kGreen}, 0, 0, kRed},         // a single column: no division by zero
        {{}, 0, 1, 0x000000},                 // no palette
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(InterpolateColor(c.palette, c.position, c.range), c.expected)
            << "position " << c.position << " of " << c.range << " across " << c.palette.size();
    }
}

}  // namespace
}  // namespace zembrin
