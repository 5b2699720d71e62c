// Find in the report list: the cell and row matching rules, and the walk through the list's
// items from the selection, in both directions and around the end.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "report/find.h"
#include "scan/network_table.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"

namespace zembrin {
namespace {

using test::FakePlatform;
using test::ItemsControl;
using test::MakeRow;
using test::TextList;

struct CellCase {
    std::u16string_view cell;
    std::u16string_view text;
    bool matchCase;
    bool wholeCell;
    bool matches;
};

// Each case gets a fresh FindQuery, so no option carries over from the previous row of the table.
TEST(FindTest, CellMatchesByWholeCellOrSubstringWithAsciiCaseFolding) {
    const CellCase cases[] = {
        // Whole cell means the whole text of the cell, not a word in it.
        {u"WPA", u"WPA", false, true, true},
        {u"WPA-PSK", u"WPA", false, true, false},
        {u"WPA-PSK", u"WPA", false, false, true},
        {u"WPA", u"WPA", true, true, true},
        {u"WPA-PSK", u"PSK", true, false, true},
        // Case: folded unless asked, for whole cells and substrings alike.
        {u"WPA", u"wpa", false, false, true},
        {u"WPA", u"wpa", true, false, false},
        {u"Home-Net", u"hOME-nET", false, true, true},
        {u"Home-Net", u"hOME-nET", true, true, false},
        // Only A-Z and a-z fold; other letters compare exactly.
        {u"CAFÉ", u"café", false, false, false},
        {u"CAFÉ", u"cafÉ", false, true, true},
        {u"Ωmega", u"ωmega", false, true, false},
        {u"无线网络", u"网络", true, false, true},
        // The empty text is in every cell, but is the whole of only an empty one.
        {u"", u"", false, false, true},
        {u"abc", u"", false, false, true},
        {u"abc", u"", false, true, false},
        {u"ab", u"abc", false, false, false},
    };
    for (const CellCase& c : cases) {
        FindQuery query;
        query.Text = c.text;
        query.MatchCase = c.matchCase;
        query.WholeCell = c.wholeCell;
        // The pointer difference &c - cases is the case's index in the array, so a failure names
        // the row that broke.
        EXPECT_EQ(CellMatchesFind(c.cell, query), c.matches) << "case " << (&c - cases);
    }
}

// Every field of the one entry is filled so that no column's text is empty. Each column's own text
// is then searched for with every flag set, including match case and whole cell. A match that
// holds for every column index shows that RowMatchesFind reads all of them, not only the name.
TEST(FindTest, EveryColumnOfTheNetworkTableIsSearched) {
    FakePlatform platform;
    NetworkTable table(platform.Get());
    NetworkEntry entry;
    entry.Ssid.Assign(u"Harbour");
    entry.MacAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    entry.LastSignal = 71;
    entry.AverageSignal = 64;
    entry.DetectionCount = 9;
    entry.SecurityEnabled = 1;
    entry.Connectable = 1;
    entry.AuthAlgorithm = 7;
    entry.CipherAlgorithm = 4;
    entry.PhyTypeCount = 1;
    entry.PhyTypes[0] = 4;
    entry.FirstDetection = test::MakeFileTime(2024, 5, 17, 9, 0, 0);
    entry.LastDetection = test::MakeFileTime(2024, 5, 17, 9, 30, 0);
    entry.Rssi = -47;
    entry.MaxSpeed = 54;
    entry.Frequency = 2437000;
    entry.ChannelNumber = 6;
    entry.CompanyName.Assign(u"Quayside Radio Works");
    ASSERT_TRUE(table.AddRow(entry));

    std::u16string buffer;
    std::u16string cell;
    for (int column = 0; column < kNetworkColumnCount; ++column) {
        cell = table.GetColumnText(0, column, buffer);
        // With whole cell set, an empty search text would only match an empty cell, so each column
        // must yield real text for its check to mean anything.
        ASSERT_FALSE(cell.empty()) << "column " << column;
        FindQuery query{cell, true, true, true};
        EXPECT_TRUE(table.RowMatchesFind(table.RowByIndex(0), query, buffer))
            << "column " << column;
    }
    // No column of the row holds this text, even when matched as a case-folded substring, so the
    // row must not match.
    FindQuery absent{u"Lighthouse", false, false, true};
    EXPECT_FALSE(table.RowMatchesFind(table.RowByIndex(0), absent, buffer));
}

// TextList is the base list, and its rows are searched in column 0 alone.
TEST(FindTest, TheBaseListSearchesColumnZeroOnly) {
    TextList list;
    ASSERT_TRUE(list.AddRow(MakeRow(u"alpha", 42)));
    std::u16string buffer;
    // The braced query sets only the text, yet "LPH" still finds "alpha". That can only hold if
    // the defaulted options fold case and match substrings rather than whole cells.
    EXPECT_TRUE(list.RowMatchesFind(list.RowByIndex(0), FindQuery{u"LPH"}, buffer));
    // Column 1 holds "42" and column 5 "alpha/5": neither is looked at.
    EXPECT_FALSE(list.RowMatchesFind(list.RowByIndex(0), FindQuery{u"42"}, buffer));
    EXPECT_FALSE(list.RowMatchesFind(list.RowByIndex(0), FindQuery{u"/5"}, buffer));
}

// The items the walk looks at, in order, and what it answers.
struct Walk {
    // Every item the predicate was asked about, in the order FindNextItem asked.
    std::vector<int> looked;
    // What FindNextItem returned; empty when no item matched.
    std::optional<int> found;
};

// Runs FindNextItem with a predicate that logs each item it is given and answers from `matching`,
// so a test can check both the answer and the path of the walk.
Walk RunWalk(int count, std::optional<int> selected, bool down, const std::set<int>& matching) {
    Walk walk;
    walk.found = FindNextItem(count, selected, down, [&](int item) {
        walk.looked.push_back(item);
        return matching.count(item) != 0;
    });
    return walk;
}

struct WalkCase {
    const char* name;
    int count;
    std::optional<int> selected;
    bool down;
    std::set<int> matching;
    std::optional<int> found;
};

// Take 5 items with item 1 selected, walking down, and {0, 3} matching. The walk looks at 2 and
// then 3 and stops there, before it would wrap to 0. With no selection and walking up, item 0 is
// looked at first and then the walk goes from the last item down. A selection past the end of the
// list behaves like no selection.
TEST(FindTest, WalkStartsAfterTheSelectionAndWraps) {
    const WalkCase cases[] = {
        {"no selection, down: from the first item", 5, std::nullopt, true, {0, 3}, 0},
        {"no selection, up: the first item first", 5, std::nullopt, false, {0, 3}, 0},
        {"no selection, up: then from the last", 5, std::nullopt, false, {1, 3}, 3},
        {"down from the selection", 5, 1, true, {0, 3}, 3},
        {"up from the selection", 5, 3, false, {0, 4}, 0},
        {"last selected, down wraps to the first", 5, 4, true, {0, 2}, 0},
        {"first selected, up wraps to the last", 5, 0, false, {2, 4}, 4},
        {"down past the end wraps", 5, 3, true, {1}, 1},
        {"the selected item is the only match, down", 5, 2, true, {2}, 2},
        {"the selected item is the only match, up", 5, 2, false, {2}, 2},
        {"single item list", 1, 0, true, {0}, 0},
        {"no match", 5, 2, true, {}, std::nullopt},
        {"an emptied list", 0, 3, true, {0}, std::nullopt},
        {"a selection beyond the list starts at the first item", 3, 7, true, {0, 1}, 0},
    };
    for (const WalkCase& c : cases) {
        EXPECT_EQ(RunWalk(c.count, c.selected, c.down, c.matching).found, c.found) << c.name;
    }
}

// For 4 items with 1 selected, down visits 2, 3, wraps to 0, and ends on the selection. Up visits
// 0, wraps to 3, then 2, and ends on 1. With no selection, up gives the same 0, 3, 2, 1, and an
// empty list never calls the predicate.
TEST(FindTest, WalkLooksAtEveryItemOnceWithTheSelectedOneLast) {
    EXPECT_EQ(RunWalk(4, 1, true, {}).looked, (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(RunWalk(4, 1, false, {}).looked, (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(RunWalk(4, std::nullopt, false, {}).looked, (std::vector<int>{0, 3, 2, 1}));
    EXPECT_TRUE(RunWalk(0, std::nullopt, true, {}).looked.empty());
}

TEST(FindTest, RowWalkFollowsTheDisplayedOrderAndSkipsWhatItCannotRead) {
    TextList list;
    for (std::u16string_view name : {u"red", u"green", u"blue", u"grey"}) {
        ASSERT_TRUE(list.AddRow(MakeRow(name)));
    }
    ItemsControl control;
    // Displayed order: grey, an unreadable item, blue, a stale row index, green, red.
    control.data = {3, std::nullopt, 2, 99, 1, 0};
    std::u16string buffer;

    FindQuery query{u"gre", false, false, true};
    EXPECT_EQ(FindNextRowItem(list, control, query, std::nullopt, buffer), 0);  // grey
    EXPECT_EQ(FindNextRowItem(list, control, query, 0, buffer), 4);             // green
    // From item 4, walking down looks at red (5), wraps, and finds grey at item 0.
    EXPECT_EQ(FindNextRowItem(list, control, query, 4, buffer), 0);             // wraps to grey
    query.Down = false;
    // Walking up from item 0 wraps to red at 5, then reaches green at 4.
    EXPECT_EQ(FindNextRowItem(list, control, query, 0, buffer), 4);

    // A free slot is no row to find.
    list.Free(1);
    query.Down = true;
    // Row 1 (green) is freed, so item 4 no longer counts. Grey is then the only match and is found
    // again as the selection itself, which the walk looks at last.
    EXPECT_EQ(FindNextRowItem(list, control, query, 0, buffer), 0);

    query.Text = u"purple";
    EXPECT_EQ(FindNextRowItem(list, control, query, 0, buffer), std::nullopt);

    // With no items displayed, nothing is found, though row 0 still holds "red".
    control.data.clear();
    query.Text = u"red";
    EXPECT_EQ(FindNextRowItem(list, control, query, 2, buffer), std::nullopt);
}

}  // namespace
}  // namespace zembrin
