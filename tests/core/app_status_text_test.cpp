// The status bar's count pane: its text from the string table's formats, and how far the pane
// reaches while the location notice is shown.
#include "app/status_text.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>

namespace zembrin {
namespace {

TEST(StatusText, FillsTheCountsIntoTheStringTableFormats) {
    struct Case {
        std::u16string_view count;
        int rows;
        std::u16string_view selected;
        int marked;
        std::u16string_view notice;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"%d 无线网络", 12, u",选定 %d ", 3, u"", u"12 无线网络,选定 3 "},
        {u"%d 无线网络", 12, u",选定 %d ", 0, u"", u"12 无线网络"},
        {u"%d 无线网络", 0, u",选定 %d ", 0, u" 拒绝", u"0 无线网络 拒绝"},
        // A translated format cannot ask for arguments that are not there.
        {u"%s %d %d 100%%", 7, u"%x", 1, u"", u"%s 7 %d 100%%x"},
        {u"no number", 7, u"", 2, u"", u"no number"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(ComposeStatusText(c.count, c.rows, c.selected, c.marked, c.notice), c.expected)
            << "case " << i;
    }
    // The count part is cut at 255 characters; the notice follows in full.
    const std::u16string longFormat(300, u'x');
    const std::u16string text = ComposeStatusText(longFormat, 1, u"", 0, u"!");
    EXPECT_EQ(text, std::u16string(255, u'x') + u"!");
}

TEST(StatusText, TheCountPaneWidensOnlyForTheNotice) {
    struct Case {
        bool notice;
        int textWidth;
        int countRight;
    };
    const Case cases[] = {
        {false, 0, 300},  {false, 900, 300},  // without the notice the text never widens the pane
        {true, 0, 300},                       // a text that could not be measured
        {true, 288, 300}, {true, 289, 301},  {true, 700, 712},
    };
    for (const Case& c : cases) {
        const int right = CountPaneRight(c.notice, c.textWidth);
        EXPECT_EQ(right, c.countRight) << c.notice << " " << c.textWidth;
        // The link pane keeps its width behind the count pane.
        const std::array<int, 2> rights = StatusPaneRights(right);
        EXPECT_EQ(rights[0], right);
        EXPECT_EQ(rights[1] - rights[0], kLinkPaneRight - kCountPaneRight);
    }
}

}  // namespace
}  // namespace zembrin
