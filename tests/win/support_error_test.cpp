#include <gtest/gtest.h>

#include <windows.h>

#include "support/error_win.h"
#include "support/system_win.h"
#include "support/text_util.h"
#include "support/text_win.h"

#include <cstring>
#include <string>
#include <vector>

namespace zembrin {
namespace {

struct TableEntry {
    DWORD code;
    std::u16string text;
};

// The bytes of a message table resource: one block per entry, Unicode texts.
std::vector<unsigned char> MessageTable(const std::vector<TableEntry>& entries) {
    std::vector<unsigned char> data(4 + 12 * entries.size());
    const DWORD blockCount = static_cast<DWORD>(entries.size());
    std::memcpy(data.data(), &blockCount, 4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DWORD offset = static_cast<DWORD>(data.size());
        const DWORD block[3] = {entries[i].code, entries[i].code, offset};
        std::memcpy(data.data() + 4 + 12 * i, block, sizeof(block));
        const std::size_t textLength = (entries[i].text.size() + 1) * sizeof(char16_t);
        const WORD entryLength = static_cast<WORD>((4 + textLength + 3) & ~std::size_t{3});
        const WORD unicode = 1;
        data.resize(offset + entryLength);
        std::memcpy(data.data() + offset, &entryLength, 2);
        std::memcpy(data.data() + offset + 2, &unicode, 2);
        std::memcpy(data.data() + offset + 4, entries[i].text.c_str(), textLength);
    }
    return data;
}

// A file in the writable test folder (an ASCII path).
std::u16string TestOutPath(std::u16string_view name) {
    const std::string folder = ZEMBRIN_TEST_OUT;
    std::u16string path(folder.begin(), folder.end());
    path += u'\\';
    path += name;
    return path;
}

// Tests of one program run in parallel processes: their files carry the process number.
std::u16string ProcessNumber() {
    const std::string number = std::to_string(GetCurrentProcessId());
    return std::u16string(number.begin(), number.end());
}

std::u16string LongText() {
    return std::u16string(1500, u'x') + u"\r\n";
}

// A stand-in for netmsg.dll: a copy of a system library given a message table with texts on
// both sides of the network-management range, an insert sequence and an over-long text.
class MessageModuleTest : public ::testing::Test {
  protected:
    static inline const std::vector<TableEntry> kEntries = {
        {2000, u"fixture 2000\r\n"}, {2099, u"fixture 2099\r\n"},
        {2100, u"fixture 2100\r\n"}, {2102, u"Fixture %1 reads %2!s! and %3!d! from nowhere\r\n"},
        {2200, LongText()},          {2999, u"fixture 2999\r\n"},
        {3000, u"fixture 3000\r\n"},
    };

    void SetUp() override {
        path_ = TestOutPath(u"messages_" + ProcessNumber() + u".dll");
        const std::u16string source = SystemLibraryPath(L"version.dll");
        ASSERT_TRUE(CopyFileW(WidePtr(source), WidePtr(path_), FALSE));
        HANDLE update = BeginUpdateResourceW(WidePtr(path_), FALSE);
        ASSERT_NE(update, nullptr);
        std::vector<unsigned char> table = MessageTable(kEntries);
        ASSERT_TRUE(UpdateResourceW(update, RT_MESSAGETABLE, MAKEINTRESOURCEW(1),
                                    MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), table.data(),
                                    static_cast<DWORD>(table.size())));
        ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
        module_ = LoadLibraryExW(WidePtr(path_), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
    }

    void TearDown() override {
        if (module_) {
            FreeLibrary(module_);
        }
        DeleteFileW(WidePtr(path_));
    }

    std::u16string path_;
    HMODULE module_ = nullptr;
};

TEST_F(MessageModuleTest, OnlyTheNetworkRangeIsLookedUpInTheModule) {
    for (const TableEntry& entry : kEntries) {
        SCOPED_TRACE(entry.code);
        const std::u16string text = FormatErrorText(entry.code, module_);
        if (entry.code >= 2100 && entry.code <= 2999) {
            EXPECT_EQ(text, entry.text.substr(0, kMaxErrorMessageLength));
        } else {
            EXPECT_NE(text, entry.text);
            EXPECT_EQ(text, FormatErrorText(entry.code, nullptr));
        }
    }
}

TEST_F(MessageModuleTest, InsertSequencesStayAsTheyAre) {
    // No arguments are supplied: the sequences must not be expanded from whatever the stack holds.
    EXPECT_EQ(FormatErrorText(2102, module_), u"Fixture %1 reads %2!s! and %3!d! from nowhere\r\n");
}

TEST_F(MessageModuleTest, LongTextIsCutToTheLimit) {
    const std::u16string text = FormatErrorText(2200, module_);
    EXPECT_EQ(text.size(), kMaxErrorMessageLength);
    EXPECT_EQ(text, std::u16string(kMaxErrorMessageLength, u'x'));
}

TEST_F(MessageModuleTest, CodeMissingFromModuleAndSystemIsUnknown) {
    EXPECT_EQ(FormatErrorText(2500, module_), kUnknownErrorText);
}

TEST(FormatErrorText, SystemTextsKeepTheirLineBreak) {
    for (DWORD code : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_ACCESS_DENIED}}) {
        SCOPED_TRACE(code);
        const std::u16string text = FormatErrorText(code);
        EXPECT_NE(text, kUnknownErrorText);
        ASSERT_GT(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
    }
}

TEST(FormatErrorText, CodesWithoutTextAreUnknown) {
    for (DWORD code : {DWORD{0xDEAD}, DWORD{0x2FFFFFFF}, DWORD{2500}}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(FormatErrorText(code), kUnknownErrorText);
    }
}

TEST(ErrorMessageText, ZeroStandsForTheLastError) {
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(ErrorMessageText(0), u"Error 5: " + FormatErrorText(ERROR_ACCESS_DENIED));
}

TEST(ErrorMessageText, CodeIsShownSigned) {
    const DWORD code = 0x80070005;
    EXPECT_EQ(ErrorMessageText(code), u"Error -2147024891: " + FormatErrorText(code));
}

}  // namespace
}  // namespace zembrin
