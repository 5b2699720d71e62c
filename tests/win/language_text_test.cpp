// LoadText: translated and built-in string-table texts, and the limits of its cache.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "language_test_files.h"
#include "resource_ids.h"
#include "support/language_win.h"

namespace zembrin {
namespace {

using test::FreshPath;
using test::WriteUnicodeFile;

std::unique_ptr<LanguageFile> LoadedFile(const std::u16string& path, const std::u16string& text) {
    WriteUnicodeFile(path, text);
    auto language = std::make_unique<LanguageFile>(nullptr, path);
    EXPECT_TRUE(language->Load());
    return language;
}

TEST(LanguageText, TranslatedAndBuiltInTextsAreCachedApart) {
    std::u16string path = FreshPath(".ini");
    auto language = LoadedFile(path, u"[strings]\r\n4=%d networks\r\n9=\r\n");

    const char16_t* translated = language->LoadText(IDS_NETWORK_COUNT);
    const char16_t* builtIn = language->LoadText(IDS_NETWORK_COUNT + kBuiltInText);
    EXPECT_EQ(std::u16string(translated), u"%d networks");
    EXPECT_EQ(std::u16string(builtIn), u"%d 无线网络");
    EXPECT_NE(translated, builtIn);

    // An empty value counts as missing; a key that is not there gives the built-in text.
    EXPECT_EQ(std::u16string(language->LoadText(IDS_YES)), u"是");
    EXPECT_EQ(std::u16string(language->LoadText(IDS_NO)), u"否");

    // Once cached, a text stays as it was even when the file changes.
    WriteUnicodeFile(path, u"[strings]\r\n4=changed\r\n");
    EXPECT_EQ(language->LoadText(IDS_NETWORK_COUNT), translated);
    EXPECT_EQ(std::u16string(translated), u"%d networks");
}

TEST(LanguageText, WithoutALanguageFileEveryTextIsBuiltIn) {
    LanguageFile language(nullptr, FreshPath(".ini"));
    EXPECT_FALSE(language.Load());
    EXPECT_EQ(std::u16string(language.LoadText(IDS_COLUMN_FREQUENCY)), u"频道频率 (GHz)");
    EXPECT_EQ(std::u16string(language.LoadText(IDS_SELECTED_COUNT)), u",选定 %d ");
}

// Strings that do not exist give the empty text, also with the built-in flag and for
// identifiers that the system would otherwise fold onto an existing string.
TEST(LanguageText, MissingStringsGiveTheEmptyText) {
    std::u16string path = FreshPath(".ini");
    auto language = LoadedFile(path, u"[strings]\r\n4=%d networks\r\n");
    const unsigned missing[] = {
        IDS_CIPHER_BASE + 3,  // there is no string 103
        IDS_AUTH_BASE,        // nor 200
        0,
        65535,
        IDS_AUTH_BASE + kBuiltInText,          // the built-in flag on a missing string
        IDS_NETWORK_COUNT + 2 * kBuiltInText,  // would be string 4 taken modulo 0x10000
    };
    for (unsigned id : missing) {
        const char16_t* text = language->LoadText(id);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), u"") << "id " << id;
    }
}

// Fills a language file with count texts "t<id>" for the ids first, first + 1, ...
std::u16string ManyStrings(unsigned first, unsigned count, std::size_t length = 0) {
    std::u16string text = u"[strings]\r\n";
    for (unsigned id = first; id < first + count; ++id) {
        std::u16string value = u"t" + test::Decimal(id);
        if (length > 0) {
            value.resize(length, u'x');
        }
        text += test::Decimal(id) + u"=" + value + u"\r\n";
    }
    return text;
}

TEST(LanguageText, AfterTheLastEntryNewTextsAreEmptyEveryTime) {
    std::u16string path = FreshPath(".ini");
    constexpr unsigned kFirst = 20000;
    auto language = LoadedFile(path, ManyStrings(kFirst, LanguageFile::kEntryCount + 2));
    for (unsigned id = kFirst; id < kFirst + LanguageFile::kEntryCount; ++id) {
        ASSERT_EQ(std::u16string(language->LoadText(id)), u"t" + test::Decimal(id));
    }
    const unsigned next = kFirst + LanguageFile::kEntryCount;
    EXPECT_EQ(std::u16string(language->LoadText(next)), u"");
    EXPECT_EQ(std::u16string(language->LoadText(next)), u"");
    EXPECT_EQ(std::u16string(language->LoadText(IDS_YES)), u"");
    // What is cached is still served.
    EXPECT_EQ(std::u16string(language->LoadText(kFirst)), u"t20000");
}

// The pool takes a text while used + length + 2 stays below its size: seven texts of 4095
// characters use 28672 characters, which leaves room for one of 4093 but not of 4094.
struct PoolCase {
    const char* name;
    std::size_t lastLength;
    bool cached;
};

class LanguageTextPool : public ::testing::TestWithParam<PoolCase> {};

TEST_P(LanguageTextPool, TakesATextOnlyWhileItFits) {
    std::u16string path = FreshPath(".ini");
    constexpr unsigned kFirst = 30000;
    std::u16string text = ManyStrings(kFirst, 7, LanguageFile::kTextCount - 1);
    text += u"30007=" + std::u16string(GetParam().lastLength, u'y') + u"\r\n";
    auto language = LoadedFile(path, text);
    for (unsigned id = kFirst; id < kFirst + 7; ++id) {
        ASSERT_EQ(std::u16string(language->LoadText(id)).size(), LanguageFile::kTextCount - 1);
    }
    std::u16string last = language->LoadText(kFirst + 7);
    EXPECT_EQ(last.size(), GetParam().cached ? GetParam().lastLength : 0u);
    EXPECT_EQ(std::u16string(language->LoadText(IDS_YES)), GetParam().cached ? u"" : u"是");
}

INSTANTIATE_TEST_SUITE_P(Boundary,
                         LanguageTextPool,
                         ::testing::Values(PoolCase{"Fits", 4093, true},
                                           PoolCase{"DoesNotFit", 4094, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageText, TextSourceServesTheCoreWithTheSameTexts) {
    std::u16string path = FreshPath(".ini");
    auto language = LoadedFile(path, u"[strings]\r\n1001=Network name\r\n");
    LanguageTextSource source(*language);
    const TextSource& core = source;
    EXPECT_EQ(core.LoadText(IDS_COLUMN_SSID), u"Network name");
    EXPECT_EQ(core.LoadText(IDS_COLUMN_SSID + kBuiltInText), u"SSID");
    EXPECT_EQ(core.LoadText(IDS_CIPHER_BASE + 3), u"");
}

}  // namespace
}  // namespace zembrin
