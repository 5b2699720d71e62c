#include "report/report_view.h"

#include "support/text_util.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace zembrin {

namespace {

std::int16_t ClampToShort(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

// --- pure rules ---

ColumnDefinitions BuildColumnDefinitions(std::span<const ColumnTableEntry> table,
                                         const TextSource* text) {
    ColumnDefinitions columns;
    columns.Defs.resize(kReportColumnCount);
    columns.Export.resize(kReportColumnCount);
    for (int id = 0; id < kReportColumnCount; ++id) {
        columns.Defs[static_cast<std::size_t>(id)].Id = id;
        columns.Defs[static_cast<std::size_t>(id)].DefaultWidth = kAttachedLayoutWidth;
    }
    for (const ColumnTableEntry& entry : table) {
        if (entry.Id < 0 || entry.Id >= kReportColumnCount) {
            continue;
        }
        ColumnDef& def = columns.Defs[static_cast<std::size_t>(entry.Id)];
        ColumnExportDef& exportDef = columns.Export[static_cast<std::size_t>(entry.Id)];
        def.DefaultWidth = entry.DefaultWidth;
        // Only a title given as a string identifier is turned into text.
        if (text != nullptr && entry.TitleId != 0 && entry.TitleId < kBuiltInText) {
            def.Title = text->LoadText(entry.TitleId);
            exportDef.TagTitle = text->LoadText(entry.TitleId + kBuiltInText);
        }
    }
    return columns;
}

std::size_t OrderVisibleColumns(std::span<const std::optional<ColumnState>> columns,
                                std::span<int> out) {
    const int count = static_cast<int>(columns.size());
    std::size_t visible = 0;
    for (int position = 0; position < count; ++position) {
        for (int column = 0; column < count; ++column) {
            const std::optional<ColumnState>& state = columns[static_cast<std::size_t>(column)];
            if (!state || state->Width <= 0) {
                continue;
            }
            if (std::clamp(state->Order, 0, count - 1) != position) {
                continue;
            }
            if (visible < out.size()) {
                out[visible++] = column;
            }
        }
    }
    return visible;
}

SortKey NextSortKey(SortKey saved, std::uint32_t requested, bool keepDirection) {
    SortKey key = requested == kSortBySavedKey ? saved : requested;
    if (!keepDirection && SortColumn(key) == SortColumn(saved)) {
        key = saved ^ kSortDescending;
    }
    return key;
}

std::optional<std::u16string> ProgressText(std::u16string_view format, std::size_t rowCount) {
    if (rowCount == 0 || rowCount % kProgressStep != 0 || format.empty()) {
        return std::nullopt;
    }
    std::u16string text = FillNumber(format, static_cast<long long>(rowCount));
    if (text.size() > kMaxProgressTextCount) {
        text.resize(kMaxProgressTextCount);
    }
    return text;
}

// --- ShownTexts ---

std::u16string_view ShownTexts::Text(int column) const {
    if (!known_ || column < 0 || column >= added_) {
        return {};
    }
    const std::size_t begin = column == 0 ? 0 : ends_[static_cast<std::size_t>(column) - 1];
    return std::u16string_view(joined_).substr(begin,
                                               ends_[static_cast<std::size_t>(column)] - begin);
}

void ShownTexts::Forget() {
    joined_.clear();
    added_ = 0;
    known_ = false;
}

void ShownTexts::Begin() {
    joined_.clear();
    added_ = 0;
    known_ = true;
}

void ShownTexts::Add(std::u16string_view text) {
    if (added_ >= kReportColumnCount) {
        return;
    }
    // Column texts are cut at kMaxColumnTextCount characters, so the 17 of them fit the ends.
    const std::size_t room = std::numeric_limits<std::uint16_t>::max() - joined_.size();
    joined_.append(text.substr(0, std::min(text.size(), room)));
    ends_[static_cast<std::size_t>(added_++)] = static_cast<std::uint16_t>(joined_.size());
}

void swap(ShownTexts& a, ShownTexts& b) noexcept {
    a.joined_.swap(b.joined_);
    std::swap(a.ends_, b.ends_);
    std::swap(a.added_, b.added_);
    std::swap(a.known_, b.known_);
}

// --- ReportView ---

ReportView::ReportView(ReportList& list) : list_(list) {}

ReportView::~ReportView() = default;

bool ReportView::Attach(ListControl* control, std::span<const ColumnTableEntry> table) {
    try {
        ColumnDefinitions columns = BuildColumnDefinitions(table, list_.GetPlatform().text);
        std::array<std::u16string, kWorkBufferCount> buffers;
        for (std::u16string& buffer : buffers) {
            buffer.reserve(kWorkBufferSize);
        }
        defs_ = std::move(columns.Defs);
        exportDefs_ = std::move(columns.Export);
        buffers_.swap(buffers);
    } catch (const std::bad_alloc&) {
        return false;
    }
    control_ = control;
    for (std::size_t column = 0; column < layout_.size(); ++column) {
        layout_[column].Width = kAttachedLayoutWidth;
        layout_[column].Position = static_cast<std::int16_t>(column);
    }
    visibleCount_ = static_cast<std::size_t>(ColumnCount());
    for (std::size_t column = 0; column < visibleCount_; ++column) {
        visible_[column] = static_cast<int>(column);
    }
    ForgetShownTexts();
    return true;
}

void ReportView::ComputeVisibleColumns() {
    std::array<std::optional<ColumnState>, kReportColumnCount> states;
    const int count = ColumnCount();
    for (int column = 0; column < count; ++column) {
        const auto index = static_cast<std::size_t>(column);
        if (control_ != nullptr) {
            states[index] = control_->GetColumn(column);
        } else {
            states[index] = ColumnState{layout_[index].Width, layout_[index].Position};
        }
    }
    visibleCount_ =
        OrderVisibleColumns(std::span(states.data(), static_cast<std::size_t>(count)), visible_);
}

void ReportView::ForgetShownTexts() {
    for (ShownTexts& texts : shown_) {
        texts.Forget();
    }
    RefreshAllTexts();
    expectedItems_ = -1;
}

void ReportView::SetSkipUnchangedRecords(bool on) {
    skipUnchanged_ = on;
    if (!on) {
        std::vector<unsigned char>().swap(records_);
        std::vector<unsigned char>().swap(recordKept_);
    }
}

void ReportView::RefreshAllTexts() {
    std::fill(recordKept_.begin(), recordKept_.end(), 0);
}

void ReportView::ForgetRow(std::size_t row) {
    shown_[row].Forget();
    if (row < recordKept_.size()) {
        recordKept_[row] = 0;
    }
}

std::span<const unsigned char> ReportView::RecordBytes(std::size_t row) const {
    // The whole record, whatever the row class: from the start of the most derived object.
    const void* record = dynamic_cast<const void*>(&list_.RowByIndex(row));
    return {static_cast<const unsigned char*>(record), recordSize_};
}

bool ReportView::RecordUnchanged(std::size_t row) const {
    if (row >= recordKept_.size() || recordKept_[row] == 0) {
        return false;
    }
    const std::span<const unsigned char> bytes = RecordBytes(row);
    return std::equal(bytes.begin(), bytes.end(), records_.begin() + row * recordSize_);
}

void ReportView::KeepRecord(std::size_t row) {
    if (row >= recordKept_.size()) {
        return;
    }
    const std::span<const unsigned char> bytes = RecordBytes(row);
    std::copy(bytes.begin(), bytes.end(), records_.begin() + row * recordSize_);
    recordKept_[row] = 1;
}

void ReportView::Changing() {
    if (!redrawSuspended_) {
        control_->SuspendRedraw();
        redrawSuspended_ = true;
    }
}

void ReportView::SyncListView() {
    const std::size_t rowCount = list_.RowCount();
    for (std::size_t index = 0; index < rowCount; ++index) {
        ReportRow& row = list_.RowByIndex(index);
        row.DisplayMark = (!row.IsFree() && list_.IsRowShown(row, index)) ? 1 : 0;
    }
    if (control_ == nullptr) {
        return;
    }
    try {
        shown_.resize(rowCount);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (skipUnchanged_) {
        try {
            if (recordSize_ != list_.GetRowSize()) {
                recordSize_ = list_.GetRowSize();
                records_.clear();
                recordKept_.clear();
            }
            records_.resize(rowCount * recordSize_);
            recordKept_.resize(rowCount);
        } catch (const std::bad_alloc&) {
            // Without room for the copies every row's texts are fetched.
            std::vector<unsigned char>().swap(records_);
            std::vector<unsigned char>().swap(recordKept_);
        }
    }

    // The control paints once, after all changes.
    struct RedrawGuard {
        ReportView& view;
        ~RedrawGuard() {
            if (view.redrawSuspended_) {
                view.redrawSuspended_ = false;
                view.control_->ResumeRedraw();
            }
        }
    } redraw{*this};

    const int itemCount = control_->ItemCount();
    if (itemCount != expectedItems_) {
        // Items came or went elsewhere: what they show is read back from the control.
        ForgetShownTexts();
    }
    try {
        // From the last item to the first, so that a deletion keeps the remaining indexes.
        for (int item = itemCount - 1; item >= 0; --item) {
            const std::optional<std::uintptr_t> data = control_->ItemData(item);
            if (!data || *data >= rowCount) {
                continue;
            }
            const auto index = static_cast<std::size_t>(*data);
            ReportRow& row = list_.RowByIndex(index);
            if (row.DisplayMark == 0) {
                // A second item of a row that already has one goes as well; what the row's
                // remaining item shows is still known then.
                const bool duplicate = !row.IsFree() && list_.IsRowShown(row, index);
                Changing();
                if (control_->DeleteItem(item) && !duplicate) {
                    ForgetRow(index);
                }
                continue;
            }
            row.DisplayMark = 0;
            RefreshItem(item, index);
        }
        for (std::size_t index = 0; index < rowCount; ++index) {
            ReportRow& row = list_.RowByIndex(index);
            if (row.DisplayMark == 0) {
                continue;
            }
            row.ImageIndex = list_.GetRowImage(row);
            row.DisplayMark = 0;
            const std::u16string_view first = list_.GetColumnText(index, 0, buffers_[0]);
            Changing();
            const std::optional<int> item = control_->AppendItem(first, row.ImageIndex, index);
            if (!item) {
                continue;
            }
            // A new item shows its first text and empty sub-items.
            ShownTexts& shown = shown_[index];
            shown.Begin();
            shown.Add(first);
            for (int column = 1; column < kReportColumnCount; ++column) {
                shown.Add({});
            }
            if (index < recordKept_.size()) {
                recordKept_[index] = 0;
            }
            RefreshItem(*item, index);
        }
    } catch (const std::bad_alloc&) {
        ForgetShownTexts();
        return;
    }
    expectedItems_ = control_->ItemCount();
}

void ReportView::RefreshItem(int item, std::size_t row) {
    ShownTexts& shown = shown_[row];
    if (shown.Known() && RecordUnchanged(row)) {
        return;
    }
    const int count = ColumnCount();
    if (!shown.Known()) {
        scratch_.Begin();
        for (int column = 0; column < count; ++column) {
            std::u16string& text = buffers_[2];
            if (!control_->GetItemText(item, column, text)) {
                text.clear();
            }
            scratch_.Add(text);
        }
        swap(shown, scratch_);
    }
    scratch_.Begin();
    bool changed = false;
    bool refused = false;
    for (int column = 0; column < count; ++column) {
        const std::u16string_view text = list_.GetColumnText(row, column, buffers_[0]);
        const std::u16string_view old = shown.Text(column);
        if (text == old) {
            scratch_.Add(text);
            continue;
        }
        changed = true;
        Changing();
        if (control_->SetItemText(item, column, text)) {
            scratch_.Add(text);
        } else {
            // The item still shows the old text; the next sync tries again.
            scratch_.Add(old);
            refused = true;
        }
    }
    if (changed) {
        swap(shown, scratch_);
    }
    if (refused) {
        if (row < recordKept_.size()) {
            recordKept_[row] = 0;
        }
    } else {
        KeepRecord(row);
    }
}

void ReportView::Sort(std::uint32_t requested, bool keepDirection) {
    const SortKey key = NextSortKey(savedKey_, requested, keepDirection);
    savedKey_ = key;
    if (control_ != nullptr && control_->HasSortMarks()) {
        const int count = ColumnCount();
        for (int column = 0; column < count; ++column) {
            control_->SetSortMark(column, std::nullopt);
        }
        if (SortColumn(key) < count) {
            control_->SetSortMark(SortColumn(key), IsSortDescending(key) ? kSortDescendingImage
                                                                         : kSortAscendingImage);
        }
    }
    currentKey_ = key;
    if (control_ != nullptr) {
        control_->SortItems(*this);
    }
}

int ReportView::CompareRowIndexes(std::size_t a, std::size_t b) noexcept {
    const std::size_t count = list_.RowCount();
    if (a >= count || b >= count) {
        return 0;
    }
    int result = 0;
    try {
        result = list_.CompareRowsOrTexts(SortColumn(currentKey_), a, b, buffers_[0], buffers_[1]);
    } catch (...) {
        return 0;
    }
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return IsSortDescending(currentKey_) ? -result : result;
}

int ReportView::CompareItems(std::uintptr_t a, std::uintptr_t b) noexcept {
    return CompareRowIndexes(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
}

void ReportView::ReadLayout() {
    if (control_ == nullptr) {
        // Without a control the layout record is the layout.
        return;
    }
    layout_.fill(ColumnLayout{});
    const int count = std::min(ColumnCount(), kReportColumnCount);
    for (int column = 0; column < count; ++column) {
        if (const std::optional<ColumnState> state = control_->GetColumn(column)) {
            layout_[static_cast<std::size_t>(column)] = {ClampToShort(state->Width),
                                                         ClampToShort(state->Order)};
        }
    }
}

void ReportView::ApplyLayout() {
    if (control_ == nullptr) {
        return;
    }
    const auto count = static_cast<std::size_t>(std::min(ColumnCount(), kReportColumnCount));
    for (const LayoutStep& step : PlanLayout(std::span(layout_.data(), count))) {
        control_->SetColumn(step.Column, step.Order,
                            step.SetWidth ? std::optional<int>(step.Width) : std::nullopt);
    }
}

bool ReportView::PersistLayout(SettingsStore& store) {
    if (!store.IsLoading()) {
        ReadLayout();
        return ExchangeLayout(store, layout_, savedKey_);
    }
    if (!ExchangeLayout(store, layout_, savedKey_)) {
        return false;
    }
    ApplyLayout();
    return true;
}

std::optional<std::u16string> ReportView::RowAddedText(std::size_t rowCount) const {
    if (rowCount == 0 || rowCount % kProgressStep != 0) {
        return std::nullopt;
    }
    return ProgressText(list_.GetProgressFormat(), rowCount);
}

}  // namespace zembrin
