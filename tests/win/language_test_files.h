// Files for the language layer's tests: a fresh path per test, language files written as they
// stand, and a reader that lists a profile file's sections and keys in file order.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/common/test_files_win.h"
#include "tests/common/test_text.h"

namespace zembrin::test {

// A path in the test output folder named after the running test, with no file there yet.
inline std::u16string FreshPath(const char* suffix) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised tests have "/" in their names.
    std::string test = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : test) {
        if (c == '/') {
            c = '_';
        }
    }
    std::string name = std::string(ZEMBRIN_TEST_OUT) + "/lang_" + test + suffix;
    for (char& c : name) {
        if (c == '/') {
            c = '\\';
        }
    }
    std::u16string path(name.begin(), name.end());
    DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
    return path;
}

inline const wchar_t* W(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline std::wstring Wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

// Writes text as UTF-16LE after a byte-order mark, as a translator's editor would.
inline void WriteUnicodeFile(const std::u16string& path, const std::u16string& text) {
    const std::u16string content = u"\xFEFF" + text;
    ASSERT_TRUE(WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(content.data()),
                                                      content.size() * sizeof(char16_t))));
}

// Writes 8-bit text without a byte-order mark (an ANSI file).
inline void WriteAnsiFile(const std::u16string& path, const std::string& text) {
    ASSERT_TRUE(WriteFileBytes(path, text));
}

// The value of a key as the profile functions read it.
inline std::u16string ProfileString(const std::u16string& path,
                                    const char16_t* section,
                                    const char16_t* key) {
    wchar_t buffer[4096] = {};
    DWORD length =
        GetPrivateProfileStringW(reinterpret_cast<const wchar_t*>(section),
                                 reinterpret_cast<const wchar_t*>(key), L"", buffer, 4096, W(path));
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
}

struct ProfileSection {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> keys;  // key, value as written
};

// The sections and keys of a UTF-16LE profile file in file order; empty when the file does not
// start with the UTF-16LE byte-order mark.
inline std::vector<ProfileSection> ReadProfileFile(const std::u16string& path) {
    std::vector<ProfileSection> sections;
    const std::string bytes = ReadFileBytes(path).value_or("");
    if (bytes.compare(0, 2, "\xFF\xFE") != 0) {
        return sections;
    }
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == u'\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (line.front() == u'[' && line.back() == u']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        std::size_t equals = line.find(u'=');
        if (sections.empty() || equals == std::u16string::npos) {
            sections.push_back({u"<stray line>", {{line, u""}}});
            continue;
        }
        sections.back().keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return sections;
}

inline std::u16string ToText(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

inline std::u16string Decimal(long long value) {
    return ToText(std::to_string(value));
}

}  // namespace zembrin::test
