// The report list's columns as its control shows them: the column definitions from the list's
// built-in table, which columns are visible and in which order, the column layout and its stored
// form, and the sort key with the header's sort mark.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/column_layout.h"
#include "report/list_control.h"
#include "support/platform.h"
#include "support/settings_store.h"

namespace zembrin {

// The list has a fixed number of columns; a column's identifier is also its index in the control.
inline constexpr int kReportColumnCount = static_cast<int>(kLayoutColumnCount);

// The list-view column mask of every column: width and text (LVCF_WIDTH | LVCF_TEXT). The
// format is not in the mask, so the control's default alignment (left) applies.
inline constexpr std::uint32_t kColumnMaskWidthText = 0x0002 | 0x0004;
inline constexpr std::int32_t kColumnFormatLeft = 0;

// Every column's layout entry right after Attach: this width, position = identifier.
inline constexpr std::int16_t kAttachedLayoutWidth = 100;

// Sort(kSortBySavedKey, ...) sorts by the saved key instead of a column.
inline constexpr std::uint32_t kSortBySavedKey = 0xFFFF;

// The header images of the sort mark.
inline constexpr int kSortAscendingImage = 0;
inline constexpr int kSortDescendingImage = 1;

// One row of a list's built-in column table.
struct ColumnTableEntry {
    int Id = 0;            // column identifier 0-16
    unsigned TitleId = 0;  // string-table identifier of the title
    int DefaultWidth = 0;  // pixels
};

// The column table of any table type whose rows have Id, TitleId and DefaultWidth fields.
template <typename Table>
std::vector<ColumnTableEntry> MakeColumnTable(const Table& table) {
    std::vector<ColumnTableEntry> entries;
    entries.reserve(std::size(table));
    for (const auto& row : table) {
        entries.push_back({static_cast<int>(row.Id), static_cast<unsigned>(row.TitleId),
                           static_cast<int>(row.DefaultWidth)});
    }
    return entries;
}

// A column's display definition.
struct ColumnDef {
    std::int32_t Id = 0;
    std::uint32_t Mask = kColumnMaskWidthText;
    std::int32_t Format = kColumnFormatLeft;
    std::int32_t DefaultWidth = 0;  // width at insertion and the one the column settings restore
    std::u16string Title;           // the (translated) title
};

// A column's export attributes.
struct ColumnExportDef {
    // Width attribute of the column's header cell in the horizontal HTML layout: at most three
    // characters and a terminator; empty, so no width attribute is written.
    std::array<char16_t, 4> HeaderWidth{};
    std::int32_t NoWrap = 1;      // value cells carry the nowrap attribute
    std::int32_t TextWidth = 20;  // column width in tabular text, characters
    std::u16string TagTitle;      // built-in title; names XML elements
};

struct ColumnDefinitions {
    std::vector<ColumnDef> Defs;          // kReportColumnCount entries, indexed by identifier
    std::vector<ColumnExportDef> Export;  // the same
};

// Builds both records of every column from a built-in table, indexed by the table row's
// identifier; table rows with an identifier outside 0-16 are ignored, and a column the table
// does not name keeps an empty title and the attach-time layout width. Titles are the texts of
// the title identifiers (translated when a language file is active); tag titles the built-in
// texts. Without a text source the titles stay empty.
ColumnDefinitions BuildColumnDefinitions(std::span<const ColumnTableEntry> table,
                                         const TextSource* text);

// The visible columns in display order, written to the front of `out` (which holds at least
// columns.size() entries); the answer is how many. A column is hidden when its state is missing
// (it could not be read) or its width is 0 or less; a position outside 0 .. count - 1 is clamped
// into it. Columns at one position all appear, the lower identifier first.
std::size_t OrderVisibleColumns(std::span<const std::optional<ColumnState>> columns,
                                std::span<int> out);

// The key a sort request leads to: the saved key for kSortBySavedKey, else the requested column
// ascending; unless keepDirection, a request for the saved key's column reverses the saved
// direction instead.
SortKey NextSortKey(SortKey saved, std::uint32_t requested, bool keepDirection);

// The columns of one list and the control that shows them (or none: then the layout record
// stands for the control's columns).
class ReportColumns {
  public:
    // Binds the columns to a control (or to none) and sets them up: the definitions from the
    // built-in table with titles from `text`, every layout entry (kAttachedLayoutWidth,
    // identifier), all columns visible. The sort keys stay. Returns false (and stays as it was)
    // when there was no memory.
    bool Attach(ListControl* control,
                std::span<const ColumnTableEntry> table,
                const TextSource* text);

    int ColumnCount() const { return static_cast<int>(defs_.size()); }
    const std::vector<ColumnDef>& ColumnDefs() const { return defs_; }
    const std::vector<ColumnExportDef>& ColumnExportDefs() const { return exportDefs_; }

    // The layout record: filled by ReadLayout, put back by ApplyLayout; the column settings
    // dialog carries it in and out.
    LayoutEntries& Layout() { return layout_; }
    const LayoutEntries& Layout() const { return layout_; }

    // The visible columns in display order, as of the last ComputeVisibleColumns.
    std::span<const int> VisibleColumns() const {
        return std::span<const int>(visible_.data(), visibleCount_);
    }
    // Reads every column's width and position from the control (without one, from the layout)
    // and recomputes VisibleColumns.
    void ComputeVisibleColumns();

    // Every layout entry from the control: (width, position); (0, 0) for a column that cannot be
    // read. Widths beyond the 16-bit range are held at its limits.
    void ReadLayout();
    // Puts the layout back into the control (see PlanLayout); nothing when it is invalid.
    void ApplyLayout();
    // The "Columns" and "Sort" values. Saving reads the layout from the control first; loading
    // applies a stored valid layout and keeps a stored sort key that names a column.
    bool PersistLayout(SettingsStore& store);

    // Takes the key a sort request leads to (NextSortKey) as the saved and the current key and
    // moves the header's sort mark to it; the answer is the key. Sorting the items is the
    // list's.
    SortKey SelectSortKey(std::uint32_t requested, bool keepDirection);
    SortKey SavedSortKey() const { return savedKey_; }
    SortKey CurrentSortKey() const { return currentKey_; }

  private:
    ListControl* control_ = nullptr;
    std::vector<ColumnDef> defs_;
    std::vector<ColumnExportDef> exportDefs_;
    LayoutEntries layout_{};
    std::array<int, kReportColumnCount> visible_{};
    std::size_t visibleCount_ = 0;
    SortKey savedKey_ = 0;
    SortKey currentKey_ = 0;
};

}  // namespace zembrin
