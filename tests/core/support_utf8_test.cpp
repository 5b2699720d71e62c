// Strict UTF-8 decoding: every malformed form is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/utf8.h"

namespace zembrin {
namespace {

TEST(Utf8Test, DecodesOnlyWellFormedText) {
    struct Case {
        const char* what;
        std::string_view bytes;
        std::optional<std::u16string> text;
    };
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii with a nul", std::string_view("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two bytes", "\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
        {"three bytes", "\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
        {"four bytes", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
        {"overlong two", "\xC1\xBF", std::nullopt},
        {"overlong three", "\xE0\x9F\xBF", std::nullopt},
        {"overlong four", "\xF0\x8F\xBF\xBF", std::nullopt},
        {"high surrogate", "\xED\xA0\x80", std::nullopt},
        {"low surrogate", "\xED\xBF\xBF", std::nullopt},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"lead F5", "\xF5\x80\x80\x80", std::nullopt},
        {"lone continuation", "a\x80", std::nullopt},
        {"cut at the end", "\xE4\xB8", std::nullopt},
        {"cut by ascii", "\xE4\x41\xAD", std::nullopt},
        {"continuation after four", "\xF0\x90\x80\x80\x80", std::nullopt},
        {"latin-1", "caf\xE9", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeStrictUtf8(c.bytes), c.text) << c.what;
    }
}

}  // namespace
}  // namespace zembrin
