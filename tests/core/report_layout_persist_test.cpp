/*
 * Checks how a list's column layout and sort key are stored and restored. A layout is 17 pairs of
 * width and position, turned into bytes and then into hex text. PlanLayout checks a layout and
 * turns it into steps ordered by position, each saying whether a column's width is applied. Stored
 * sort values are decoded into sort keys. ExchangeLayout writes or reads the "Columns" and "Sort"
 * values through a settings store, in the direction the store was built for.
 */
#include "report/column_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/hex.h"
#include "tests/core/settings_test_store.h"

namespace zembrin {
namespace {

using test::KeyValues;
using test::MemoryStore;

// The layout the list starts with: the name column 100 pixels wide, the others 80, in order.
LayoutEntries BuiltLayout() {
    // A value-initialised LayoutEntries starts with every width and position at zero, as in the
    // "all zero" cases below.
    LayoutEntries layout;
    for (std::size_t column = 0; column < layout.size(); ++column) {
        layout[column].Width = column == 0 ? 100 : 80;
        layout[column].Position = static_cast<std::int16_t>(column);
    }
    return layout;
}

// A layout in which every column has its own position: column c stands at (c + shift) mod 17.
LayoutEntries RotatedLayout(int shift) {
    LayoutEntries layout = BuiltLayout();
    for (std::size_t column = 0; column < layout.size(); ++column) {
        // With shift 3, column 14 stands at position 0 and column 0 at position 3. Widths 50 to 66
        // tell each column apart.
        layout[column].Position = static_cast<std::int16_t>((column + shift) % layout.size());
        layout[column].Width = static_cast<std::int16_t>(50 + column);
    }
    return layout;
}

TEST(LayoutValueTest, ColumnsValueIsWidthThenPositionPerColumn) {
    const std::u16string text = EncodeHexBytes(LayoutToBytes(BuiltLayout()));
    // 17 columns times 4 bytes is 68 bytes. Two digits each, with single spaces between, gives 68
    // * 3 - 1 = 203 characters.
    EXPECT_EQ(text.size(), 203u);
    // Each 16-bit value is little-endian, width first: 100 is 64 00 at position 00 00, then 80 is
    // 50 00 at position 1. 35 characters cover the first 12 bytes.
    EXPECT_EQ(text.substr(0, 35), u"64 00 00 00 50 00 01 00 50 00 02 00");
    // The last column is width 80 (50 00) at position 16 (10 00).
    EXPECT_EQ(text.substr(text.size() - 11), u"50 00 10 00");

    LayoutEntries odd = BuiltLayout();
    odd[3] = {-1, 300};
    odd[16] = {static_cast<std::int16_t>(-32768), 32767};
    const auto bytes = LayoutToBytes(odd);
    // Column 3 takes bytes 12 to 15. Width -1 is FF FF and position 300 = 0x012C is 2C 01.
    EXPECT_EQ(EncodeHexBytes(std::span(bytes).subspan(12, 4)), u"FF FF 2C 01");
    EXPECT_EQ(LayoutFromBytes(bytes), odd);
}

TEST(LayoutPlanTest, WhichColumnsMoveAndWhichGetTheirWidth) {
    // Two or more columns at position 0 make the whole layout invalid.
    EXPECT_TRUE(PlanLayout(LayoutEntries{}).empty());
    LayoutEntries twoAtZero = BuiltLayout();
    twoAtZero[5].Position = 0;
    EXPECT_FALSE(IsLayoutValid(twoAtZero));
    EXPECT_TRUE(PlanLayout(twoAtZero).empty());

    // A valid layout is applied in rising position order.
    const std::vector<LayoutStep> rotated = PlanLayout(RotatedLayout(3));
    ASSERT_EQ(rotated.size(), kLayoutColumnCount);
    for (std::size_t p = 0; p < rotated.size(); ++p) {
        // Position p holds column (p - 3) mod 17. For p = 0 that is column 14, moved to order 0
        // with its width 64 applied.
        const int column = static_cast<int>((p + kLayoutColumnCount - 3) % kLayoutColumnCount);
        EXPECT_EQ(rotated[p], (LayoutStep{column, static_cast<int>(p), true, 50 + column}));
    }

    struct Case {
        const char* what;
        ColumnLayout column4;
        std::optional<LayoutStep> step4;  // the change of column 4, if any
    };
    // Widths 0 to 1999 are applied, and other widths give a move without a width. A position
    // outside 0 to 16 gives column 4 no step. When two columns share a position, the lower column
    // index keeps it. With width 2000 at position 9, column 4 still moves, because column 9 also
    // stands at 9 but comes after.
    const Case cases[] = {
        {"width 0 hides", {0, 4}, LayoutStep{4, 4, true, 0}},
        {"width 1999 applies", {1999, 4}, LayoutStep{4, 4, true, 1999}},
        {"width 2000 only moves", {2000, 9}, LayoutStep{4, 9, false, 0}},
        {"negative width only moves", {-5, 4}, LayoutStep{4, 4, false, 0}},
        {"position past the end", {70, 17}, std::nullopt},
        {"negative position", {70, -1}, std::nullopt},
        // Column 4 shares position 3 with column 3, which comes first.
        {"shared position", {70, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        LayoutEntries layout = BuiltLayout();
        layout[4] = c.column4;
        const std::vector<LayoutStep> steps = PlanLayout(layout);
        std::optional<LayoutStep> found;
        for (const LayoutStep& step : steps) {
            if (step.Column == 4) {
                found = step;
            }
        }
        EXPECT_EQ(found, c.step4) << c.what;
        // Steps always come in strictly rising Order, whatever columns were dropped.
        for (std::size_t i = 1; i < steps.size(); ++i) {
            EXPECT_LT(steps[i - 1].Order, steps[i].Order) << c.what;
        }
    }
}

TEST(SortValueTest, StoredKeysKeepColumnAndDirectionAndRejectUnknownColumns) {
    struct Case {
        std::int32_t stored;
        std::optional<SortKey> key;
    };
    // Columns 0 to 16 are kept and 0x1000 marks descending. 0x2001 gives 1 and 0x10010 gives 16,
    // so those higher bits are dropped. Column 17 and 0xFFF give no key. -0x8000 + 2, that is
    // 0xFFFF8002, gives 2.
    const Case cases[] = {
        {0, 0u},
        {4097, 0x1001u},
        {16, 16u},
        {0x1010, 0x1010u},
        {17, std::nullopt},
        {0x1011, std::nullopt},
        {0xFFF, std::nullopt},
        {0x2001, 1u},
        {0x3001, 0x1001u},
        {0x10010, 16u},
        {0x2011, std::nullopt},
        {-1, std::nullopt},
        {-0x8000 + 2, 2u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SortKeyFromStored(c.stored), c.key) << c.stored;
    }
    EXPECT_EQ(SortColumn(0x1001), 1);
    EXPECT_TRUE(IsSortDescending(0x1001));
    EXPECT_FALSE(IsSortDescending(16));
}

TEST(LayoutExchangeTest, SaveWritesColumnsThenSort) {
    MemoryStore store(SettingsDirection::Save);
    LayoutEntries layout = BuiltLayout();
    SortKey key = 0x1003;
    // Saving reports success and leaves exactly two values in the store.
    EXPECT_TRUE(ExchangeLayout(store, layout, key));
    ASSERT_EQ(store.Values().size(), 2u);
    EXPECT_EQ(store.Values()[0].first, u"Columns");
    EXPECT_EQ(store.Values()[0].second, EncodeHexBytes(LayoutToBytes(BuiltLayout())));
    // The sort key is written as a decimal number: 0x1003 is 4099.
    EXPECT_EQ(store.Values()[1], (std::pair<std::u16string, std::u16string>{u"Sort", u"4099"}));
}

TEST(LayoutExchangeTest, LoadKeepsOnlyUsableValues) {
    const std::u16string rotated = EncodeHexBytes(LayoutToBytes(RotatedLayout(5)));
    const std::u16string allZero = EncodeHexBytes(LayoutToBytes(LayoutEntries{}));
    LayoutEntries twoAtZeroLayout = RotatedLayout(5);
    twoAtZeroLayout[0].Position = 0;
    twoAtZeroLayout[1].Position = 0;
    const std::u16string twoAtZero = EncodeHexBytes(LayoutToBytes(twoAtZeroLayout));
    // Only the first two columns stored: the others keep what the list had.
    LayoutEntries partialLayout = BuiltLayout();
    // The hex "78 00 01 00 5A 00 00 00" holds width 120 at position 1 and width 90 at position 0.
    // The 15 columns it does not cover keep their built widths and positions, and the result is
    // valid.
    partialLayout[0] = {120, 1};
    partialLayout[1] = {90, 0};

    struct Case {
        const char* what;
        KeyValues file;
        bool apply;
        LayoutEntries layout;
        SortKey key;
    };
    // The return value follows the layout alone. "all zero" rejects the layout yet still takes
    // sort 2, and 8193 (0x2001) is taken as column 1 while returning false. Sort values naming
    // column 17, 17 and 4113, leave the key at 7.
    const Case cases[] = {
        {"nothing stored", {}, false, BuiltLayout(), 7},
        {"empty values", {{u"Columns", u""}, {u"Sort", u""}}, false, BuiltLayout(), 7},
        {"stored layout and sort",
         {{u"Columns", rotated}, {u"Sort", u"4097"}},
         true,
         RotatedLayout(5),
         0x1001},
        {"all zero", {{u"Columns", allZero}, {u"Sort", u"2"}}, false, BuiltLayout(), 2},
        {"two at zero", {{u"Columns", twoAtZero}}, false, BuiltLayout(), 7},
        {"partial", {{u"Columns", u"78 00 01 00 5A 00 00 00"}}, true, partialLayout, 7},
        {"sort column 17", {{u"Sort", u"17"}}, false, BuiltLayout(), 7},
        {"sort column 17 descending", {{u"Sort", u"4113"}}, false, BuiltLayout(), 7},
        {"sort with an unknown bit", {{u"Sort", u"8193"}}, false, BuiltLayout(), 1},
    };
    for (const Case& c : cases) {
        MemoryStore store(SettingsDirection::Load, c.file);
        // Each case starts from the built layout and key 7, so a value that was not taken shows up
        // as unchanged.
        LayoutEntries layout = BuiltLayout();
        SortKey key = 7;
        EXPECT_EQ(ExchangeLayout(store, layout, key), c.apply) << c.what;
        EXPECT_EQ(layout, c.layout) << c.what;
        EXPECT_EQ(key, c.key) << c.what;
    }
}

}  // namespace
}  // namespace zembrin
