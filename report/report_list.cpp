/*
 * Holds report rows in a row array, tracks free slots and changed rows, and compares rows for
 * sorting and searching. ReportRow and ReportList give defaults that derived lists override.
 * AddRow either fills the first free slot at or after the liveBelow_ hint or appends a row; only
 * appending notifies the RowAddedObserver. Changed row indexes are listed until a size limit is
 * passed. From then on changesOverflowed_ stands for "everything changed" until ClearChangedRows.
 */
#include "report/report_list.h"

#include <algorithm>
#include <utility>

namespace zembrin {

namespace {

// Only ASCII A to Z fold; other characters compare by code unit, so accented capitals do not match
// their lower forms.
char16_t FoldCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

int CompareTextNoCase(std::u16string_view a, std::u16string_view b) {
    const std::size_t count = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t x = FoldCase(a[i]);
        const char16_t y = FoldCase(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" against "ABC" gives
    // -1.
    return a.size() < b.size() ? -1 : 1;
}

// --- ReportRow ---

std::u16string_view ReportRow::GetColumnText(int, const Platform&, std::u16string& buffer) const {
    buffer.clear();
    return buffer;
}

int ReportRow::CompareColumn(int, const ReportRow&) const {
    // kNoOpinion makes CompareRowsOrTexts fall back to comparing the column texts.
    return kNoOpinion;
}

std::optional<std::int64_t> ReportRow::SortNumber(int) const {
    return std::nullopt;
}

bool ReportRow::SameKey(const ReportRow&) const {
    // With this default FindRow never finds a match, so rows that must be found override SameKey.
    return false;
}

void ReportRow::ReleaseRow() {}

// --- ReportList ---

ReportList::ReportList(const Platform& platform, std::unique_ptr<RowArrayBase> rows)
    : platform_(platform), rows_(std::move(rows)) {}

ReportList::~ReportList() {
    // A derived list has already released its own state; the rows go here.
    ReportList::ReleaseRows();
}

std::optional<std::size_t> ReportList::AddRow(const ReportRow& record) {
    // Records the row array does not hold are refused before anything changes.
    if (!rows_->Holds(record)) {
        return std::nullopt;
    }
    if (reuseFreeSlots_) {
        if (const std::optional<std::size_t> index = rows_->FirstFree(liveBelow_)) {
            rows_->Assign(*index, record);
            // Rows below liveBelow_ are live. If the stored record is itself free, the hint stays
            // on this slot; otherwise it moves past it. A reused slot leaves the row count
            // unchanged, so no RowAdded notice is sent.
            liveBelow_ = rows_->At(*index).IsFree() ? *index : *index + 1;
            ++liveRowChanges_;
            NoteRowChanged(*index);
            OnRowStored(*index);
            return index;
        }
        // No free slot was found at or after the hint, so the next search starts at the end.
        liveBelow_ = rows_->Count();
    }
    const std::size_t index = rows_->Count();
    ReportRow* row = rows_->Append(record, growthStep_);
    if (row == nullptr) {
        return std::nullopt;
    }
    // Only appended rows get their image reset; a reused slot keeps whatever Assign gave it.
    row->ImageIndex = -1;
    if (row->IsFree()) {
        liveBelow_ = std::min(liveBelow_, index);
    }
    NoteRowChanged(index);
    OnRowStored(index);
    OnRowAdded();
    return index;
}

void ReportList::FreeRow(std::size_t index) {
    rows_->At(index).RowState |= kRowFree;
    liveBelow_ = std::min(liveBelow_, index);
    ++liveRowChanges_;
    NoteRowChanged(index);
}

void ReportList::NoteRowChanged(std::size_t index) {
    if (changesOverflowed_) {
        return;
    }
    // The limit is the larger of kMinChangedRowCount and one eighth of the rows. With 80000 rows
    // that is 10000 changes, unless the minimum is higher. Swapping with an empty vector frees the
    // storage, not just the entries.
    if (changedRows_.size() >= std::max(kMinChangedRowCount, rows_->Count() / 8)) {
        std::vector<std::uint32_t>().swap(changedRows_);
        changesOverflowed_ = true;
        return;
    }
    try {
        changedRows_.push_back(static_cast<std::uint32_t>(index));
    } catch (const std::bad_alloc&) {
        std::vector<std::uint32_t>().swap(changedRows_);
        changesOverflowed_ = true;
    }
}

void ReportList::ClearChangedRows() {
    changedRows_.clear();
    changesOverflowed_ = false;
}

std::optional<std::size_t> ReportList::FindRow(const ReportRow& record) const {
    const std::size_t count = rows_->Count();
    for (std::size_t index = 0; index < count; ++index) {
        const ReportRow& row = rows_->At(index);
        if (!row.IsFree() && IsSameRow(record, row)) {
            return index;
        }
    }
    return std::nullopt;
}

bool ReportList::IsSameRow(const ReportRow& record, const ReportRow& row) const {
    return record.SameKey(row);
}

void ReportList::ReleaseRows() {
    const std::size_t count = rows_->Count();
    for (std::size_t index = 0; index < count; ++index) {
        rows_->At(index).ReleaseRow();
    }
    rows_->Release();
    liveBelow_ = 0;
    ++liveRowChanges_;
    std::vector<std::uint32_t>().swap(changedRows_);
    // Once the rows are gone no list of changes can be accurate, so the overflow flag tells
    // readers that everything changed.
    changesOverflowed_ = true;
}

void ReportList::LoadRows() {}

int ReportList::CompareRows(int column, const ReportRow& a, const ReportRow& b) const {
    return a.CompareColumn(column, b);
}

std::optional<std::int64_t> ReportList::SortNumber(int column, const ReportRow& row) const {
    return row.SortNumber(column);
}

int ReportList::CompareRowsOrTexts(int column,
                                   std::size_t a,
                                   std::size_t b,
                                   std::u16string& bufferA,
                                   std::u16string& bufferB) const {
    const int result = CompareRows(column, RowByIndex(a), RowByIndex(b));
    if (result != kNoOpinion) {
        return result;
    }
    // Separate buffers keep the first text's view valid while the second text is fetched.
    return CompareTextNoCase(GetColumnText(a, column, bufferA), GetColumnText(b, column, bufferB));
}

int ReportList::GetRowImage(const ReportRow&) const {
    return 0;
}

std::u16string ReportList::GetTitle() const {
    if (titleId_ == 0 || platform_.text == nullptr) {
        return {};
    }
    return platform_.text->LoadText(titleId_);
}

void ReportList::OnRowAdded() {
    if (rowAddedObserver_ != nullptr) {
        rowAddedObserver_->RowAdded(RowCount());
    }
}

std::u16string ReportList::GetProgressFormat() const {
    return {};
}

bool ReportList::IsColumnSearchable(int column) const {
    // Only column 0 is searchable by default.
    return column == 0;
}

bool ReportList::IsRowShown(const ReportRow&, std::size_t) const {
    return true;
}

bool ReportList::ShowsEveryLiveRow() const {
    return false;
}

void ReportList::GetRowColors(const ReportRow&, RowColors&) const {}

void ReportList::OnRowStored(std::size_t) {}

}  // namespace zembrin
