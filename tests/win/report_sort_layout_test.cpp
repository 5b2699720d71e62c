// Sorting a real list view by a column, the header's sort mark, and the column layout kept in
// the settings file.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/settings_win.h"
#include "report/list_view_win.h"
#include "scan/network_entry.h"
#include "support/hex.h"
#include "support/text_win.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"
#include "tests/core/settings_test_store.h"
#include "tests/win/report_view_window.h"

namespace zembrin {
namespace {

using test::KeyValues;
using test::MakeRow;
using test::MemoryStore;
using test::TextList;

// The sort and layout tests share the list view tests' fixture.
using SortLayoutTest = test::ListViewTest;

TEST_F(SortLayoutTest, HeaderClicksSortAndMoveTheArrow) {
    AddRows({u"delta", u"alpha", u"charlie", u"bravo"});
    // Rows keep their insertion order and no header has a mark until the first sort.
    EXPECT_EQ(Marks(), std::vector<int>(17, -1));

    view.Sort(2, false);  // column 2 ("name/2"): another column than the saved one, ascending
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"alpha", u"bravo", u"charlie", u"delta"}));
    EXPECT_EQ(Marks(), MarkOn(2, 0));

    view.Sort(2, false);  // again: reversed, the arrow flips
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"delta", u"charlie", u"bravo", u"alpha"}));
    EXPECT_EQ(Marks(), MarkOn(2, 1));

    view.Sort(1, false);  // another column: ascending whatever the direction was
    EXPECT_EQ(view.SavedSortKey(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"delta", u"alpha", u"charlie", u"bravo"}));
    EXPECT_EQ(Marks(), MarkOn(1, 0));

    // After an update the saved key sorts again, keeping its direction.
    view.Sort(1, false);
    list.AddRow(MakeRow(u"echo", 10));
    view.SyncListView();
    view.Sort(kSortBySavedKey, true);
    EXPECT_EQ(Names().front(), u"echo");
    EXPECT_EQ(Marks(), MarkOn(1, 1));
}

TEST_F(SortLayoutTest, TextsDifferingInCaseCompareEqual) {
    AddRows({u"b", u"Mixed", u"a", u"MIXED", u"mixed"});
    view.Sort(0, true);
    const std::vector<std::u16string> names = Names();
    EXPECT_EQ(names.front(), u"a");
    EXPECT_EQ(names[1], u"b");
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(CompareTextNoCase(names[i], u"mixed"), 0) << i;
    }
    // Equal texts compare equal in both directions.
    for (const SortKey key : {SortKey{0}, SortKey{0x1000}}) {
        view.Sort(key, true);
        EXPECT_EQ(view.CompareRowIndexes(1, 3), 0);
        EXPECT_EQ(view.CompareRowIndexes(3, 4), 0);
        EXPECT_NE(view.CompareRowIndexes(0, 2), 0);
    }
}

TEST_F(SortLayoutTest, StoredSortTakesEffectAtTheFirstSort) {
    AddRows({u"a", u"b", u"c"});
    struct Case {
        const char16_t* stored;
        SortKey saved;
        std::vector<std::u16string> names;
        std::vector<int> marks;
    };
    const Case cases[] = {
        {u"4097", 0x1001, {u"c", u"b", u"a"}, MarkOn(1, 1)},  // column 1 descending
        {u"0", 0, {u"a", u"b", u"c"}, MarkOn(0, 0)},
        {u"17", 0, {u"a", u"b", u"c"}, MarkOn(0, 0)},    // no column 17: refused
        {u"8193", 1, {u"a", u"b", u"c"}, MarkOn(1, 0)},  // unknown bits ignored: column 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored)));
        TextList other;
        ReportListView fresh(other);
        test::ListViewWindow freshWindow;
        ASSERT_TRUE(freshWindow.Create());
        ASSERT_TRUE(test::AttachNetworkView(freshWindow, fresh));
        for (const char16_t* name : {u"b", u"a", u"c"}) {
            other.AddRow(MakeRow(name, static_cast<int>(name[0])));
        }
        fresh.SyncListView();
        MemoryStore store(SettingsDirection::Load, {{u"Sort", c.stored}});
        fresh.PersistLayout(store);
        EXPECT_EQ(fresh.SavedSortKey(), c.saved);
        EXPECT_EQ(fresh.CurrentSortKey(), 0u);
        fresh.Sort(kSortBySavedKey, true);
        std::vector<std::u16string> names;
        for (int item = 0; item < fresh.ItemCount(); ++item) {
            names.push_back(other.Row(*fresh.RowAt(item)).Texts[0]);
        }
        EXPECT_EQ(names, c.names);
        header = reinterpret_cast<HWND>(SendMessageW(freshWindow.listView, LVM_GETHEADER, 0, 0));
        EXPECT_EQ(Marks(), c.marks);
    }
}

// "Columns" values: per column width then position, two bytes each, little-endian.
std::u16string ColumnsValue(const LayoutEntries& layout) {
    return EncodeHexBytes(LayoutToBytes(layout));
}

LayoutEntries DefaultLayout() {
    LayoutEntries layout;
    for (std::size_t column = 0; column < layout.size(); ++column) {
        layout[column] = {static_cast<std::int16_t>(kNetworkColumns[column].DefaultWidth),
                          static_cast<std::int16_t>(column)};
    }
    return layout;
}

TEST_F(SortLayoutTest, StoredLayoutIsAppliedOnlyWhenValid) {
    std::array<int, 17> identity{};
    for (int i = 0; i < 17; ++i) {
        identity[static_cast<std::size_t>(i)] = i;
    }
    LayoutEntries twoAtZero = DefaultLayout();
    twoAtZero[8].Position = 0;
    twoAtZero[3].Width = 33;
    const std::u16string invalid[] = {ColumnsValue(LayoutEntries{}), ColumnsValue(twoAtZero), u""};
    for (const std::u16string& value : invalid) {
        MemoryStore store(SettingsDirection::Load, {{u"Columns", value}});
        EXPECT_FALSE(view.PersistLayout(store));
        EXPECT_EQ(ColumnOrder(), identity);
        EXPECT_EQ(Width(3), 80);
    }

    // Column 5 moves to the front and is hidden; column 0 is 2000 wide: it keeps its width but
    // still goes to its position; column 16 gets a new width.
    LayoutEntries stored = DefaultLayout();
    for (std::size_t column = 0; column < 5; ++column) {
        ++stored[column].Position;
    }
    stored[5] = {0, 0};
    stored[0].Width = 2000;
    stored[16].Width = 150;
    MemoryStore store(SettingsDirection::Load, {{u"Columns", ColumnsValue(stored)}});
    EXPECT_TRUE(view.PersistLayout(store));
    std::array<int, 17> expected = identity;
    std::rotate(expected.begin(), expected.begin() + 5, expected.begin() + 6);
    EXPECT_EQ(ColumnOrder(), expected);
    EXPECT_EQ(Width(5), 0);
    EXPECT_EQ(Width(0), 100);
    EXPECT_EQ(Width(16), 150);
    view.ComputeVisibleColumns();
    EXPECT_EQ(view.VisibleColumns().size(), 16u);
    EXPECT_EQ(view.VisibleColumns()[0], 0);
}

TEST_F(SortLayoutTest, ADragChangesTheNextSavedValue) {
    const std::u16string before = [&] {
        MemoryStore store(SettingsDirection::Save);
        EXPECT_TRUE(view.PersistLayout(store));
        return store.Values().at(0).second;
    }();
    EXPECT_EQ(before.size(), 203u);
    EXPECT_EQ(before.substr(0, 35), u"64 00 00 00 50 00 01 00 50 00 02 00");
    EXPECT_EQ(before, ColumnsValue(DefaultLayout()));

    // The user drags column 2 to the front and narrows column 1.
    std::array<int, 17> order{};
    for (int i = 0; i < 17; ++i) {
        order[static_cast<std::size_t>(i)] = i;
    }
    std::rotate(order.begin(), order.begin() + 2, order.begin() + 3);
    SendMessageW(window.listView, LVM_SETCOLUMNORDERARRAY, 17,
                 reinterpret_cast<LPARAM>(order.data()));
    SendMessageW(window.listView, LVM_SETCOLUMNWIDTH, 1, 42);
    view.Sort(7, false);

    // Saved to a real settings file, then loaded into a fresh list view.
    const std::string folder = ZEMBRIN_TEST_OUT;
    const std::u16string path =
        std::u16string(folder.begin(), folder.end()) + u"/report-layout-test.cfg";
    DeleteFileW(WidePtr(path));
    {
        ProfileSettingsStore save(SettingsDirection::Save, path);
        EXPECT_TRUE(view.PersistLayout(save));
        ASSERT_TRUE(save.Commit());
    }
    LayoutEntries dragged = DefaultLayout();
    dragged[2].Position = 0;
    dragged[0].Position = 1;
    dragged[1] = {42, 2};
    EXPECT_EQ(view.Layout(), dragged);

    TextList other;
    ReportListView fresh(other);
    test::ListViewWindow freshWindow;
    ASSERT_TRUE(freshWindow.Create());
    ASSERT_TRUE(test::AttachNetworkView(freshWindow, fresh));
    ProfileSettingsStore load(SettingsDirection::Load, path);
    EXPECT_TRUE(fresh.PersistLayout(load));
    std::array<int, 17> loadedOrder{};
    SendMessageW(freshWindow.listView, LVM_GETCOLUMNORDERARRAY, 17,
                 reinterpret_cast<LPARAM>(loadedOrder.data()));
    EXPECT_EQ(loadedOrder, order);
    EXPECT_EQ(SendMessageW(freshWindow.listView, LVM_GETCOLUMNWIDTH, 1, 0), 42);
    EXPECT_EQ(fresh.SavedSortKey(), 7u);
    DeleteFileW(WidePtr(path));
}

}  // namespace
}  // namespace zembrin
