// The list view's pure rules: column definitions, visible columns and their order, the sort key
// a header click leads to, and the loading progress text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/report_view.h"
#include "scan/network_entry.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"

namespace zembrin {
namespace {

using test::FakePlatform;

// Column 7's display title takes the text set at 1010, while its export tag keeps the text at 1010
// + kBuiltInText. Column 0 has only the built-in entry set, and both its title and its tag come
// out as "SSID".
TEST(ColumnDefinitionsTest, BuiltFromTheNetworkColumnTable) {
    FakePlatform platform;
    // A language file translates the titles; the tag titles stay the built-in texts.
    platform.text.Set(1010, u"Cipher");
    platform.text.Set(1010 + kBuiltInText, u"密码算法");
    platform.text.Set(1001 + kBuiltInText, u"SSID");

    const std::vector<ColumnTableEntry> table = MakeColumnTable(kNetworkColumns);
    const ColumnDefinitions columns = BuildColumnDefinitions(table, &platform.text);
    ASSERT_EQ(columns.Defs.size(), 17u);
    ASSERT_EQ(columns.Export.size(), 17u);
    // The expected default widths, indexed by column id. Both Defs and Export hold one entry per
    // id, so the id doubles as the index.
    const int widths[17] = {100, 80,  80,  80,  80,  80,  110, 110, 110,
                            110, 110, 120, 120, 120, 100, 140, 110};
    for (int id = 0; id < 17; ++id) {
        const ColumnDef& def = columns.Defs[static_cast<std::size_t>(id)];
        const ColumnExportDef& exportDef = columns.Export[static_cast<std::size_t>(id)];
        SCOPED_TRACE(id);
        EXPECT_EQ(def.Id, id);
        EXPECT_EQ(def.Mask, 0x0006u);  // width and text
        EXPECT_EQ(def.Format, 0);
        EXPECT_EQ(def.DefaultWidth, widths[id]);
        EXPECT_EQ(exportDef.HeaderWidth[0], u'\0');
        EXPECT_EQ(exportDef.NoWrap, 1);
        EXPECT_EQ(exportDef.TextWidth, 20);
    }
    EXPECT_EQ(columns.Defs[0].Title, u"SSID");
    EXPECT_EQ(columns.Defs[7].Title, u"Cipher");        // column 7 has title 1010
    EXPECT_EQ(columns.Defs[9].Title, u"首次发现时间");  // column 9 has title 1008
    EXPECT_EQ(columns.Defs[16].Title, u"最快速度");
    EXPECT_EQ(columns.Export[7].TagTitle, u"密码算法");
    EXPECT_EQ(columns.Export[0].TagTitle, u"SSID");
}

// Table rows land at Defs[id] whatever order the table lists them in. Ids 17 and -1 fall outside
// 0..16 and are dropped. A title identifier of 0 leaves the title empty but still sets the width.
TEST(ColumnDefinitionsTest, RowsLandByIdentifierAndStrangeOnesAreIgnored) {
    FakePlatform platform;
    const std::vector<ColumnTableEntry> table = {
        {16, 1017, 90}, {0, 1001, 70}, {17, 1002, 55}, {-1, 1003, 55}, {3, 0, 66}};
    const ColumnDefinitions columns = BuildColumnDefinitions(table, &platform.text);
    ASSERT_EQ(columns.Defs.size(), 17u);
    EXPECT_EQ(columns.Defs[16].Title, u"最快速度");
    EXPECT_EQ(columns.Defs[16].DefaultWidth, 90);
    EXPECT_EQ(columns.Defs[0].Title, u"SSID");
    EXPECT_EQ(columns.Defs[0].DefaultWidth, 70);
    EXPECT_EQ(columns.Defs[3].Title, u"");  // title 0 is no identifier
    EXPECT_EQ(columns.Defs[3].DefaultWidth, 66);
    // A column the table does not name.
    EXPECT_EQ(columns.Defs[1].Id, 1);
    EXPECT_EQ(columns.Defs[1].Title, u"");
    EXPECT_EQ(columns.Defs[1].DefaultWidth, 100);
    // No text source: no titles.
    EXPECT_EQ(BuildColumnDefinitions(table, nullptr).Defs[0].Title, u"");
}

// The buffer is sized to the number of columns and prefilled with -1. OrderVisibleColumns returns
// how many ids it wrote, and the resize trims the unused tail.
std::vector<int> Visible(const std::vector<std::optional<ColumnState>>& states) {
    std::vector<int> out(states.size(), -1);
    out.resize(OrderVisibleColumns(states, out));
    return out;
}

TEST(VisibleColumnsTest, HiddenColumnsAndDisplayOrder) {
    using S = std::optional<ColumnState>;
    struct Case {
        const char* name;
        std::vector<S> states;
        std::vector<int> visible;
    };
    // Each ColumnState is {width, position}. A width of zero or less, or an unreadable state,
    // hides the column. In "positions clamped", 99 clamps to the last position and -4 to the
    // first, so id 1 comes first, then id 2 at position 1, then id 0.
    const Case cases[] = {
        {"identity", {ColumnState{10, 0}, ColumnState{10, 1}, ColumnState{10, 2}}, {0, 1, 2}},
        {"dragged", {ColumnState{10, 2}, ColumnState{10, 0}, ColumnState{10, 1}}, {1, 2, 0}},
        {"width 0 and negative hide",
         {ColumnState{0, 0}, ColumnState{10, 1}, ColumnState{-5, 2}},
         {1}},
        {"unreadable hides", {S{}, ColumnState{10, 1}, ColumnState{10, 2}}, {1, 2}},
        {"one position twice: both, lower id first",
         {ColumnState{10, 1}, ColumnState{10, 0}, ColumnState{10, 1}},
         {1, 0, 2}},
        {"positions clamped into range",
         {ColumnState{10, 99}, ColumnState{10, -4}, ColumnState{10, 1}},
         {1, 2, 0}},
        {"none", {S{}, ColumnState{0, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Visible(c.states), c.visible);
    }
}

// Bit 0x1000 marks descending order and the low bits hold the column, so 0x1003 is column 3
// descending. Without keep, asking for the saved column reverses it, whether the request names the
// column or passes kSortBySavedKey. Any other column starts ascending.
TEST(SortKeyTest, ClickOnTheSortedColumnReversesAnotherSortsAscending) {
    struct Case {
        SortKey saved;
        std::uint32_t requested;
        bool keep;
        SortKey expected;
    };
    const Case cases[] = {
        {0, 0, false, 0x1000},  // first click on column 0: it was the saved column
        {0x1000, 0, false, 0},  // and back
        {0x1003, 5, false, 5},  // another column: ascending whatever the direction
        {3, 5, false, 5},
        {3, 3, true, 3},                          // keep direction: as requested
        {0x1001, kSortBySavedKey, true, 0x1001},  // the saved key as it stands
        {0x1001, kSortBySavedKey, false, 0x0001},
        {4097, kSortBySavedKey, true, 4097},  // a stored 4097: column 1 descending
    };
    for (const Case& c : cases) {
        // Folds the saved and requested keys into one number so a failing case can be told apart.
        SCOPED_TRACE(c.saved * 100000 + c.requested);
        EXPECT_EQ(NextSortKey(c.saved, c.requested, c.keep), c.expected);
    }
}

// Text is produced only for a nonzero multiple of 50 rows and a non-empty format. Only the first
// %d is filled; %% becomes %, and any other % text is left as written.
TEST(ProgressTextTest, EveryFiftyRowsWithTheFormatFilled) {
    struct Case {
        std::u16string format;
        std::size_t rows;
        std::optional<std::u16string> text;
    };
    const Case cases[] = {
        {u"载入中... %d", 50, u"载入中... 50"},
        {u"载入中... %d", 1000, u"载入中... 1000"},
        {u"载入中... %d", 49, std::nullopt},
        {u"载入中... %d", 51, std::nullopt},
        {u"载入中... %d", 0, std::nullopt},
        {u"", 50, std::nullopt},
        {u"%d rows, 100%% of %d %s", 150, u"150 rows, 100% of %d %s"},
        {u"%", 50, u"%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(ProgressText(c.format, c.rows), c.text);
    }
    // "%d" followed by 300 x's becomes "100" plus 300 x's, 303 characters in all, and the result
    // is cut to 255.
    const std::u16string longFormat(300, u'x');
    EXPECT_EQ(ProgressText(u"%d" + longFormat, 100)->size(), 255u);
}

// The observer hears the row count after each appended row. The third row fills slot 0 instead, so
// it reports nothing and the counts stay 1 and 2.
TEST(ProgressTextTest, AppendedRowsReachTheObserver) {
    struct Counter final : RowAddedObserver {
        void RowAdded(std::size_t rowCount) override { counts.push_back(rowCount); }
        std::vector<std::size_t> counts;
    } counter;
    test::TextList list;
    list.SetRowAddedObserver(&counter);
    list.AddRow(test::MakeRow(u"a"));
    list.AddRow(test::MakeRow(u"b"));
    list.Free(0);
    list.AddRow(test::MakeRow(u"c"));  // reuses the free slot: nothing appended
    EXPECT_EQ(counter.counts, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace zembrin
