// Writing the language file template ("/savelangfile") from the program's own resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "language_test_files.h"
#include "support/language_win.h"
#include "support/language_writer_win.h"

namespace zembrin {
namespace {

using testing::Decimal;
using testing::FreshPath;
using testing::ProfileSection;
using testing::ProfileString;
using testing::ReadFileBytes;
using testing::ReadProfileFile;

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
// values as they stand in the file.
std::vector<ProfileSection> ExpectedTemplate() {
    std::vector<ProfileSection> sections = {
        {u"general", {{u"TranslatorName", u""}, {u"TranslatorURL", u""}, {u"Version", u""}}},
        {u"menu_102",
         {{u"70001", u"文件(&F)"},
          {u"40001", u"保存选定项目(&S)"},
          {u"40009", u"属性(&P)"},
          {u"40002", u"退出(&X)"},
          {u"70002", u"编辑(&E)"},
          {u"40014", u"查找(&F)"},
          {u"40008", u"复制选定项目(&C)"},
          {u"40007", u"全选(&A)"},
          {u"40015", u"取消全选"},
          {u"70003", u"查看(&V)"},
          {u"40005", u"显示网格(&G)"},
          {u"40022", u"显示工具栏(&T)"},
          {u"40006", u"HTML 报告 - 所有项目(&H)"},
          {u"40010", u"HTML 报告 - 选定项目(&E)"},
          {u"40011", u"选择列(&N)"},
          {u"40012", u"自动调整列宽(&A)"},
          {u"70004", u"选项(&O)"},
          {u"71001", u"更新速率"},
          {u"41103", u"低"},
          {u"41102", u"中等"},
          {u"41101", u"高"},
          {u"40023", u"刷新后自动排序(&S)"},
          {u"40024", u"标记最佳网络连接(&B)"},
          {u"40025", u"显示系统栏图标(&T)"},
          {u"40032", u"有新网络响鸣(&B)"},
          {u"40033", u"重启无线网络服务(&R)"},
          {u"70005", u"帮助(&H)"},
          {u"40003", u"关于(&A)"}}},
        {u"menu_104",
         {{u"70001", u"列表"},
          {u"40001", u"保存选定项目(&S)"},
          {u"40008", u"复制选定项目(&C)"},
          {u"40006", u"HTML 报告 - 所有项目"},
          {u"40010", u"HTML 报告 - 选定项目"},
          {u"40011", u"选择列(&N)"},
          {u"40012", u"自动调整列宽(&A)"},
          {u"40009", u"属性(&P)"},
          {u"40004", u"刷新(&R)"}}},
        {u"menu_109",
         {{u"70001", u"系统栏"}, {u"40026", u"打开 Zembrin(&O)"}, {u"40002", u"退出(&X)"}}},
        {u"dialog_105", {{u"caption", u"属性"}, {u"1", u"确定"}}},
        {u"dialog_112", {{u"1", u"确定"}, {u"1005", u"翻译"}}},
        {u"dialog_1096",
         {{u"caption", u"列设置"},
          {u"1003", u"上移(&U)"},
          {u"1004", u"下移(&D)"},
          {u"1006", u"显示(&S)"},
          {u"1007", u"隐藏(&H)"},
          {u"1008", u"默认"},
          {u"1", u"确定"},
          {u"2", u"取消"},
          // Quotes that belong to a text are kept by one more pair around it.
          {u"1000", u"\"\"检查你要使其可见的栏目,用上移和下移按钮重新排序.\"\""},
          {u"1002", u"所选列的宽度(按像素):"}}},
    };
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

    std::vector<unsigned char> bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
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
    std::vector<unsigned char> first = ReadFileBytes(path);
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
            testing::WriteUnicodeFile(path, testing::ToText(translation));
            break;
        case Encoding::Ansi:
            testing::WriteAnsiFile(path, translation);
            break;
        case Encoding::Utf8:
            testing::WriteAnsiFile(path, std::string("\xEF\xBB\xBF") + translation);
            break;
    }

    ASSERT_TRUE(SaveLanguageTemplate(nullptr, path));

    std::vector<unsigned char> bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);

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
            << testing::Narrow(e.section) << "/" << testing::Narrow(e.key);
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
            EXPECT_EQ(count, 1) << testing::Narrow(expected.name) << "/" << testing::Narrow(key);
        }
    }

    // Nothing changes the second time.
    std::vector<unsigned char> first = ReadFileBytes(path);
    ASSERT_TRUE(SaveLanguageTemplate(nullptr, path));
    EXPECT_EQ(ReadFileBytes(path), first);
}

INSTANTIATE_TEST_SUITE_P(Encodings,
                         LanguageSaveTranslated,
                         ::testing::Values(TranslatedFileCase{"Utf16", Encoding::Utf16},
                                           TranslatedFileCase{"Ansi", Encoding::Ansi},
                                           TranslatedFileCase{"Utf8", Encoding::Utf8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageSave, FileThatCannotBeWrittenFailsQuietly) {
    std::u16string path = FreshPath("_missing_folder\\x_lng.ini");
    EXPECT_FALSE(SaveLanguageTemplate(nullptr, path));
    EXPECT_TRUE(ReadFileBytes(path).empty());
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
