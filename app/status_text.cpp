/*
 * Works out the status bar's count text and pane edges without any window calls. The Win32 status
 * bar then applies the results to the control.
 */
#include "app/status_text.h"

#include <algorithm>

#include "support/text_util.h"

namespace zembrin {

std::u16string ComposeStatusText(std::u16string_view countFormat,
                                 int rowCount,
                                 std::u16string_view selectedFormat,
                                 int markedCount,
                                 std::u16string_view locationNotice) {
    std::u16string text = FillNumber(countFormat, rowCount);
    if (markedCount > 0) {
        text += FillNumber(selectedFormat, markedCount);
    }
    // The cut counts UTF-16 units, so it can fall inside a filled-in number.
    if (text.size() > kMaxCountTextLength) {
        text.resize(kMaxCountTextLength);
    }
    text += locationNotice;
    return text;
}

int CountPaneRight(bool noticeShown, int textWidth) {
    if (!noticeShown) {
        return kCountPaneRight;
    }
    return std::max(kCountPaneRight, textWidth + kCountPaneSlack);
}

std::array<int, 2> StatusPaneRights(int countRight) {
    // The link pane keeps its width of 724 pixels, so a count edge of 412 moves its right edge to
    // 1136.
    return {countRight, countRight + (kLinkPaneRight - kCountPaneRight)};
}

}  // namespace zembrin
