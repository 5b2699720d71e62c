// Writing the language file template ("/savelangfile") from the program's own resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "language_test_files.h"
#include "tests/common/program_menus_win.h"
#include "support/language_win.h"
#include "support/language_writer_win.h"

namespace zembrin {
namespace {

using test::Decimal;
using test::FreshPath;
using test::ProfileSection;
using test::ProfileString;
using test::ReadFileBytes;
using test::ReadProfileFile;

using Keys = std::vector<std::pair<std::u16string, std::u16string>>;

// Every string of the program, ascending.
std::vector<unsigned> StringIds() {
    std::vector<unsigned> ids;
    for (unsigned id = 4; id <= 17; ++id) {
        ids.push_back(id);
    }
    for (unsigned id : {100u, 101u, 102u, 104u, 105u, 106u}) {
        ids.push_back(id);
    }
    for (unsigned first : {201u, 501u}) {
        for (unsigned id = first; id < first + 7; ++id) {
            ids.push_back(id);
        }
    }
    for (unsigned id = 601; id <= 606; ++id) {
        ids.push_back(id);
    }
    for (unsigned id = 1001; id <= 1017; ++id) {
        ids.push_back(id);
    }
    return ids;
}

std::u16string BuiltInString(unsigned id) {
    wchar_t buffer[4096] = {};
    int length = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 4096);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), length > 0 ? length : 0);
}

// The file "/savelangfile" writes from the built-in resources, section by section, with the
// values as they stand in the file: each menu's items but separators, without their
// accelerators' texts; each dialog's caption and control texts but the crash dialog's (which
// is not translated); then the strings.
std::vector<ProfileSection> ExpectedTemplate() {
    std::vector<ProfileSection> sections = {
        {u"general", {{u"TranslatorName", u""}, {u"TranslatorURL", u""}, {u"Version", u""}}}};
    for (const test::ProgramMenu& menu : test::kProgramMenus) {
        ProfileSection section{u"menu_" + Decimal(menu.id), {}};
        for (const test::MenuItemText& item : menu.items) {
            if (item.kind != test::MenuItemKind::kSeparator) {
                const std::u16string_view text(item.text);
                section.keys.emplace_back(Decimal(item.id),
                                          std::u16string(text.substr(0, text.find(u'\t'))));
            }
        }
        sections.push_back(section);
    }
    for (const test::ProgramDialog& dialog : test::kProgramDialogs) {
        if (dialog.id == IDD_CRASH) {
            continue;
        }
        ProfileSection section{u"dialog_" + Decimal(dialog.id), {}};
        if (dialog.caption[0] != u'\0') {
            section.keys.emplace_back(u"caption", dialog.caption);
        }
        for (const test::DialogText& text : dialog.texts) {
            std::u16string value = text.text;
            // Quotes that belong to a text are kept by one more pair around it.
            if (value.front() == u'"' || value.back() == u'"') {
                value = u"\"" + value + u"\"";
            }
            section.keys.emplace_back(Decimal(text.control), value);
        }
        sections.push_back(section);
    }
    ProfileSection strings{u"strings", {}};
    for (unsigned id : StringIds()) {
        std::u16string text = BuiltInString(id);
        // A text that begins or ends in a blank is kept by quotes.
        if (!text.empty() && (text.front() == u' ' || text.back() == u' ')) {
            text = u"\"" + text + u"\"";
        }
        strings.keys.emplace_back(Decimal(id), text);
    }
    sections.push_back(strings);
    return sections;
}

void ExpectSameFile(const std::vector<ProfileSection>& actual,
                    const std::vector<ProfileSection>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "section " << i);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].keys, expected[i].keys);
    }
}

TEST(LanguageSave, WritesEveryTextOfTheResourcesInTheirOrderWithChineseIntact) {
    std::u16string path = FreshPath(".ini");
    EXPECT_TRUE(SaveLanguageTemplate(nullptr, path));

    const std::string bytes = ReadFileBytes(path).value_or("");
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    ExpectSameFile(ReadProfileFile(path), ExpectedTemplate());
}

TEST(LanguageSave, EveryWrittenStringReadsBackAsTheBuiltInText) {
    std::u16string path = FreshPath(".ini");
    ASSERT_TRUE(SaveLanguageTemplate(nullptr, path));
    for (unsigned id : StringIds()) {
        EXPECT_EQ(ProfileString(path, u"strings", Decimal(id).c_str()), BuiltInString(id))
            << "string " << id;
    }
    EXPECT_EQ(ProfileString(path, u"strings", u"5"), u",选定 %d ");
    EXPECT_EQ(ProfileString(path, u"dialog_1096", u"1000"),
              u"\"检查你要使其可见的栏目,用上移和下移按钮重新排序.\"");
}

TEST(LanguageSave, RunningTwiceGivesTheSameFile) {
    std::u16string path = FreshPath(".ini");
    ASSERT_TRUE(SaveLanguageTemplate(nullptr, path));
    const std::optional<std::string> first = ReadFileBytes(path);
    ASSERT_TRUE(SaveLanguageTemplate(nullptr, path));
    EXPECT_EQ(ReadFileBytes(path), first);
}

TEST(LanguageSave, LeavesTheCrashDialogOut) {
    std::u16string path = FreshPath(".ini");
    ASSERT_TRUE(SaveLanguageTemplate(nullptr, path));
    for (const ProfileSection& section : ReadProfileFile(path)) {
        EXPECT_NE(section.name, u"dialog_107");
    }
}

// A translated file keeps every translation; keys that are missing or empty get the built-in
// text. Files of an older editor without a byte-order mark (ANSI) or in UTF-8 with its mark
// become UTF-16 with the same text, so that the Chinese texts written into them survive.
enum class Encoding { Utf16, Ansi, Utf8 };

struct TranslatedFileCase {
    const char* name;
    Encoding encoding;
};

class LanguageSaveTranslated : public ::testing::TestWithParam<TranslatedFileCase> {};

TEST_P(LanguageSaveTranslated, KeepsTranslationsAndFillsOnlyMissingOrEmptyKeys) {
    std::u16string path = FreshPath(".ini");
    const char* translation =
        "[general]\r\nrtl=1\r\nTranslatorName=Somebody\r\n"
        "[menu_102]\r\n40001=Save selected\r\n40015=\r\n70004=Options\r\n"
        "[strings]\r\n4=%d networks\r\n5=\r\n1001=Network name\r\n"
        "[dialog_1096]\r\n1003=Up\r\ncaption=\r\n";
    switch (GetParam().encoding) {
        case Encoding::Utf16:
            test::WriteUnicodeFile(path, test::ToText(translation));
            break;
        case Encoding::Ansi:
            test::WriteAnsiFile(path, translation);
            break;
        case Encoding::Utf8:
            test::WriteAnsiFile(path, std::string("\xEF\xBB\xBF") + translation);
            break;
    }

    ASSERT_TRUE(SaveLanguageTemplate(nullptr, path));

    const std::string bytes = ReadFileBytes(path).value_or("");
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

    struct Expected {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    const Expected kept[] = {
        {u"general", u"rtl", u"1"},
        {u"general", u"TranslatorName", u"Somebody"},
        {u"menu_102", u"40001", u"Save selected"},
        {u"menu_102", u"70004", u"Options"},
        {u"strings", u"4", u"%d networks"},
        {u"strings", u"1001", u"Network name"},
        {u"dialog_1096", u"1003", u"Up"},
        // Empty keys and missing ones get the built-in text.
        {u"menu_102", u"40015", u"取消全选"},
        {u"strings", u"5", u",选定 %d "},
        {u"dialog_1096", u"caption", u"列设置"},
        {u"menu_102", u"70001", u"文件(&F)"},
        {u"strings", u"603", u"红外基带"},
        {u"dialog_105", u"caption", u"属性"},
    };
    for (const Expected& e : kept) {
        EXPECT_EQ(ProfileString(path, e.section, e.key), e.value)
            << test::Narrow(e.section) << "/" << test::Narrow(e.key);
    }

    // Every key of the template is there, and nothing was written twice.
    std::vector<ProfileSection> file = ReadProfileFile(path);
    for (const ProfileSection& expected : ExpectedTemplate()) {
        const ProfileSection* actual = nullptr;
        for (const ProfileSection& section : file) {
            if (section.name == expected.name) {
                EXPECT_EQ(actual, nullptr) << "section written twice";
                actual = &section;
            }
        }
        ASSERT_NE(actual, nullptr);
        for (const auto& [key, value] : expected.keys) {
            int count = 0;
            for (const auto& entry : actual->keys) {
                count += entry.first == key ? 1 : 0;
            }
            EXPECT_EQ(count, 1) << test::Narrow(expected.name) << "/" << test::Narrow(key);
        }
    }

    // Nothing changes the second time.
    const std::optional<std::string> first = ReadFileBytes(path);
    ASSERT_TRUE(SaveLanguageTemplate(nullptr, path));
    EXPECT_EQ(ReadFileBytes(path), first);
}

INSTANTIATE_TEST_SUITE_P(Encodings,
                         LanguageSaveTranslated,
                         ::testing::Values(TranslatedFileCase{"Utf16", Encoding::Utf16},
                                           TranslatedFileCase{"Ansi", Encoding::Ansi},
                                           TranslatedFileCase{"Utf8", Encoding::Utf8}),
                         [](const auto& info) { return std::string(info.param.name); });

// A translator's file without a UTF-16 mark is read by what its bytes are before it becomes
// UTF-16; one whose encoding is not certain is left exactly as it was.
TEST(LanguageSave, ConvertsATranslatorsFileOnlyWhenItsEncodingIsCertain) {
    // "Café" in the ANSI code page (if it holds it), as the test's own conversion gives it.
    char ansiCafe[16] = {};
    BOOL usedDefault = FALSE;
    const int ansiLength = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"Caf\u00E9", 4,
                                               ansiCafe, sizeof ansiCafe, nullptr, &usedDefault);
    struct Case {
        const char* what;
        std::string bytes;
        const char16_t* value;  // strings/1001 afterwards; null: the file must stay as it was
    };
    std::vector<Case> cases = {
        {"utf-8 without a mark", "[strings]\r\n1001=\xE7\xBD\x91\xE7\xBB\x9C\xE5\x90\x8D\r\n",
         u"网络名"},
        {"utf-8 with a mark", "\xEF\xBB\xBF[strings]\r\n1001=Caf\xC3\xA9 \xE2\x82\xAC\r\n",
         u"Café €"},
        {"ascii", "[strings]\r\n1001=Plain\r\n", u"Plain"},
        {"a mark before bytes that are not utf-8", "\xEF\xBB\xBF[strings]\r\n1001=Caf\xE9\r\n",
         nullptr},
    };
    if (ansiLength > 0 && !usedDefault && static_cast<unsigned char>(ansiCafe[3]) >= 0x80) {
        cases.push_back({"ansi", "[strings]\r\n1001=" + std::string(ansiCafe, ansiLength) + "\r\n",
                         u"Caf\u00E9"});
    }
    for (const Case& c : cases) {
        const std::u16string path = FreshPath(".ini");
        test::WriteAnsiFile(path, c.bytes);
        const std::string before = ReadFileBytes(path).value_or("");
        const bool saved = SaveLanguageTemplate(nullptr, path);
        const std::string after = ReadFileBytes(path).value_or("");
        if (c.value == nullptr) {
            EXPECT_FALSE(saved) << c.what;
            EXPECT_EQ(after, before) << c.what;
            continue;
        }
        EXPECT_TRUE(saved) << c.what;
        ASSERT_GE(after.size(), 2u) << c.what;
        EXPECT_EQ(after.substr(0, 2), "\xFF\xFE") << c.what;
        EXPECT_EQ(ProfileString(path, u"strings", u"1001"), c.value) << c.what;
        EXPECT_EQ(ProfileString(path, u"strings", u"603"), u"红外基带") << c.what;
    }
}

TEST(LanguageSave, FileThatCannotBeWrittenFailsQuietly) {
    std::u16string path = FreshPath("_missing_folder\\x_lng.ini");
    EXPECT_FALSE(SaveLanguageTemplate(nullptr, path));
    EXPECT_TRUE(ReadFileBytes(path).value_or("").empty());
}

TEST(LanguageFilePathTest, ReplacesTheProgramsExtension) {
    wchar_t module[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
    std::u16string expected(reinterpret_cast<const char16_t*>(module));
    ASSERT_EQ(expected.substr(expected.size() - 4), u".exe");
    expected = expected.substr(0, expected.size() - 4) + u"_lng.ini";
    EXPECT_EQ(LanguageFilePath(), expected);
}

}  // namespace
}  // namespace zembrin
