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

class ReportView : private ItemComparer {
  public:
    explicit ReportView(ReportList& list);
    virtual ~ReportView();
    ReportView(const ReportView&) = delete;
    ReportView& operator=(const ReportView&) = delete;

    // Binds the list to a control (or to none): the columns are set up (ReportColumns::Attach,
    // titles from the list's text source), the work buffers reserved and what the items show
    // forgotten. Returns false (and stays as it was) when there was no memory.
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

    // Brings the control's items in step with the rows: removes the items of rows that are free
    // slots or not shown, appends an item for every shown row without one, and sets each item's
    // column texts that differ from what it shows. Every row text is fetched; only changed texts
    // reach the control.
    void SyncListView();
    // Forgets what the items show, so the next sync reads their texts back from the control. For
    // code that changed items behind the list's back.
    void ForgetShownTexts();

    // Sorts the items by a column, or by the saved key (kSortBySavedKey): the columns take the
    // key (ReportColumns::SelectSortKey, which moves the header's sort mark), then the control
    // sorts by it.
    void Sort(std::uint32_t requested, bool keepDirection);
    // The ascending order of two rows by the current key's column, reversed when the key is
    // descending; rows beyond the storage compare equal.
    int CompareRowIndexes(std::size_t a, std::size_t b) noexcept;

    // The progress text to show after a row was appended, or nothing.
    std::optional<std::u16string> RowAddedText(std::size_t rowCount) const;

    // A work buffer (index below kWorkBufferCount).
    std::u16string& WorkBuffer(std::size_t index) { return buffers_[index]; }

  private:
    int CompareItems(std::uintptr_t a, std::uintptr_t b) noexcept override;
    void RefreshItem(int item, std::size_t row);
    void ForgetRow(std::size_t row);
    // Called before every change to the control.
    void Changing();

    ReportList& list_;
    ListControl* control_ = nullptr;
    ReportColumns columns_;
    std::array<std::u16string, kWorkBufferCount> buffers_;
    // Per row index: what the row's item shows. Valid while the control's item count is the one
    // the last sync left (expectedItems_); any other count means items changed elsewhere.
    std::vector<ShownTexts> shown_;
    ShownTexts scratch_;
    int expectedItems_ = -1;
    bool redrawSuspended_ = false;
};

}  // namespace zembrin
