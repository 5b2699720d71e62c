/*
 * Tests locale-bound number and date formatting, the UTC to local time conversion, ANSI code page
 * conversions and the system clock. Fixed-locale cases pin exact text for German and US English.
 * User-locale cases build their expectations from the separators the running system reports, so
 * they hold under any user settings. TimeOf turns calendar fields into the 64-bit FileTime the
 * functions take.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "support/locale_win.h"
#include "support/platform_win.h"
#include "support/text_win.h"

#include <string>
#include <vector>

namespace zembrin {
namespace {

// Fixed locales, so these cases do not depend on the user's settings.
constexpr LCID kGerman = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
constexpr LCID kEnglishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

// The fields are read as UTC with zero milliseconds; the FILETIME halves are joined as high << 32
// | low into one count of 100 ns ticks.
FileTime TimeOf(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME fields{};
    fields.wYear = year;
    fields.wMonth = month;
    fields.wDay = day;
    fields.wHour = hour;
    fields.wMinute = minute;
    fields.wSecond = second;
    FILETIME time{};
    EXPECT_TRUE(SystemTimeToFileTime(&fields, &time));
    return (static_cast<FileTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Reads a user-locale string into 16 wide characters, terminator included; if the call fails the
// buffer stays zeroed and empty text comes back.
std::u16string LocaleText(LCTYPE type) {
    wchar_t text[16] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 16);
    return ToText(text);
}

// Output always has three decimals: "5180" is padded to "5.180,000" and "1234567.8912" is cut to
// "1.234.567,891"; text that is not a number comes back unchanged, empty text included.
TEST(FormatNumberText, FixedLocalesWithThreeDecimals) {
    struct Case {
        LCID locale;
        std::u16string plain;
        std::u16string text;
    };
    const Case cases[] = {
        {kGerman, u"2437.000", u"2.437,000"},
        {kGerman, u"5180", u"5.180,000"},
        {kGerman, u"0.5", u"0,500"},
        {kGerman, u"-1234.5", u"-1.234,500"},
        {kGerman, u"1234567.8912", u"1.234.567,891"},
        {kEnglishUs, u"2437.000", u"2,437.000"},
        {kEnglishUs, u"0.5", u"0.500"},
        {kEnglishUs, u"-1234.5", u"-1,234.500"},
        // Not a number: handed back as it came.
        {kEnglishUs, u"2.4.3", u"2.4.3"},
        {kEnglishUs, u"", u""},
    };
    for (const Case& c : cases) {
        // Narrows each unit to a char, which serves only for the ASCII inputs here.
        SCOPED_TRACE(std::string(c.plain.begin(), c.plain.end()));
        EXPECT_EQ(FormatNumberText(c.plain, c.locale), c.text);
    }
}

TEST(FormatNumberText, UserLocaleSeparatorsAndThreeDecimals) {
    const std::u16string decimal = LocaleText(LOCALE_SDECIMAL);
    const std::u16string thousand = LocaleText(LOCALE_STHOUSAND);
    const std::u16string grouping = LocaleText(LOCALE_SGROUPING);
    ASSERT_FALSE(grouping.empty());
    // The expected text below assumes groups of three digits, shown by a grouping string that
    // starts with 3.
    if (grouping[0] != u'3') {
        GTEST_SKIP() << "the user locale does not group by three";
    }
    // With no locale given, FormatNumberText uses the user's separators.
    EXPECT_EQ(FormatNumberText(u"2437.5"), u"2" + thousand + u"437" + decimal + u"500");
    const SystemLocaleFormat locale;
    EXPECT_EQ(locale.FormatNumber(u"5180"), u"5" + thousand + u"180" + decimal + u"000");
}

TEST(FormatDateTimeText, FixedLocales) {
    struct Case {
        const char* name;
        LCID locale;
        FileTime time;
        std::u16string text;
    };
    // Zero, any time in 1985 or before, and a value too large to convert all give empty text; from
    // 1986 on the locale's date and time appear, separated by a space.
    const Case cases[] = {
        {"zero", kGerman, 0, u""},
        {"start of 1985", kGerman, TimeOf(1985, 1, 1, 0, 0, 0), u""},
        {"end of 1985", kGerman, TimeOf(1985, 12, 31, 23, 59, 59), u""},
        {"start of 1986", kEnglishUs, TimeOf(1986, 1, 1, 0, 0, 0), u"1/1/1986 12:00:00 AM"},
        {"2024 German", kGerman, TimeOf(2024, 11, 23, 14, 7, 9), u"23.11.2024 14:07:09"},
        {"2024 English", kEnglishUs, TimeOf(2024, 3, 5, 14, 7, 9), u"3/5/2024 2:07:09 PM"},
        {"beyond the calendar", kGerman, 0xFFFFFFFFFFFFFFFFull, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDateTimeText(c.time, c.locale), c.text);
    }
}

TEST(FormatDateTimeText, UserLocaleHasTheDatePieces) {
    // Only pieces every locale must show are checked: the year, the day, the minutes and a space.
    const std::u16string text = FormatDateTimeText(TimeOf(2024, 11, 23, 17, 45, 31));
    EXPECT_NE(text.find(u"2024"), std::u16string::npos) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(u"23"), std::u16string::npos);
    EXPECT_NE(text.find(u"45"), std::u16string::npos);
    EXPECT_NE(text.find(u' '), std::u16string::npos);
    const SystemLocaleFormat locale;
    // SystemLocaleFormat gives empty text for 1985 and zero as well.
    EXPECT_EQ(locale.FormatDateTime(TimeOf(1985, 6, 1, 12, 0, 0)), u"");
    EXPECT_EQ(locale.FormatDateTime(0), u"");
}

TEST(SystemLocaleFormat, LocalTimeConvertsBackToTheSameUtc) {
    const SystemLocaleFormat locale;
    const FileTime utc = TimeOf(2024, 7, 1, 12, 0, 0);
    // UtcToLocal must be undone exactly by LocalFileTimeToFileTime for this time.
    const FileTime local = locale.UtcToLocal(utc);
    // FILETIME takes the low half first, then the high half.
    FILETIME in{static_cast<DWORD>(local), static_cast<DWORD>(local >> 32)};
    FILETIME back{};
    ASSERT_TRUE(LocalFileTimeToFileTime(&in, &back));
    EXPECT_EQ((static_cast<FileTime>(back.dwHighDateTime) << 32) | back.dwLowDateTime, utc);
}

// The expectation for non-ASCII bytes comes from MultiByteToWideChar with the ANSI code page
// itself, so the test holds on any code page.
TEST(SystemCodePage, BytesConvertWithTheAnsiCodePage) {
    const SystemCodePage codePage;
    EXPECT_EQ(codePage.AnsiToText(""), u"");
    EXPECT_EQ(codePage.AnsiToText("Cafe 5G"), u"Cafe 5G");
    // SSIDs may hold zero bytes: they are characters like any other.
    EXPECT_EQ(codePage.AnsiToText(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
    const std::string bytes = "\xE9\xC4";
    wchar_t expected[2] = {};
    // Two bytes give one or two units depending on the code page; count says which.
    const int count = MultiByteToWideChar(GetACP(), 0, bytes.data(), 2, expected, 2);
    ASSERT_GT(count, 0);
    EXPECT_EQ(codePage.AnsiToText(bytes), ToText(expected, static_cast<std::size_t>(count)));
}

TEST(SystemCodePage, TextConvertsToTheAnsiCodePageAndIsCutAtWholeCharacters) {
    const SystemCodePage codePage;
    // TextToAnsi replaces the whole output string, as the empty input shows by clearing "old".
    std::string bytes = "old";
    codePage.TextToAnsi(u"", 100, bytes);
    EXPECT_EQ(bytes, "");
    codePage.TextToAnsi(u"Cafe, 5G\r\n", 100, bytes);
    EXPECT_EQ(bytes, "Cafe, 5G\r\n");
    // With a limit of 4, four ASCII characters fit and the rest are dropped.
    codePage.TextToAnsi(u"abcdef", 4, bytes);
    EXPECT_EQ(bytes, "abcd");

    // Whatever the code page, a cut result is the conversion of the longest run of whole
    // characters that fits: never half of a double-byte character or of a surrogate pair.
    const std::u16string text = u"a\u00E9频道\U0001F600z";
    std::string whole;
    // 8191 is far more than the text needs, so nothing is cut.
    codePage.TextToAnsi(text, 8191, whole);
    ASSERT_FALSE(whole.empty());
    std::vector<std::string> prefixes;  // conversions of the whole-character prefixes
    for (std::size_t count : {0, 1, 2, 3, 4, 6, 7}) {
        std::string prefix;
        codePage.TextToAnsi(std::u16string_view(text).substr(0, count), 8191, prefix);
        prefixes.push_back(prefix);
    }
    // For each limit the expected result is the last prefix whose bytes fit; prefixes grow with
    // their count, so that is the longest one: at limit 1, the one-byte "a".
    for (std::size_t limit = 1; limit <= whole.size(); ++limit) {
        SCOPED_TRACE(limit);
        codePage.TextToAnsi(text, limit, bytes);
        std::string expected;
        for (const std::string& prefix : prefixes) {
            if (prefix.size() <= limit) {
                expected = prefix;
            }
        }
        EXPECT_EQ(bytes, expected);
    }
}

// NowUtc must be at or after a system time read just before it, and within 60 seconds of
// 10,000,000 ticks each.
TEST(SystemClock, NowIsTheSystemTime) {
    const SystemClock clock;
    FILETIME before{};
    GetSystemTimeAsFileTime(&before);
    const FileTime now = clock.NowUtc();
    const FileTime earlier =
        (static_cast<FileTime>(before.dwHighDateTime) << 32) | before.dwLowDateTime;
    EXPECT_GE(now, earlier);
    EXPECT_LT(now - earlier, 10'000'000ull * 60);  // within a minute
}

}  // namespace
}  // namespace zembrin
