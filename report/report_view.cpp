#include "report/report_view.h"

#include "support/text_util.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace zembrin {

// --- pure rules ---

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
    std::array<std::u16string, kWorkBufferCount> buffers;
    try {
        for (std::u16string& buffer : buffers) {
            buffer.reserve(kWorkBufferSize);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!columns_.Attach(control, table, list_.GetPlatform().text)) {
        return false;
    }
    buffers_.swap(buffers);
    control_ = control;
    ForgetShownTexts();
    return true;
}

void ReportView::ForgetShownTexts() {
    for (ShownTexts& texts : shown_) {
        texts.Forget();
    }
    expectedItems_ = -1;
}

void ReportView::ForgetRow(std::size_t row) {
    shown_[row].Forget();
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
        }
    }
    if (changed) {
        swap(shown, scratch_);
    }
}

void ReportView::Sort(std::uint32_t requested, bool keepDirection) {
    columns_.SelectSortKey(requested, keepDirection);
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
        result = list_.CompareRowsOrTexts(SortColumn(columns_.CurrentSortKey()), a, b, buffers_[0],
                                          buffers_[1]);
    } catch (...) {
        return 0;
    }
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return IsSortDescending(columns_.CurrentSortKey()) ? -result : result;
}

int ReportView::CompareItems(std::uintptr_t a, std::uintptr_t b) noexcept {
    return CompareRowIndexes(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
}

std::optional<std::u16string> ReportView::RowAddedText(std::size_t rowCount) const {
    if (rowCount == 0 || rowCount % kProgressStep != 0) {
        return std::nullopt;
    }
    return ProgressText(list_.GetProgressFormat(), rowCount);
}

}  // namespace zembrin
