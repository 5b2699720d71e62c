// The report list as the list view shows it, apart from the control itself: the list items kept
// in step with the rows, sorting the items, the loading progress text and the work buffers. The
// columns (definitions, visible order, layout, sort key) are ReportColumns' (report/
// report_columns.h); the operations other code calls on them are reachable here as well. The
// control is reached through ListControl (report/list_control.h).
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
#include "report/key_sort.h"
#include "report/list_control.h"
#include "report/report_columns.h"
#include "report/report_list.h"
#include "support/settings_store.h"

namespace zembrin {

// The work buffers that column texts are fetched into (and the export writers format into).
inline constexpr std::size_t kWorkBufferCount = 4;
inline constexpr std::size_t kWorkBufferSize = 8192;  // characters

// The loading progress shows every this many rows, as at most kMaxProgressTextCount characters.
inline constexpr std::size_t kProgressStep = 50;
inline constexpr std::size_t kMaxProgressTextCount = 255;

// The progress text for a list of rowCount rows: the format with its first %d (or %u, %i) filled
// with the count and %% as %, cut to kMaxProgressTextCount characters. Nothing unless rowCount is
// a positive multiple of kProgressStep and the format is not empty.
std::optional<std::u16string> ProgressText(std::u16string_view format, std::size_t rowCount);

class ReportView {
  public:
    explicit ReportView(ReportList& list);
    virtual ~ReportView();
    ReportView(const ReportView&) = delete;
    ReportView& operator=(const ReportView&) = delete;

    // Binds the list to a control (or to none): the columns are set up (ReportColumns::Attach,
    // titles from the list's text source) and the work buffers reserved; the list has no items
    // until the next sync. Returns false (and stays as it was) when there was no memory.
    bool Attach(ListControl* control, std::span<const ColumnTableEntry> table);

    ReportList& List() { return list_; }
    const ReportList& List() const { return list_; }
    ListControl* Control() const { return control_; }

    ReportColumns& Columns() { return columns_; }
    const ReportColumns& Columns() const { return columns_; }

    // The column operations, on Columns().
    int ColumnCount() const { return columns_.ColumnCount(); }
    const std::vector<ColumnDef>& ColumnDefs() const { return columns_.ColumnDefs(); }
    const std::vector<ColumnExportDef>& ColumnExportDefs() const {
        return columns_.ColumnExportDefs();
    }
    LayoutEntries& Layout() { return columns_.Layout(); }
    const LayoutEntries& Layout() const { return columns_.Layout(); }
    std::span<const int> VisibleColumns() const { return columns_.VisibleColumns(); }
    void ComputeVisibleColumns() { columns_.ComputeVisibleColumns(); }
    void ReadLayout() { columns_.ReadLayout(); }
    void ApplyLayout() { columns_.ApplyLayout(); }
    bool PersistLayout(SettingsStore& store) { return columns_.PersistLayout(store); }
    SortKey SavedSortKey() const { return columns_.SavedSortKey(); }
    SortKey CurrentSortKey() const { return columns_.CurrentSortKey(); }

    // Brings the items in step with the rows: the items of rows that are free slots or not
    // shown go (the others keep their order), every shown row without an item gets one at the
    // end, and the control is told, which draws the items in view again. Texts are never copied
    // into the control: it fetches them from the rows when it draws. Selection and focus stay
    // with their rows.
    void SyncListView();

    // The items in display order: order[i] is the row index item i shows.
    const std::vector<std::uint32_t>& Order() const { return order_; }
    int ItemCount() const { return static_cast<int>(order_.size()); }
    // The row index an item shows; nothing for an item out of range or one whose row is gone.
    std::optional<std::size_t> RowAt(int item) const;
    // The item that shows `row`, or nothing.
    std::optional<int> ItemOfRow(std::size_t row) const;

    // Sorts the items by a column, or by the saved key (kSortBySavedKey): the columns take the
    // key (ReportColumns::SelectSortKey, which moves the header's sort mark), then the items are
    // ordered by it. Rows that compare equal keep their relative order. When the items were
    // sorted by the same key before, only the rows noted as changed since (ReportList::
    // ChangedRows) and the items added since are placed anew: a row changed in place without a
    // note keeps its item's place until the next full sort (another key, or another
    // direction). Selection and focus stay with their rows. The list's changed rows are
    // cleared.
    void Sort(std::uint32_t requested, bool keepDirection);
    // The ascending order of two rows by the current key's column, reversed when the key is
    // descending; rows beyond the storage compare equal.
    int CompareRowIndexes(std::size_t a, std::size_t b) noexcept;

    // The progress text to show after a row was appended, or nothing.
    std::optional<std::u16string> RowAddedText(std::size_t rowCount) const;

    // A work buffer (index below kWorkBufferCount).
    std::u16string& WorkBuffer(std::size_t index) { return buffers_[index]; }

  private:
    // The selected and focused items' rows, taken before the order changes and given back to
    // their new items after.
    struct SelectionRows {
        std::vector<int> items;
        std::optional<int> focusedItem;
        std::vector<std::uint32_t> rows;
        std::optional<std::uint32_t> focusedRow;
    };
    SelectionRows TakeSelection() const;
    void RestoreSelection(const SelectionRows& selection);
    // Orders the items by the current key; true when the order changed.
    bool OrderItems();
    bool PlaceChangedItems(std::vector<std::uint32_t>& ordered);
    // Takes every listed row's sort key by the current key's column so that two rows compare
    // without reading the rows: its number, or its text with A-Z folded to a-z. The keys are
    // kept for the next sort by the same column, which retakes only the keys of the rows that
    // changed (RetakeKeys; false when a row has no number any more).
    void TakeKeys();
    bool RetakeKeys(std::span<const std::uint32_t> rows);
    bool AppendTextKey(std::size_t row, int column);
    void DropKeys();
    // -1, 0 or +1: the ascending order of two listed rows by the keys taken, reversed for a
    // descending key.
    int CompareKeys(std::uint32_t a, std::uint32_t b) noexcept;
    // Sorts row indexes by their keys; rows with equal keys keep their order.
    void SortByKeys(std::vector<std::uint32_t>& rows);

    ReportList& list_;
    ListControl* control_ = nullptr;
    ReportColumns columns_;
    std::array<std::u16string, kWorkBufferCount> buffers_;
    std::vector<std::uint32_t> order_;  // item -> row index
    std::vector<std::uint8_t> listed_;  // per row index: 1 when the row has an item
    std::vector<std::uint8_t> moving_;  // per row index: scratch of a sort
    std::vector<std::uint8_t> marks_;   // per row index: scratch of a sync
    // Whether the last sync looked at every row (listed_ then covers the rows there were), and
    // the list's LiveRowChanges then; a sync after a failed one looks at every row.
    bool syncedEveryRow_ = false;
    std::uint64_t syncedLiveRowChanges_ = 0;
    // The sort keys, per row index: numbers, or texts in one pool; taken for the column
    // keysColumn_ (none when there are none).
    enum class KeyKind { Rows, Numbers, Texts };
    KeyKind keyKind_ = KeyKind::Rows;
    bool keysDescending_ = false;
    std::optional<int> keysColumn_;
    std::vector<std::int64_t> keyNumbers_;
    std::vector<std::uint32_t> keyTextStarts_;  // a row's text is keyPool_[start, end)
    std::vector<std::uint32_t> keyTextEnds_;
    std::u16string keyPool_;
    std::size_t keyPoolGarbage_ = 0;  // pool characters of keys taken again since
    // The work vectors of a sort, kept for the next one.
    std::vector<std::uint32_t> ordered_;
    std::vector<std::uint32_t> staying_;
    std::vector<std::uint32_t> movingRows_;
    KeySortScratch sortScratch_;
    // The key the items were last sorted by, and how many leading items were sorted then (the
    // items after them came later).
    std::optional<SortKey> sortedKey_;
    std::size_t sortedCount_ = 0;
};

}  // namespace zembrin
