/*
 * Finds list items whose row has a searchable cell matching a query. FindNextRowItem hands
 * FindNextItem a test that reads each item's data as a row index, rejects unusable or free rows,
 * and checks the row's searchable columns in order, formatting each into the caller's buffer.
 * FindStartItem picks the item next to the first selected one, wrapping at either end.
 */
#include "report/find.h"

#include "support/text_util.h"

namespace zembrin {

bool CellMatchesFind(std::u16string_view cell, const FindQuery& query) {
    if (query.WholeCell) {
        // A whole-cell query needs the entire cell to equal the text, exactly or ignoring case.
        return query.MatchCase ? cell == query.Text : EqualsNoCase(cell, query.Text);
    }
    // Otherwise any occurrence matches; a negative position means the text was not found.
    return (query.MatchCase ? FindSubstring(cell, query.Text)
                            : FindSubstringNoCase(cell, query.Text)) >= 0;
}

bool ReportList::RowMatchesFind(const ReportRow& row,
                                const FindQuery& query,
                                std::u16string& buffer) const {
    for (int column = 0; column < kReportColumnCount; ++column) {
        if (!IsColumnSearchable(column)) {
            continue;
        }
        // The first matching searchable column ends the scan; unsearchable columns are never
        // formatted.
        if (CellMatchesFind(row.GetColumnText(column, platform_, buffer), query)) {
            return true;
        }
    }
    return false;
}

std::optional<int> FindStartItem(int itemCount, std::optional<int> firstSelected, bool down) {
    if (itemCount <= 0) {
        return std::nullopt;
    }
    // With no selection, or one outside the items, the search starts at item 0 in either
    // direction.
    if (!firstSelected || *firstSelected < 0 || *firstSelected >= itemCount) {
        return 0;
    }
    if (down) {
        // Wraps around: with 5 items, selected 4 going down starts at 0; selected 0 going up
        // starts at 4.
        return *firstSelected + 1 == itemCount ? 0 : *firstSelected + 1;
    }
    return *firstSelected == 0 ? itemCount - 1 : *firstSelected - 1;
}

std::optional<int> FindNextRowItem(const ReportList& list,
                                   const ListControl& control,
                                   const FindQuery& query,
                                   std::optional<int> firstSelected,
                                   std::u16string& buffer) {
    return FindNextItem(control.ItemCount(), firstSelected, query.Down, [&](int item) {
        const std::optional<std::uintptr_t> data = control.ItemData(item);
        // Item data that cannot be read, or is not below RowCount, is no row index, so the item
        // fails instead of being indexed out of range.
        if (!data || *data >= list.RowCount()) {
            return false;
        }
        const ReportRow& row = list.RowByIndex(static_cast<std::size_t>(*data));
        // A free row never matches.
        return !row.IsFree() && list.RowMatchesFind(row, query, buffer);
    });
}

}  // namespace zembrin
