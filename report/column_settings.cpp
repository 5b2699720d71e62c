#include "report/column_settings.h"

#include <limits>

namespace zembrin {

std::vector<int> ColumnDefaultWidths(std::span<const ColumnDef> defs, std::size_t columnCount) {
    std::vector<int> widths(columnCount, kFallbackDefaultWidth);
    for (std::size_t column = 0; column < columnCount && column < defs.size(); ++column) {
        widths[column] = defs[column].DefaultWidth;
    }
    return widths;
}

std::vector<int> ColumnSettingsOrder(std::span<const ColumnLayout> layout) {
    const int count = static_cast<int>(layout.size());
    std::vector<int> order;
    order.reserve(layout.size());
    for (int position = 0; position < count; ++position) {
        for (int column = 0; column < count; ++column) {
            if (layout[static_cast<std::size_t>(column)].Position == position) {
                order.push_back(column);
            }
        }
    }
    return order;
}

bool OfferColumn(ColumnLayout& entry, int defaultWidth) {
    const bool visible = entry.Width > 0;
    if (!visible) {
        entry.Width = static_cast<std::int16_t>(defaultWidth);
    }
    return visible;
}

void ResetColumnLayout(std::span<ColumnLayout> layout, std::span<const int> defaultWidths) {
    for (std::size_t column = 0; column < layout.size(); ++column) {
        layout[column].Position = static_cast<std::int16_t>(column);
        layout[column].Width = static_cast<std::int16_t>(
            column < defaultWidths.size() ? defaultWidths[column] : kFallbackDefaultWidth);
    }
}

std::optional<int> ParseTypedWidth(std::u16string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(kWidthBoxLimit)) {
        return std::nullopt;
    }
    int width = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        width = width * 10 + (c - u'0');
    }
    if (width < 1 || width > kMaxTypedWidth) {
        return std::nullopt;
    }
    return width;
}

void CollectColumnSettings(std::span<const ColumnSettingsItem> items,
                           std::span<ColumnLayout> layout) {
    for (std::size_t index = 0; index < items.size(); ++index) {
        const int column = items[index].Column;
        if (column < 0 || static_cast<std::size_t>(column) >= layout.size() ||
            index > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
            continue;
        }
        ColumnLayout& entry = layout[static_cast<std::size_t>(column)];
        entry.Position = static_cast<std::int16_t>(index);
        if (!items[index].Checked) {
            entry.Width = 0;
        } else if (entry.Width <= 0) {
            entry.Width = kShownColumnWidth;
        }
    }
}

MoveButtons MoveButtonsFor(int item, int itemCount) {
    return {item > 0, item >= 0 && item + 1 < itemCount};
}

}  // namespace zembrin
