/*
 * Builds column definitions from a built-in table, orders the visible columns by position and
 * works out sort keys; ReportColumns ties these to an optional ListControl. Attach has to come
 * first: it fills the definitions, resets the layout record and marks every column visible. After
 * that, ComputeVisibleColumns, ReadLayout and ApplyLayout use the bound control, or the layout
 * record when there is none. SelectSortKey keeps the saved key, the current key and the header
 * mark in step.
 */
#include "report/report_columns.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace zembrin {

namespace {

// Narrows to 16 bits by saturating instead of wrapping: 40000 becomes 32767 and -40000 becomes
// -32768.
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
    // Every identifier gets an entry first, so a column the table skips still has its identifier
    // and a usable width.
    for (int id = 0; id < kReportColumnCount; ++id) {
        columns.Defs[static_cast<std::size_t>(id)].Id = id;
        columns.Defs[static_cast<std::size_t>(id)].DefaultWidth = kAttachedLayoutWidth;
    }
    // A later row with the same identifier overwrites the earlier row's width, and also its titles
    // when its title identifier qualifies.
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
            // The tag title is the text at the same identifier offset by kBuiltInText.
            exportDef.TagTitle = text->LoadText(entry.TitleId + kBuiltInText);
        }
    }
    return columns;
}

std::size_t OrderVisibleColumns(std::span<const std::optional<ColumnState>> columns,
                                std::span<int> out) {
    const int count = static_cast<int>(columns.size());
    std::size_t visible = 0;
    // Scans every column once per position, so the output follows position order and ties keep
    // identifier order. For three shown columns with orders 2, 0, 0 the result is 1, 2, 0.
    for (int position = 0; position < count; ++position) {
        for (int column = 0; column < count; ++column) {
            const std::optional<ColumnState>& state = columns[static_cast<std::size_t>(column)];
            if (!state || state->Width <= 0) {
                continue;
            }
            if (std::clamp(state->Order, 0, count - 1) != position) {
                continue;
            }
            // Writing stops at the end of out, and the returned count includes only the entries
            // actually written.
            if (visible < out.size()) {
                out[visible++] = column;
            }
        }
    }
    return visible;
}

SortKey NextSortKey(SortKey saved, std::uint32_t requested, bool keepDirection) {
    SortKey key = requested == kSortBySavedKey ? saved : requested;
    // Unless keepDirection is set, a request for the saved key's column flips the kSortDescending
    // bit of the saved key. This includes kSortBySavedKey itself. Example: saved key is column 3
    // ascending and column 3 is requested, giving column 3 descending.
    if (!keepDirection && SortColumn(key) == SortColumn(saved)) {
        key = saved ^ kSortDescending;
    }
    return key;
}

// --- ReportColumns ---

bool ReportColumns::Attach(ListControl* control,
                           std::span<const ColumnTableEntry> table,
                           const TextSource* text) {
    // Both vectors are built in a local first, so an allocation failure returns before any member
    // changes.
    try {
        ColumnDefinitions columns = BuildColumnDefinitions(table, text);
        defs_ = std::move(columns.Defs);
        exportDefs_ = std::move(columns.Export);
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
    return true;
}

void ReportColumns::ComputeVisibleColumns() {
    std::array<std::optional<ColumnState>, kReportColumnCount> states;
    const int count = ColumnCount();
    for (int column = 0; column < count; ++column) {
        const auto index = static_cast<std::size_t>(column);
        if (control_ != nullptr) {
            // A column the control cannot report yields no state, and OrderVisibleColumns then
            // treats it as hidden.
            states[index] = control_->GetColumn(column);
        } else {
            states[index] = ColumnState{layout_[index].Width, layout_[index].Position};
        }
    }
    visibleCount_ =
        OrderVisibleColumns(std::span(states.data(), static_cast<std::size_t>(count)), visible_);
}

void ReportColumns::ReadLayout() {
    if (control_ == nullptr) {
        // Without a control the layout record is the layout.
        return;
    }
    // Clearing first leaves any unreadable column at the default entry instead of a stale one.
    layout_.fill(ColumnLayout{});
    const int count = std::min(ColumnCount(), kReportColumnCount);
    for (int column = 0; column < count; ++column) {
        if (const std::optional<ColumnState> state = control_->GetColumn(column)) {
            layout_[static_cast<std::size_t>(column)] = {ClampToShort(state->Width),
                                                         ClampToShort(state->Order)};
        }
    }
}

void ReportColumns::ApplyLayout() {
    if (control_ == nullptr) {
        return;
    }
    const auto count = static_cast<std::size_t>(std::min(ColumnCount(), kReportColumnCount));
    for (const LayoutStep& step : PlanLayout(std::span(layout_.data(), count))) {
        control_->SetColumn(step.Column, step.Order,
                            step.SetWidth ? std::optional<int>(step.Width) : std::nullopt);
    }
}

bool ReportColumns::PersistLayout(SettingsStore& store) {
    // Saving has to pull the live layout from the control before writing. Loading applies the
    // layout only after a successful exchange, so a failed read leaves the control as it was.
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

SortKey ReportColumns::SelectSortKey(std::uint32_t requested, bool keepDirection) {
    const SortKey key = NextSortKey(savedKey_, requested, keepDirection);
    savedKey_ = key;
    // Every mark is cleared before one is set, so at most one header shows a mark.
    if (control_ != nullptr && control_->HasSortMarks()) {
        const int count = ColumnCount();
        for (int column = 0; column < count; ++column) {
            control_->SetSortMark(column, std::nullopt);
        }
        // A key whose column is not below the column count leaves all marks cleared.
        if (SortColumn(key) < count) {
            control_->SetSortMark(SortColumn(key), IsSortDescending(key) ? kSortDescendingImage
                                                                         : kSortAscendingImage);
        }
    }
    // The current key changes even when the control shows no marks.
    currentKey_ = key;
    return key;
}

}  // namespace zembrin
