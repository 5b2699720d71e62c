// The stored forms of the report list's column layout and sort key: the "Columns" and "Sort"
// values of the settings file, the rules that decide which stored layout is put back, and the
// order in which it is applied to the list view's columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "support/settings_store.h"

namespace zembrin {

// The stored layout always has one entry per column identifier 0-16.
inline constexpr std::size_t kLayoutColumnCount = 17;
// Per column: width and position, each two bytes little-endian.
inline constexpr std::size_t kLayoutByteCount = 4 * kLayoutColumnCount;

inline constexpr std::u16string_view kColumnsKey = u"Columns";
inline constexpr std::u16string_view kSortKey = u"Sort";

// One column's width (pixels; 0 hides the column) and display position.
struct ColumnLayout {
    std::int16_t Width = 0;
    std::int16_t Position = 0;

    friend bool operator==(const ColumnLayout&, const ColumnLayout&) = default;
};

using LayoutEntries = std::array<ColumnLayout, kLayoutColumnCount>;

// Stored widths from this value up (and negative ones) are not applied; the position still is.
inline constexpr int kMaxAppliedWidth = 2000;

// The "Columns" bytes: per column identifier, Width then Position, little-endian.
std::array<std::uint8_t, kLayoutByteCount> LayoutToBytes(const LayoutEntries& layout);
LayoutEntries LayoutFromBytes(std::span<const std::uint8_t, kLayoutByteCount> bytes);

// A layout is put back only when fewer than two of its columns stand at position 0 (an all-zero
// value has every column there).
bool IsLayoutValid(std::span<const ColumnLayout> layout);

// One column change of ApplyLayout: move Column to display position Order and, when SetWidth,
// give it Width.
struct LayoutStep {
    int Column = 0;
    int Order = 0;
    bool SetWidth = false;
    int Width = 0;

    friend bool operator==(const LayoutStep&, const LayoutStep&) = default;
};

// The changes that put a layout back, in rising position order so that every column lands at
// its position: for each position p of 0 .. count - 1 the first column (by identifier) stored at
// p, with its width when 0 <= width < kMaxAppliedWidth. Columns whose position is outside the
// range are left alone. No changes for an invalid layout.
std::vector<LayoutStep> PlanLayout(std::span<const ColumnLayout> layout);

// The sort key: the column identifier in the low 12 bits, kSortDescending for the reversed order.
using SortKey = std::uint32_t;
inline constexpr SortKey kSortColumnMask = 0x0FFF;
inline constexpr SortKey kSortDescending = 0x1000;

constexpr int SortColumn(SortKey key) {
    return static_cast<int>(key & kSortColumnMask);
}
constexpr bool IsSortDescending(SortKey key) {
    return (key & kSortDescending) != 0;
}

// A "Sort" value as read from the file: its column and direction bits as a key (other bits are
// ignored), or nothing when that column is not one of a list with columnCount columns.
std::optional<SortKey> SortKeyFromStored(std::int32_t value,
                                         std::size_t columnCount = kLayoutColumnCount);

// The stored part of the report list's layout pass, after the main window's own values.
// Saving writes "Columns" from layout (the caller read it from the list first) and "Sort" from
// savedKey. Loading reads "Columns" over layout's own bytes (bytes the value does not supply keep
// the earlier contents) and keeps the result only when the value held bytes and the layout is
// valid; it reads "Sort" into savedKey when the stored key names one of the columns. The answer,
// when loading, says whether layout now holds a stored layout to apply; when saving, whether
// both values were written.
bool ExchangeLayout(SettingsStore& store, LayoutEntries& layout, SortKey& savedKey);

}  // namespace zembrin
