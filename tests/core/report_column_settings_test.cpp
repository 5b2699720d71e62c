// The column settings' rules: the order of the dialog's list, the widths offered to hidden
// columns, the default layout, typed widths, and the layout that OK collects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/column_settings.h"

namespace zembrin {
namespace {

LayoutEntries Identity(std::int16_t width = 100) {
    LayoutEntries layout{};
    for (std::size_t column = 0; column < layout.size(); ++column) {
        layout[column] = {width, static_cast<std::int16_t>(column)};
    }
    return layout;
}

TEST(ColumnSettingsTest, ListsColumnsByPositionThenIdentifier) {
    std::vector<ColumnLayout> layout = {{80, 2}, {90, 0}, {0, 1}, {70, 4}, {60, 7}};
    // Position 3 is empty, 4 holds column 3; column 4 stands outside 0..4 and is not listed.
    EXPECT_EQ(ColumnSettingsOrder(layout), (std::vector<int>{1, 2, 0, 3}));
    // Two columns at one position both appear, the lower identifier first.
    layout = {{80, 1}, {90, 0}, {70, 1}};
    EXPECT_EQ(ColumnSettingsOrder(layout), (std::vector<int>{1, 0, 2}));
}

TEST(ColumnSettingsTest, HiddenColumnsOfferTheirDefaultWidth) {
    struct Case {
        std::int16_t width;
        bool visible;
        std::int16_t offered;
    };
    const Case cases[] = {{150, true, 150}, {1, true, 1}, {0, false, 110}, {-5, false, 110}};
    for (const Case& c : cases) {
        ColumnLayout entry{c.width, 3};
        EXPECT_EQ(OfferColumn(entry, 110), c.visible) << c.width;
        EXPECT_EQ(entry, (ColumnLayout{c.offered, 3})) << c.width;
    }
}

TEST(ColumnSettingsTest, DefaultWidthsComeFromTheDefinitionsOrFallBack) {
    std::vector<ColumnDef> defs(3);
    defs[0].DefaultWidth = 100;
    defs[1].DefaultWidth = 80;
    defs[2].DefaultWidth = 140;
    EXPECT_EQ(ColumnDefaultWidths(defs, 3), (std::vector<int>{100, 80, 140}));
    EXPECT_EQ(ColumnDefaultWidths({}, 2), (std::vector<int>{120, 120}));
    EXPECT_EQ(ColumnDefaultWidths(defs, 4), (std::vector<int>{100, 80, 140, 120}));
}

TEST(ColumnSettingsTest, DefaultPutsEveryColumnBackAtItsPlaceAndWidth) {
    LayoutEntries layout{};
    layout[0] = {0, 5};
    layout[5] = {300, 0};
    std::vector<int> widths(kLayoutColumnCount);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        widths[column] = 60 + static_cast<int>(column);
    }
    ResetColumnLayout(layout, widths);
    for (std::size_t column = 0; column < layout.size(); ++column) {
        EXPECT_EQ(layout[column], (ColumnLayout{static_cast<std::int16_t>(60 + column),
                                                static_cast<std::int16_t>(column)}));
    }
}

TEST(ColumnSettingsTest, TypedWidthsFromOneTo999Count) {
    const std::pair<std::u16string_view, std::optional<int>> cases[] = {
        {u"1", 1},
        {u"80", 80},
        {u"999", 999},
        {u"007", 7},
        {u"", std::nullopt},
        {u"0", std::nullopt},
        {u"000", std::nullopt},
        {u"1000", std::nullopt},
        {u"12a", std::nullopt},
        {u"-5", std::nullopt},
        {u" 5", std::nullopt},
    };
    for (const auto& [text, width] : cases) {
        EXPECT_EQ(ParseTypedWidth(text), width) << std::string(text.begin(), text.end());
    }
}

TEST(ColumnSettingsTest, CollectTakesOrderAndVisibilityFromTheList) {
    LayoutEntries layout = Identity();
    layout[2].Width = 0;    // hidden before, shown now without a width of its own
    layout[4].Width = 250;  // a typed width
    layout[6] = {77, 9};    // not listed: keeps its entry
    std::vector<ColumnSettingsItem> items;
    // The list: column 4 first, then 2, then the others in order without 6, and column 1
    // unchecked.
    items.push_back({4, true});
    items.push_back({2, true});
    for (int column = 0; column < static_cast<int>(kLayoutColumnCount); ++column) {
        if (column != 4 && column != 2 && column != 6) {
            items.push_back({column, column != 1});
        }
    }
    CollectColumnSettings(items, layout);

    EXPECT_EQ(layout[4], (ColumnLayout{250, 0}));
    EXPECT_EQ(layout[2], (ColumnLayout{kShownColumnWidth, 1}));
    EXPECT_EQ(layout[0], (ColumnLayout{100, 2}));
    EXPECT_EQ(layout[1], (ColumnLayout{0, 3}));
    EXPECT_EQ(layout[3], (ColumnLayout{100, 4}));
    EXPECT_EQ(layout[16], (ColumnLayout{100, 15}));
    EXPECT_EQ(layout[6], (ColumnLayout{77, 9}));
}

TEST(ColumnSettingsTest, CollectWithEveryColumnUncheckedHidesThemAll) {
    LayoutEntries layout = Identity(90);
    std::vector<ColumnSettingsItem> items;
    for (int column = 0; column < static_cast<int>(kLayoutColumnCount); ++column) {
        items.push_back({column, false});
    }
    items.push_back({17, true});  // no such column
    items.push_back({-1, true});
    CollectColumnSettings(items, layout);
    for (const ColumnLayout& entry : layout) {
        EXPECT_EQ(entry.Width, 0);
    }
}

TEST(ColumnSettingsTest, MoveButtonsStopAtTheEnds) {
    const struct {
        int item;
        int count;
        bool up;
        bool down;
    } cases[] = {{0, 17, false, true}, {1, 17, true, true},   {16, 17, true, false},
                 {0, 1, false, false}, {15, 16, true, false}, {-1, 17, false, false}};
    for (const auto& c : cases) {
        const MoveButtons buttons = MoveButtonsFor(c.item, c.count);
        EXPECT_EQ(buttons.Up, c.up) << c.item << "/" << c.count;
        EXPECT_EQ(buttons.Down, c.down) << c.item << "/" << c.count;
    }
}

}  // namespace
}  // namespace zembrin
