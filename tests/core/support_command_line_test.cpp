#include "support/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zembrin {
namespace {

std::vector<std::u16string> Arguments(const StringList& list) {
    std::vector<std::u16string> arguments;
    for (int i = 0; i < list.Count(); ++i) {
        arguments.emplace_back(*list.Get(i));
    }
    return arguments;
}

struct SplitCase {
    std::u16string_view line;
    std::vector<std::u16string> arguments;
};

TEST(SplitCommandLineTest, QuotesOnlySwitchTheMeaningOfSpaces) {
    const SplitCase cases[] = {
        {u"a \"b c\"  \"\" d", {u"a", u"b c", u"", u"d"}},
        {u"\"  x\"", {u"x"}},  // leading spaces inside quotes are dropped
        {u"a \"\"", {u"a"}},   // an empty pair at the very end gives nothing
        {u"", {}},
        {u"    ", {}},
        {u"\"\"", {}},
        {u"\"\" x", {u"", u"x"}},
        {u"  /nosaveload  ", {u"/nosaveload"}},
        {u"ab\"c d\"e f", {u"abc de", u"f"}},  // quotes anywhere inside a word
        {u"\"a  b \" c", {u"a  b ", u"c"}},    // inner and trailing spaces kept
        {u"a\tb c", {u"a\tb", u"c"}},          // tabs are ordinary characters
        {u"\"open  quote", {u"open  quote"}},  // an unclosed quote runs to the end
        {u"x \"\" \"\" y", {u"x", u"", u"", u"y"}},
        {std::u16string_view(u"a b\0c d", 7), {u"a", u"b"}},  // ends at the terminator
    };
    for (const SplitCase& c : cases) {
        StringList list;
        list.Add(u"left over");
        const int count = SplitCommandLine(list, c.line);
        const std::string line(c.line.begin(), c.line.end());
        EXPECT_EQ(count, static_cast<int>(c.arguments.size())) << line;
        EXPECT_EQ(Arguments(list), c.arguments) << line;
        EXPECT_EQ(list.SearchCount(), list.Count()) << line;
    }
}

TEST(SplitCommandLineTest, ArgumentStartsPointAtTheFirstKeptCharacter) {
    StringList list;
    //                     0123456789012345678
    ASSERT_EQ(SplitCommandLine(list, u"ab \"  cd\" \"\" \"e\""), 4);
    EXPECT_EQ(list.ArgumentStart(0), std::optional<std::size_t>(0));
    EXPECT_EQ(list.ArgumentStart(1), std::optional<std::size_t>(6));
    EXPECT_EQ(list.ArgumentStart(2), std::nullopt);  // the empty argument has no character
    EXPECT_EQ(list.ArgumentStart(3), std::optional<std::size_t>(14));
    EXPECT_EQ(list.ArgumentStartCount(), 4);
    EXPECT_EQ(list.ArgumentStart(4), std::nullopt);
}

TEST(FindArgumentTest, WholeArgumentsInAnyCase) {
    StringList list;
    SplitCommandLine(list, u"/NoSaveLoad \"/SAVELANGFILE\" /savelangfile x/deleteregkey");
    struct Case {
        std::u16string_view text;
        int index;
    };
    const Case cases[] = {
        {u"/savelangfile", 1},  // the first match
        {u"/nosaveload", 0},    {u"/NOSAVELOAD", 0},
        {u"/deleteregkey", -1},  // part of an argument is not the argument
        {u"/savelang", -1},     {u"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindArgument(list, c.text), c.index) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(FindArgumentTest, LooksOnlyAtTheSearchCount) {
    StringList list;
    SplitCommandLine(list, u"a /nosaveload");
    list.Add(u"/deleteregkey");  // added after splitting: outside the search
    EXPECT_EQ(FindArgument(list, u"/deleteregkey"), -1);
    list.SetSearchCount(1);
    EXPECT_EQ(FindArgument(list, u"/nosaveload"), -1);
    EXPECT_EQ(FindArgument(list, u"A"), 0);

    StringList empty;
    EXPECT_EQ(FindArgument(empty, u""), -1);
}

}  // namespace
}  // namespace zembrin
