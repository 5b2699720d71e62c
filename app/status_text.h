// What the main window's status bar shows, apart from the control: the count pane's text and
// the panes' right edges. The Win32 status bar (app/status_bar_win.h) puts them on the screen.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zembrin {

// The status-bar pane that shows the count, and the owner-drawn link pane.
constexpr int kCountPane = 0;
constexpr int kLinkPane = 1;

// Right edges of the two panes while the count pane has its normal width.
constexpr int kCountPaneRight = 300;
constexpr int kLinkPaneRight = 1024;
// Room kept right of the count text when the location notice widens its pane.
constexpr int kCountPaneSlack = 12;
// The count pane's text is cut to this many characters before the location notice is added.
constexpr std::size_t kMaxCountTextLength = 255;

// The count pane: IDS_NETWORK_COUNT with the row count, IDS_SELECTED_COUNT with the marked
// count appended when above 0, the count part cut to kMaxCountTextLength characters; then the
// location notice when given.
std::u16string ComposeStatusText(std::u16string_view countFormat,
                                 int rowCount,
                                 std::u16string_view selectedFormat,
                                 int markedCount,
                                 std::u16string_view locationNotice);

// The count pane's right edge: the normal one, or, while the location notice is shown, wide
// enough for a text of textWidth pixels with kCountPaneSlack to spare (never narrower than the
// normal one).
int CountPaneRight(bool noticeShown, int textWidth);

// The right edges of both panes for a count pane ending at countRight: the link pane keeps its
// width.
std::array<int, 2> StatusPaneRights(int countRight);

}  // namespace zembrin
