// The rules of the column settings dialog that do not need the dialog: the order in which it
// lists the columns, the widths it offers for hidden columns, the default layout, the widths a
// user may type, and how the checked and ordered list becomes the layout that OK applies.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "report/column_layout.h"
#include "report/report_view.h"

namespace zembrin {

// A column's default width when the list gives no column definitions.
inline constexpr int kFallbackDefaultWidth = 120;
// The width a checked column gets on OK when its working width is 0.
inline constexpr int kShownColumnWidth = 100;
// The width box takes 1 .. kMaxTypedWidth (three digits).
inline constexpr int kMaxTypedWidth = 999;
inline constexpr int kWidthBoxLimit = 3;  // characters

// Every column's default width: the definition's, or kFallbackDefaultWidth for a column without
// one. The answer has columnCount entries.
std::vector<int> ColumnDefaultWidths(std::span<const ColumnDef> defs, std::size_t columnCount);

// The columns in the order the dialog lists them: for each display position from 0 to
// count - 1, the columns standing there in identifier order. A column whose position is outside
// that range is not listed.
std::vector<int> ColumnSettingsOrder(std::span<const ColumnLayout> layout);

// A listed column that is hidden (width 0 or less) offers its default width, so that it gets that
// width once it is shown. Answers whether the column is visible (checked).
bool OfferColumn(ColumnLayout& entry, int defaultWidth);

// The default button: every column back at its own position with its default width.
void ResetColumnLayout(std::span<ColumnLayout> layout, std::span<const int> defaultWidths);

// A width typed into the width box: 1 .. kMaxTypedWidth, anything else (empty, 0, not digits)
// is no width.
std::optional<int> ParseTypedWidth(std::u16string_view text);

// One item of the dialog's list as OK finds it.
struct ColumnSettingsItem {
    int Column = 0;
    bool Checked = false;
};

// OK: each listed column stands at its item's position; an unchecked one gets width 0, a checked
// one without a width (0 or less) gets kShownColumnWidth. Columns that are not listed keep their
// entries; items naming no column of the layout are passed over.
void CollectColumnSettings(std::span<const ColumnSettingsItem> items,
                           std::span<ColumnLayout> layout);

// Which move buttons an item allows: up unless it is the first item, down unless it is the last.
struct MoveButtons {
    bool Up = false;
    bool Down = false;
};
MoveButtons MoveButtonsFor(int item, int itemCount);

}  // namespace zembrin
