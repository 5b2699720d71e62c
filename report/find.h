// Find in the report list: which rows hold a text, and the walk through the list's items that
// picks the next one. The find dialog itself and the selection of the found item are the shell's
// (report/find_win.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "report/report_list.h"
#include "report/report_view.h"

namespace zembrin {

// The find text holds at most this many characters (the dialog's buffer has one more for the
// terminator).
inline constexpr std::size_t kMaxFindTextCount = 255;

// What the user asked for in the find dialog.
struct FindQuery {
    std::u16string_view Text;
    // Letter case must agree. Without it, A-Z and a-z fold into each other and every other
    // character compares exactly.
    bool MatchCase = false;
    // The whole cell text must be the find text (the dialog's "whole word" option), instead of
    // holding it somewhere.
    bool WholeCell = false;
    // Search towards the end of the list; otherwise towards its start.
    bool Down = true;
};

// Whether one cell text matches the query.
bool CellMatchesFind(std::u16string_view cell, const FindQuery& query);

// Where the walk begins: the item after (down) or before (up) the first selected one, wrapped
// into the list; item 0 without a selection. Nothing for an empty list.
std::optional<int> FindStartItem(int itemCount, std::optional<int> firstSelected, bool down);

// The first item, from the start item in the query's direction and wrapping around the list,
// for which matches(item) holds. Every item is looked at once, the selected one last, so a
// search whose only match is the selected item finds it again. Nothing when none matches.
template <typename Matches>
std::optional<int> FindNextItem(int itemCount,
                                std::optional<int> firstSelected,
                                bool down,
                                Matches&& matches) {
    const std::optional<int> start = FindStartItem(itemCount, firstSelected, down);
    if (!start) {
        return std::nullopt;
    }
    int item = *start;
    for (int looked = 0; looked < itemCount; ++looked) {
        if (matches(item)) {
            return item;
        }
        if (down) {
            item = item + 1 == itemCount ? 0 : item + 1;
        } else {
            item = item == 0 ? itemCount - 1 : item - 1;
        }
    }
    return std::nullopt;
}

// The find walk over a list control's items: each item's row (its item data) is asked
// RowMatchesFind; an item that cannot be read, or whose data names no stored row or a free slot,
// is passed over. `buffer` receives the column texts.
std::optional<int> FindNextRowItem(const ReportList& list,
                                   const ListControl& control,
                                   const FindQuery& query,
                                   std::optional<int> firstSelected,
                                   std::u16string& buffer);

}  // namespace zembrin
