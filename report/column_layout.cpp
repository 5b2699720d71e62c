#include "report/column_layout.h"

namespace zembrin {

namespace {

void PutShort(std::uint8_t* at, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    at[0] = static_cast<std::uint8_t>(bits);
    at[1] = static_cast<std::uint8_t>(bits >> 8);
}

std::int16_t GetShort(const std::uint8_t* at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

}  // namespace

std::array<std::uint8_t, kLayoutByteCount> LayoutToBytes(const LayoutEntries& layout) {
    std::array<std::uint8_t, kLayoutByteCount> bytes{};
    for (std::size_t column = 0; column < layout.size(); ++column) {
        PutShort(&bytes[4 * column], layout[column].Width);
        PutShort(&bytes[4 * column + 2], layout[column].Position);
    }
    return bytes;
}

LayoutEntries LayoutFromBytes(std::span<const std::uint8_t, kLayoutByteCount> bytes) {
    LayoutEntries layout;
    for (std::size_t column = 0; column < layout.size(); ++column) {
        layout[column].Width = GetShort(&bytes[4 * column]);
        layout[column].Position = GetShort(&bytes[4 * column + 2]);
    }
    return layout;
}

bool IsLayoutValid(std::span<const ColumnLayout> layout) {
    int atZero = 0;
    for (const ColumnLayout& entry : layout) {
        if (entry.Position == 0) {
            ++atZero;
        }
    }
    return atZero < 2;
}

std::vector<LayoutStep> PlanLayout(std::span<const ColumnLayout> layout) {
    std::vector<LayoutStep> steps;
    if (!IsLayoutValid(layout)) {
        return steps;
    }
    const int count = static_cast<int>(layout.size());
    for (int position = 0; position < count; ++position) {
        for (int column = 0; column < count; ++column) {
            const ColumnLayout& entry = layout[static_cast<std::size_t>(column)];
            if (entry.Position != position) {
                continue;
            }
            LayoutStep step;
            step.Column = column;
            step.Order = position;
            if (entry.Width >= 0 && entry.Width < kMaxAppliedWidth) {
                step.SetWidth = true;
                step.Width = entry.Width;
            }
            steps.push_back(step);
            break;
        }
    }
    return steps;
}

std::optional<SortKey> SortKeyFromStored(std::int32_t value, std::size_t columnCount) {
    // Only the column and the direction count; other bits of the stored value are ignored.
    const SortKey key = static_cast<SortKey>(value) & (kSortColumnMask | kSortDescending);
    if (static_cast<std::size_t>(SortColumn(key)) >= columnCount) {
        return std::nullopt;
    }
    return key;
}

bool ExchangeLayout(SettingsStore& store, LayoutEntries& layout, SortKey& savedKey) {
    std::array<std::uint8_t, kLayoutByteCount> bytes = LayoutToBytes(layout);
    std::size_t size = bytes.size();
    if (!store.IsLoading()) {
        std::int32_t stored = static_cast<std::int32_t>(savedKey);
        const bool columnsWritten = store.Bytes(kColumnsKey, bytes, size);
        const bool sortWritten = store.Integer(kSortKey, stored);
        return columnsWritten && sortWritten;
    }

    bool apply = false;
    if (store.Bytes(kColumnsKey, bytes, size)) {
        const LayoutEntries read = LayoutFromBytes(bytes);
        if (IsLayoutValid(read)) {
            layout = read;
            apply = true;
        }
    }
    std::int32_t stored = static_cast<std::int32_t>(savedKey);
    store.Integer(kSortKey, stored);
    if (const std::optional<SortKey> key = SortKeyFromStored(stored)) {
        savedKey = *key;
    }
    return apply;
}

}  // namespace zembrin
