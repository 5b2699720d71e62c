// The report list as the list view shows it, apart from the control itself: the column
// definitions, which columns are visible and in which order, the sort key and its direction, the
// column layout and its stored form, the loading progress text, and the synchronisation of the
// list items with the rows. The control is reached through ListControl; the Win32 list view
// implements it (report/list_view_win.h) and tests hand in their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/column_layout.h"
#include "report/report_list.h"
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

// The work buffers that column texts are fetched into (and the export writers format into).
inline constexpr std::size_t kWorkBufferCount = 4;
inline constexpr std::size_t kWorkBufferSize = 8192;  // characters

// The loading progress shows every this many rows, as at most kMaxProgressTextCount characters.
inline constexpr std::size_t kProgressStep = 50;
inline constexpr std::size_t kMaxProgressTextCount = 255;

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

// A column's width and display position as the control reports them.
struct ColumnState {
    int Width = 0;
    int Order = 0;
};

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

// The progress text for a list of rowCount rows: the format with its first %d (or %u, %i) filled
// with the count and %% as %, cut to kMaxProgressTextCount characters. Nothing unless rowCount is
// a positive multiple of kProgressStep and the format is not empty.
std::optional<std::u16string> ProgressText(std::u16string_view format, std::size_t rowCount);

// What one list item shows, column by column, as the list last saw or set it.
class ShownTexts {
  public:
    // Whether the texts are known at all (an item this list inserted, or one it has read).
    bool Known() const { return known_; }
    // The text of one column; empty when unknown or out of range.
    std::u16string_view Text(int column) const;

    void Forget();
    // Recording: Begin, then Add once per column in order, then the record is known.
    void Begin();
    void Add(std::u16string_view text);

    friend void swap(ShownTexts& a, ShownTexts& b) noexcept;

  private:
    std::u16string joined_;                                 // the column texts one after another
    std::array<std::uint16_t, kReportColumnCount> ends_{};  // where each column's text ends
    int added_ = 0;
    bool known_ = false;
};

// Compares two list items by the data they carry; the control's sort calls it.
class ItemComparer {
  public:
    virtual int CompareItems(std::uintptr_t a, std::uintptr_t b) noexcept = 0;

  protected:
    ~ItemComparer() = default;
};

// The operations of a report-style list control that the list needs. Items are addressed by
// index, columns by identifier. A failed operation changes nothing and answers false or nothing.
class ListControl {
  public:
    virtual ~ListControl() = default;

    virtual int ItemCount() const = 0;
    // The data (row index) an item carries.
    virtual std::optional<std::uintptr_t> ItemData(int item) const = 0;
    virtual bool DeleteItem(int item) = 0;
    // Appends an item with the given column 0 text, image and data; the answer is its index.
    virtual std::optional<int> AppendItem(std::u16string_view text,
                                          int image,
                                          std::uintptr_t data) = 0;
    // Reads an item's text of one column (at most kWorkBufferSize - 1 characters).
    virtual bool GetItemText(int item, int column, std::u16string& text) const = 0;
    virtual bool SetItemText(int item, int column, std::u16string_view text) = 0;

    virtual std::optional<ColumnState> GetColumn(int column) const = 0;
    // Moves a column to display position `order` and, when given, sets its width.
    virtual bool SetColumn(int column, int order, std::optional<int> width) = 0;

    // Whether the header can show the sort mark (its image list exists).
    virtual bool HasSortMarks() const = 0;
    // Shows a header item as text only (no image), or with the image on the right.
    virtual void SetSortMark(int column, std::optional<int> image) = 0;
    // Sorts the items with the comparer, which receives the items' data.
    virtual bool SortItems(ItemComparer& comparer) = 0;

    // Holds back the control's painting while items change (SuspendRedraw), then lets it paint
    // them all at once (ResumeRedraw). The list calls them in pairs.
    virtual void SuspendRedraw() = 0;
    virtual void ResumeRedraw() = 0;
};

class ReportView : private ItemComparer {
  public:
    explicit ReportView(ReportList& list);
    virtual ~ReportView();
    ReportView(const ReportView&) = delete;
    ReportView& operator=(const ReportView&) = delete;

    // Binds the list to a control (or to none) and sets up the columns: the definitions from the
    // built-in table, every layout entry (kAttachedLayoutWidth, identifier), all columns visible,
    // the work buffers reserved. Anything of an earlier attach is replaced. Returns false (and
    // stays as it was) when there was no memory.
    bool Attach(ListControl* control, std::span<const ColumnTableEntry> table);

    ReportList& List() { return list_; }
    const ReportList& List() const { return list_; }
    ListControl* Control() const { return control_; }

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

    // Brings the control's items in step with the rows: removes the items of rows that are free
    // slots or not shown, appends an item for every shown row without one, and sets each item's
    // column texts that differ from what it shows. Every row text is fetched; only changed texts
    // reach the control.
    void SyncListView();
    // Forgets what the items show, so the next sync reads their texts back from the control. For
    // code that changed items behind the list's back.
    void ForgetShownTexts();

    // When on, a row whose record is byte for byte what it was when its texts were last fetched
    // keeps its item's texts without fetching them again. Only for rows that are plain values
    // (their texts follow from their own bytes, no pointers to data that changes behind them).
    // Off by default.
    void SetSkipUnchangedRecords(bool on);
    bool SkipUnchangedRecords() const { return skipUnchanged_; }
    // Has the next sync fetch every row's texts again (and still set only those that differ):
    // for when the texts' other inputs changed, such as the language, time zone or locale forms.
    void RefreshAllTexts();

    // Sorts the items by a column, or by the saved key (kSortBySavedKey); see NextSortKey. Sets
    // the saved and current keys, moves the header's sort mark, then sorts.
    void Sort(std::uint32_t requested, bool keepDirection);
    SortKey SavedSortKey() const { return savedKey_; }
    SortKey CurrentSortKey() const { return currentKey_; }
    // The ascending order of two rows by the current key's column, reversed when the key is
    // descending; rows beyond the storage compare equal.
    int CompareRowIndexes(std::size_t a, std::size_t b) noexcept;

    // Every layout entry from the control: (width, position); (0, 0) for a column that cannot be
    // read. Widths beyond the 16-bit range are held at its limits.
    void ReadLayout();
    // Puts the layout back into the control (see PlanLayout); nothing when it is invalid.
    void ApplyLayout();
    // The "Columns" and "Sort" values. Saving reads the layout from the control first; loading
    // applies a stored valid layout and keeps a stored sort key that names a column.
    bool PersistLayout(SettingsStore& store);

    // The progress text to show after a row was appended, or nothing.
    std::optional<std::u16string> RowAddedText(std::size_t rowCount) const;

    // A work buffer (index below kWorkBufferCount).
    std::u16string& WorkBuffer(std::size_t index) { return buffers_[index]; }

  private:
    int CompareItems(std::uintptr_t a, std::uintptr_t b) noexcept override;
    void RefreshItem(int item, std::size_t row);
    void ForgetRow(std::size_t row);
    // The bytes of a stored row (its whole record).
    std::span<const unsigned char> RecordBytes(std::size_t row) const;
    bool RecordUnchanged(std::size_t row) const;
    void KeepRecord(std::size_t row);
    // Called before every change to the control.
    void Changing();

    ReportList& list_;
    ListControl* control_ = nullptr;
    std::vector<ColumnDef> defs_;
    std::vector<ColumnExportDef> exportDefs_;
    LayoutEntries layout_{};
    std::array<int, kReportColumnCount> visible_{};
    std::size_t visibleCount_ = 0;
    SortKey savedKey_ = 0;
    SortKey currentKey_ = 0;
    std::array<std::u16string, kWorkBufferCount> buffers_;
    // Per row index: what the row's item shows. Valid while the control's item count is the one
    // the last sync left (expectedItems_); any other count means items changed elsewhere.
    std::vector<ShownTexts> shown_;
    ShownTexts scratch_;
    int expectedItems_ = -1;
    bool redrawSuspended_ = false;
    // Per row index, when skipping unchanged records: the record as its texts were last fetched,
    // and whether that copy is valid.
    bool skipUnchanged_ = false;
    std::size_t recordSize_ = 0;
    std::vector<unsigned char> records_;
    std::vector<unsigned char> recordKept_;
};

}  // namespace zembrin
