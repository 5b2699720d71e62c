#include "app/service_restart.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrin {
namespace {

TEST(ServiceRestartTest, TheServiceFollowsTheSystemVersion) {
    EXPECT_EQ(WirelessServiceName(true), u"Wlansvc");
    EXPECT_EQ(WirelessServiceName(false), u"WZCSVC");
}

TEST(ServiceRestartTest, FailureTextFillsTheCodeAndTheErrorText) {
    struct Case {
        std::u16string_view format;
        std::int32_t code;
        std::u16string_view errorText;
        std::u16string_view expected;
    };
    const Case cases[] = {
        // The program's own format.
        {u"错误 %d 在服务重启: %s", 1060, u"The specified service does not exist.\r\n",
         u"错误 1060 在服务重启: The specified service does not exist.\r\n"},
        // A translation may put the text first; each is filled once, in its own place.
        {u"%s (%d)", 5, u"Access denied", u"Access denied (5)"},
        {u"%d %d %s %s", 2, u"x", u"2 %d x %s"},
        // Codes above 0x7FFFFFFF show as negative numbers.
        {u"%d", -2147024891, u"", u"-2147024891"},
        // Nothing asked for, "%%", a lone "%" at the end and unknown conversions.
        {u"failed", 5, u"text", u"failed"},
        {u"100%% %x %", 7, u"text", u"100% %x %"},
        // The error text is copied as it stands, its own "%d" included.
        {u"%s", 3, u"%d%s", u"%d%s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeRestartFailure(c.format, c.code, c.errorText), c.expected)
            << "case " << (&c - cases);
    }
}

TEST(ServiceRestartTest, FailureTextIsCutAtItsLimit) {
    const std::u16string longText(5000, u'e');
    const std::u16string text = ComposeRestartFailure(u"Error %d: %s!", 1060, longText);
    ASSERT_EQ(text.size(), kMaxRestartFailureLength);
    EXPECT_EQ(text.substr(0, 12), u"Error 1060: ");
    EXPECT_EQ(text.back(), u'e');

    const std::u16string longFormat(5000, u'f');
    EXPECT_EQ(ComposeRestartFailure(longFormat, 1, u"").size(), kMaxRestartFailureLength);
}

}  // namespace
}  // namespace zembrin
