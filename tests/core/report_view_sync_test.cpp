// The list's items kept in step with its rows, sorting and the stored layout, against a control
// that records every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "report/report_view.h"
#include "scan/network_entry.h"
#include "scan/network_table.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"
#include "tests/core/settings_test_store.h"

namespace zembrin {
namespace {

using test::MakeRow;
using test::TextList;

struct FakeItem {
    std::uintptr_t data = 0;
    int image = 0;
    std::array<std::u16string, kReportColumnCount> texts;
};

struct SetCall {
    int item;
    int column;
    std::u16string text;
    friend bool operator==(const SetCall&, const SetCall&) = default;
};

class FakeControl final : public ListControl {
  public:
    FakeControl() {
        for (int column = 0; column < kReportColumnCount; ++column) {
            columns[static_cast<std::size_t>(column)] = ColumnState{100, column};
        }
    }

    int ItemCount() const override { return static_cast<int>(items.size()); }
    std::optional<std::uintptr_t> ItemData(int item) const override {
        if (!Valid(item)) {
            return std::nullopt;
        }
        return items[static_cast<std::size_t>(item)].data;
    }
    bool DeleteItem(int item) override {
        EXPECT_TRUE(suspended);
        if (!Valid(item)) {
            return false;
        }
        items.erase(items.begin() + item);
        ++deletes;
        return true;
    }
    std::optional<int> AppendItem(std::u16string_view text,
                                  int image,
                                  std::uintptr_t data) override {
        EXPECT_TRUE(suspended);
        FakeItem item;
        item.data = data;
        item.image = image;
        item.texts[0] = text;
        items.push_back(item);
        return static_cast<int>(items.size()) - 1;
    }
    bool GetItemText(int item, int column, std::u16string& text) const override {
        ++reads;
        if (!Valid(item)) {
            return false;
        }
        text = items[static_cast<std::size_t>(item)].texts[static_cast<std::size_t>(column)];
        return true;
    }
    bool SetItemText(int item, int column, std::u16string_view text) override {
        EXPECT_TRUE(suspended);
        sets.push_back({item, column, std::u16string(text)});
        if (!Valid(item) || refuseSets) {
            return false;
        }
        items[static_cast<std::size_t>(item)].texts[static_cast<std::size_t>(column)] = text;
        return true;
    }
    std::optional<ColumnState> GetColumn(int column) const override {
        if (column == unreadableColumn) {
            return std::nullopt;
        }
        return columns[static_cast<std::size_t>(column)];
    }
    bool SetColumn(int column, int order, std::optional<int> width) override {
        columnCalls.push_back({column, order, width.has_value(), width.value_or(0)});
        auto& state = columns[static_cast<std::size_t>(column)];
        if (width) {
            state.Width = *width;
        }
        // Moving a column shifts the ones between its old and new position, as a header does.
        const int from = state.Order;
        for (auto& other : columns) {
            if (from < order && other.Order > from && other.Order <= order) {
                --other.Order;
            } else if (from > order && other.Order >= order && other.Order < from) {
                ++other.Order;
            }
        }
        state.Order = order;
        return true;
    }
    bool HasSortMarks() const override { return sortMarks; }
    void SetSortMark(int column, std::optional<int> image) override {
        marks[static_cast<std::size_t>(column)] = image;
    }
    void SuspendRedraw() override {
        EXPECT_FALSE(suspended);
        suspended = true;
        ++suspensions;
    }
    void ResumeRedraw() override {
        EXPECT_TRUE(suspended);
        suspended = false;
    }
    bool SortItems(ItemComparer& comparer) override {
        std::stable_sort(items.begin(), items.end(), [&](const FakeItem& a, const FakeItem& b) {
            return comparer.CompareItems(a.data, b.data) < 0;
        });
        ++sorts;
        return true;
    }

    std::vector<std::uintptr_t> Order() const {
        std::vector<std::uintptr_t> order;
        for (const FakeItem& item : items) {
            order.push_back(item.data);
        }
        return order;
    }
    const FakeItem* ItemOfRow(std::uintptr_t row) const {
        for (const FakeItem& item : items) {
            if (item.data == row) {
                return &item;
            }
        }
        return nullptr;
    }

    std::vector<FakeItem> items;
    std::vector<SetCall> sets;
    mutable int reads = 0;
    int deletes = 0;
    int sorts = 0;
    int suspensions = 0;
    bool suspended = false;
    bool refuseSets = false;
    int unreadableColumn = -1;
    std::array<ColumnState, kReportColumnCount> columns;
    std::vector<LayoutStep> columnCalls;
    bool sortMarks = true;
    std::array<std::optional<int>, kReportColumnCount> marks;

  private:
    bool Valid(int item) const { return item >= 0 && item < static_cast<int>(items.size()); }
};

class ViewTest : public ::testing::Test {
  protected:
    ViewTest() : list(platform.Get()), view(list) {
        view.Attach(&control, MakeColumnTable(kTable));
    }

    // Every item shows exactly its row's texts.
    void ExpectItemsMatchRows() {
        for (const FakeItem& item : control.items) {
            ASSERT_LT(item.data, list.RowCount());
            EXPECT_EQ(item.texts, list.Row(item.data).Texts) << "row " << item.data;
        }
    }

    static constexpr std::array<ColumnTableEntry, 2> kTable{{{0, 1001, 100}, {1, 1002, 80}}};
    test::FakePlatform platform;
    TextList list;
    FakeControl control;
    ReportView view;
};

TEST_F(ViewTest, NoRowsNoItemsNothingHappens) {
    view.SyncListView();
    EXPECT_TRUE(control.items.empty());
    EXPECT_TRUE(control.sets.empty());
    EXPECT_EQ(control.reads, 0);
}

TEST_F(ViewTest, NewRowsGetItemsAtTheEndCarryingTheirIndex) {
    list.AddRow(MakeRow(u"alpha", 1));
    list.AddRow(MakeRow(u"beta", 2));
    list.Row(1).Texts[5].clear();
    view.SyncListView();
    ASSERT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 1}));
    ExpectItemsMatchRows();
    EXPECT_EQ(control.items[0].image, 0);
    EXPECT_EQ(list.Row(0).ImageIndex, 0);
    // The first text comes with the item; of the others only the non-empty ones are set.
    EXPECT_EQ(control.sets.size(), 16u + 15u);
    EXPECT_EQ(control.reads, 0);

    list.AddRow(MakeRow(u"gamma", 3));
    control.sets.clear();
    view.SyncListView();
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 1, 2}));
    EXPECT_EQ(control.sets.size(), 16u);
    ExpectItemsMatchRows();
}

TEST_F(ViewTest, OnlyChangedTextsAreSetAlsoAfterASort) {
    for (int i = 0; i < 4; ++i) {
        list.AddRow(MakeRow(std::u16string(1, static_cast<char16_t>(u'a' + i)), 10 - i));
    }
    view.SyncListView();
    control.sets.clear();
    view.SyncListView();
    EXPECT_TRUE(control.sets.empty());

    view.Sort(1, false);  // by number: rows 3, 2, 1, 0
    ASSERT_EQ(control.Order(), (std::vector<std::uintptr_t>{3, 2, 1, 0}));
    list.Row(2).Texts[7] = u"changed";
    list.Row(0).Texts[0] = u"A";  // letter case counts
    view.SyncListView();
    EXPECT_EQ(control.sets, (std::vector<SetCall>{{3, 0, u"A"}, {1, 7, u"changed"}}));
    ExpectItemsMatchRows();
    EXPECT_EQ(control.reads, 0);
}

TEST_F(ViewTest, FreeSlotsAndHiddenRowsLoseTheirItems) {
    for (int i = 0; i < 4; ++i) {
        list.AddRow(MakeRow(std::u16string(1, static_cast<char16_t>(u'a' + i)), i));
    }
    view.SyncListView();

    // Reused before the next sync: the slot keeps its item and only its texts change.
    list.Free(1);
    list.AddRow(MakeRow(u"b2", 1));
    control.sets.clear();
    view.SyncListView();
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 1, 2, 3}));
    EXPECT_EQ(control.sets.size(), 16u);  // column 1 (the number) is unchanged
    ExpectItemsMatchRows();

    // Freed, synced, then reused: the item goes, and the reused row gets a new one at the end.
    list.Free(1);
    list.Hidden.insert(2);
    view.SyncListView();
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 3}));
    list.AddRow(MakeRow(u"b3", 1));
    list.Hidden.clear();
    view.SyncListView();
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 3, 1, 2}));
    ExpectItemsMatchRows();
}

TEST_F(ViewTest, ItemsChangedElsewhereAreReadBack) {
    list.AddRow(MakeRow(u"a", 1));
    list.AddRow(MakeRow(u"b", 2));
    view.SyncListView();

    // An item appended behind the list's back for row 0, showing stale texts: the count no longer
    // matches, so every item's texts are read back and the stale ones fixed. Of two items of one
    // row only one stays.
    FakeItem stray = control.items[0];
    stray.texts[3] = u"stale";
    control.items.insert(control.items.begin(), stray);
    control.sets.clear();
    view.SyncListView();
    EXPECT_GT(control.reads, 0);
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 1}));
    EXPECT_TRUE(control.sets.empty());
    ExpectItemsMatchRows();

    // The count matches again: nothing is read.
    control.reads = 0;
    view.SyncListView();
    EXPECT_EQ(control.reads, 0);

    // After being told, the list reads every item back once.
    control.items[1].texts[4] = u"edited";
    view.ForgetShownTexts();
    view.SyncListView();
    EXPECT_EQ(control.sets, (std::vector<SetCall>{{1, 4, u"b/4"}}));
    ExpectItemsMatchRows();
}

TEST_F(ViewTest, PaintingWaitsOnlyWhileItemsChange) {
    view.SyncListView();
    EXPECT_EQ(control.suspensions, 0);
    list.AddRow(MakeRow(u"a", 1));
    list.AddRow(MakeRow(u"b", 2));
    view.SyncListView();
    EXPECT_EQ(control.suspensions, 1);
    EXPECT_FALSE(control.suspended);
    view.SyncListView();
    EXPECT_EQ(control.suspensions, 1);  // nothing changed
    list.Row(1).Texts[4] = u"x";
    list.Free(0);
    view.SyncListView();
    EXPECT_EQ(control.suspensions, 2);
    EXPECT_FALSE(control.suspended);
}

// A text follows the texts' other inputs as well as its row: a row whose record did not change
// still shows the locale's new decimal separator after the next sync.
TEST(ViewTextInputsTest, UnchangedRowsFollowTheLocale) {
    test::FakePlatform platform;
    NetworkTable table(platform.Get());
    FakeControl control;
    ReportView view(table);
    view.Attach(&control, MakeColumnTable(kNetworkColumns));
    for (std::uint8_t i = 0; i < 3; ++i) {
        NetworkEntry entry;
        entry.Ssid.Assign(u"net");
        entry.MacAddress[5] = i;
        entry.Frequency = 2437000;
        table.AddRow(entry);
    }
    const auto frequencyText = [&](std::size_t row) {
        return control.ItemOfRow(row)->texts[kColumnFrequency];
    };
    platform.locale.DecimalSeparator = u".";
    view.SyncListView();
    ASSERT_EQ(frequencyText(0), u"2.437");

    // Another decimal separator, and one row's record changes.
    platform.locale.DecimalSeparator = u",";
    table.EntryAt(1).Rssi = -50;
    control.sets.clear();
    view.SyncListView();
    EXPECT_EQ(control.ItemOfRow(1)->texts[kColumnRssi], u"-50");
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(frequencyText(row), u"2,437") << "row " << row;
    }
    EXPECT_EQ(control.sets.size(), 4u);
}

TEST_F(ViewTest, RefusedTextIsTriedAgain) {
    list.AddRow(MakeRow(u"a", 1));
    view.SyncListView();
    list.Row(0).Texts[2] = u"new";
    control.refuseSets = true;
    view.SyncListView();
    EXPECT_EQ(control.items[0].texts[2], u"a/2");
    control.refuseSets = false;
    control.sets.clear();
    view.SyncListView();
    EXPECT_EQ(control.sets, (std::vector<SetCall>{{0, 2, u"new"}}));
}

TEST_F(ViewTest, SortKeysMarksAndTheCaseInsensitiveFallback) {
    list.AddRow(MakeRow(u"b", 5));
    list.AddRow(MakeRow(u"A", 7));
    list.AddRow(MakeRow(u"a", 6));
    view.SyncListView();

    view.Sort(0, false);  // saved key 0: a click on column 0 reverses it
    EXPECT_EQ(view.SavedSortKey(), 0x1000u);
    EXPECT_EQ(view.CurrentSortKey(), 0x1000u);
    EXPECT_EQ(control.marks[0], kSortDescendingImage);
    EXPECT_EQ(control.Order().front(), 0u);  // "b" first, "A" and "a" equal
    EXPECT_EQ(view.CompareRowIndexes(1, 2), 0);

    view.Sort(1, false);
    EXPECT_EQ(view.SavedSortKey(), 1u);
    EXPECT_EQ(control.marks[0], std::nullopt);
    EXPECT_EQ(control.marks[1], kSortAscendingImage);
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 2, 1}));
    view.Sort(1, false);
    EXPECT_EQ(control.marks[1], kSortDescendingImage);
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{1, 2, 0}));
    view.Sort(kSortBySavedKey, true);
    EXPECT_EQ(view.SavedSortKey(), 0x1001u);

    // Rows beyond the storage compare equal; no marks without a header image list.
    EXPECT_EQ(view.CompareRowIndexes(0, 99), 0);
    control.sortMarks = false;
    control.marks = {};
    view.Sort(3, false);
    EXPECT_EQ(control.marks[3], std::nullopt);
    EXPECT_EQ(view.CurrentSortKey(), 3u);
}

TEST_F(ViewTest, VisibleColumnsWithAndWithoutAControl) {
    control.columns[2].Width = 0;
    control.columns[5].Order = 0;
    control.unreadableColumn = 9;
    view.ComputeVisibleColumns();
    const std::vector<int> visible(view.VisibleColumns().begin(), view.VisibleColumns().end());
    EXPECT_EQ(visible, (std::vector<int>{0, 5, 1, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16}));

    // Without a control the layout record decides, and reading the layout keeps it.
    TextList other;
    ReportView unbound(other);
    unbound.Attach(nullptr, {});
    unbound.Layout()[0].Width = 0;
    unbound.Layout()[16].Position = 0;
    unbound.ReadLayout();
    unbound.ComputeVisibleColumns();
    ASSERT_EQ(unbound.VisibleColumns().size(), 16u);
    EXPECT_EQ(unbound.VisibleColumns()[0], 16);
    EXPECT_EQ(unbound.VisibleColumns()[1], 1);
}

TEST_F(ViewTest, LayoutIsSavedAndPutBack) {
    // The layout as the control reports it: column 4 dragged to the front, column 6 hidden.
    view.Sort(4, false);
    control.SetColumn(4, 0, 77);
    control.columns[6].Width = 0;
    control.unreadableColumn = 9;
    view.ReadLayout();
    EXPECT_EQ(view.Layout()[9], (ColumnLayout{0, 0}));
    control.unreadableColumn = -1;
    test::MemoryStore save(SettingsDirection::Save);
    EXPECT_TRUE(view.PersistLayout(save));
    EXPECT_EQ(view.Layout()[4], (ColumnLayout{77, 0}));
    EXPECT_EQ(view.Layout()[0], (ColumnLayout{100, 1}));

    // Loaded into a fresh list: the stored layout and the sort key come back.
    TextList other;
    FakeControl fresh;
    ReportView loaded(other);
    loaded.Attach(&fresh, {});
    test::MemoryStore load(SettingsDirection::Load, save.Values());
    EXPECT_TRUE(loaded.PersistLayout(load));
    EXPECT_EQ(loaded.SavedSortKey(), 4u);
    EXPECT_EQ(loaded.CurrentSortKey(), 0u);  // until the first sort
    EXPECT_EQ(fresh.columns[4].Order, 0);
    EXPECT_EQ(fresh.columns[4].Width, 77);
    EXPECT_EQ(fresh.columns[6].Width, 0);
    EXPECT_EQ(fresh.columns[0].Order, 1);

    // A stored sort column beyond the list is refused.
    test::MemoryStore badSort(SettingsDirection::Load, {{u"Sort", u"17"}});
    loaded.PersistLayout(badSort);
    EXPECT_EQ(loaded.SavedSortKey(), 4u);
}

}  // namespace
}  // namespace zembrin
