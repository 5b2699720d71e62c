// The list's items kept in step with its rows, sorting and the stored layout, against a control
// that records every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <span>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "report/report_view.h"
#include "scan/network_entry.h"
#include "scan/network_table.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"
#include "tests/core/scan_test_records.h"
#include "tests/core/settings_test_store.h"

namespace zembrin {
namespace {

using test::MakeRow;
using test::TextList;

// A control without items of its own, as the list view runs: item i shows row order[i] of the
// order it was last given. Selection and focus belong to item indexes, as the control keeps them.
class FakeControl final : public ListControl {
  public:
    FakeControl() {
        for (int column = 0; column < kReportColumnCount; ++column) {
            columns[static_cast<std::size_t>(column)] = ColumnState{100, column};
        }
    }

    int ItemCount() const override { return count; }
    std::optional<std::uintptr_t> ItemData(int item) const override {
        if (item < 0 || item >= count || order == nullptr) {
            return std::nullopt;
        }
        return (*order)[static_cast<std::size_t>(item)];
    }
    bool ShowItems(const std::vector<std::uint32_t>& shown) override {
        order = &shown;
        count = static_cast<int>(shown.size());
        selected.resize(shown.size(), false);
        if (focused && *focused >= count) {
            focused.reset();
        }
        ++shows;
        return true;
    }
    std::vector<int> SelectedItems() const override {
        std::vector<int> items;
        for (std::size_t item = 0; item < selected.size(); ++item) {
            if (selected[item]) {
                items.push_back(static_cast<int>(item));
            }
        }
        return items;
    }
    std::optional<int> FocusedItem() const override { return focused; }
    void SelectItems(std::span<const int> items, std::optional<int> focus) override {
        selected.assign(selected.size(), false);
        for (const int item : items) {
            selected.at(static_cast<std::size_t>(item)) = true;
        }
        focused = focus;
        ++selections;
    }
    std::optional<ColumnState> GetColumn(int column) const override {
        if (column == unreadableColumn) {
            return std::nullopt;
        }
        return columns[static_cast<std::size_t>(column)];
    }
    bool SetColumn(int column, int newOrder, std::optional<int> width) override {
        columnCalls.push_back({column, newOrder, width.has_value(), width.value_or(0)});
        auto& state = columns[static_cast<std::size_t>(column)];
        if (width) {
            state.Width = *width;
        }
        // Moving a column shifts the ones between its old and new position, as a header does.
        const int from = state.Order;
        for (auto& other : columns) {
            if (from < newOrder && other.Order > from && other.Order <= newOrder) {
                --other.Order;
            } else if (from > newOrder && other.Order >= newOrder && other.Order < from) {
                ++other.Order;
            }
        }
        state.Order = newOrder;
        return true;
    }
    bool HasSortMarks() const override { return sortMarks; }
    void SetSortMark(int column, std::optional<int> image) override {
        marks[static_cast<std::size_t>(column)] = image;
    }

    // The rows of the items, in item order.
    std::vector<std::uintptr_t> Order() const {
        std::vector<std::uintptr_t> rows;
        for (int item = 0; item < count; ++item) {
            rows.push_back(*ItemData(item));
        }
        return rows;
    }
    // The rows of the selected items, in item order.
    std::vector<std::uintptr_t> SelectedRows() const {
        std::vector<std::uintptr_t> rows;
        for (const int item : SelectedItems()) {
            rows.push_back(*ItemData(item));
        }
        return rows;
    }
    void Select(std::initializer_list<int> items, std::optional<int> focus) {
        SelectItems(std::vector<int>(items), focus);
        selections = 0;
    }

    const std::vector<std::uint32_t>* order = nullptr;
    int count = 0;
    int shows = 0;
    int selections = 0;
    std::vector<bool> selected;
    std::optional<int> focused;
    int unreadableColumn = -1;
    std::array<ColumnState, kReportColumnCount> columns;
    std::vector<LayoutStep> columnCalls;
    bool sortMarks = true;
    std::array<std::optional<int>, kReportColumnCount> marks;
};

// A network table with every network column shown through a view on a FakeControl.
struct ShownNetworkTable {
    ShownNetworkTable() { view.Attach(&control, MakeColumnTable(kNetworkColumns)); }

    test::FakePlatform platform;
    NetworkTable table{platform.Get()};
    FakeControl control;
    ReportView view{table};
};

class ViewTest : public ::testing::Test {
  protected:
    ViewTest() : list(platform.Get()), view(list) {
        view.Attach(&control, MakeColumnTable(kTable));
    }

    // The text an item shows in a column, fetched as the control fetches it when it draws.
    std::u16string ItemText(int item, int column) {
        std::u16string buffer;
        const std::optional<std::size_t> row = view.RowAt(item);
        return row ? std::u16string(list.GetColumnText(*row, column, buffer)) : u"";
    }

    void AddNumbered(std::initializer_list<int> numbers) {
        for (const int number : numbers) {
            list.AddRow(MakeRow(u"r" + std::u16string(1, static_cast<char16_t>(u'a' + number % 26)),
                                number));
        }
    }

    static constexpr std::array<ColumnTableEntry, 2> kTable{{{0, 1001, 100}, {1, 1002, 80}}};
    test::FakePlatform platform;
    TextList list;
    FakeControl control;
    ReportView view;
};

TEST_F(ViewTest, NoRowsNoItems) {
    view.SyncListView();
    EXPECT_EQ(control.ItemCount(), 0);
    EXPECT_EQ(view.ItemCount(), 0);
    EXPECT_EQ(view.RowAt(0), std::nullopt);
}

TEST_F(ViewTest, NewRowsGetItemsAtTheEndShowingTheirRows) {
    list.AddRow(MakeRow(u"alpha", 1));
    list.AddRow(MakeRow(u"beta", 2));
    EXPECT_EQ(list.Row(0).ImageIndex, -1);
    view.SyncListView();
    ASSERT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 1}));
    EXPECT_EQ(list.Row(0).ImageIndex, 0);
    EXPECT_EQ(ItemText(1, 0), u"beta");
    EXPECT_EQ(ItemText(1, 7), u"beta/7");

    view.Sort(0, false);  // saved key 0: descending
    ASSERT_EQ(control.Order(), (std::vector<std::uintptr_t>{1, 0}));
    list.AddRow(MakeRow(u"gamma", 3));
    view.SyncListView();
    // A new row goes to the end whatever the sort; the next sort places it.
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{1, 0, 2}));
    EXPECT_EQ(view.ItemOfRow(2), std::optional<int>(2));
    // What an item shows follows its row at once.
    list.Row(0).Texts[4] = u"changed";
    EXPECT_EQ(ItemText(1, 4), u"changed");
}

TEST_F(ViewTest, FreeSlotsAndHiddenRowsLoseTheirItems) {
    AddNumbered({0, 1, 2, 3});
    view.SyncListView();

    // Reused before the next sync: the slot keeps its item, which shows the new row.
    list.FreeRow(1);
    EXPECT_EQ(list.AddRow(MakeRow(u"b2", 1)), std::optional<std::size_t>(1));
    view.SyncListView();
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 1, 2, 3}));
    EXPECT_EQ(ItemText(1, 0), u"b2");

    // Freed, synced, then reused: the item goes, and the reused row gets a new one at the end.
    list.FreeRow(1);
    list.Hidden.insert(2);
    view.SyncListView();
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 3}));
    EXPECT_EQ(view.ItemOfRow(2), std::nullopt);
    list.AddRow(MakeRow(u"b3", 1));
    list.Hidden.clear();
    view.SyncListView();
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{0, 3, 1, 2}));
}

// Selection and focus belong to rows: they follow their rows when a sort moves them or items
// before them go, and rows that lose their item lose their selection.
TEST_F(ViewTest, SelectionAndFocusStayWithTheirRows) {
    AddNumbered({5, 3, 8, 1, 9});  // rows 0-4
    view.SyncListView();
    control.Select({1, 3}, 3);  // rows 1 and 3, focus on row 3
    view.Sort(1, false);        // by number: rows 3, 1, 0, 2, 4
    ASSERT_EQ(control.Order(), (std::vector<std::uintptr_t>{3, 1, 0, 2, 4}));
    EXPECT_EQ(control.SelectedRows(), (std::vector<std::uintptr_t>{3, 1}));
    EXPECT_EQ(control.focused, std::optional<int>(0));

    // The same order again: nothing is touched.
    const int shows = control.shows;
    control.selections = 0;
    view.Sort(kSortBySavedKey, true);
    EXPECT_EQ(control.shows, shows);
    EXPECT_EQ(control.selections, 0);

    // Row 3 goes: row 1 stays selected at its new item, the focus goes with row 3.
    list.Hidden.insert(3);
    view.SyncListView();
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{1, 0, 2, 4}));
    EXPECT_EQ(control.SelectedRows(), (std::vector<std::uintptr_t>{1}));
    EXPECT_EQ(control.focused, std::nullopt);

    // Reversed: the whole selection moves along.
    control.Select({2, 3}, 2);  // rows 2 and 4
    view.Sort(1, false);
    EXPECT_EQ(control.Order(), (std::vector<std::uintptr_t>{4, 2, 0, 1}));
    EXPECT_EQ(control.SelectedRows(), (std::vector<std::uintptr_t>{4, 2}));
    EXPECT_EQ(control.focused, std::optional<int>(1));
}

// Sorting again by the same key places only what changed, yet always ends sorted: rows the list
// noted as changed, rows added since, and rows changed without a note (which make it a full
// sort) all land in their place, and equal rows keep their order.
TEST_F(ViewTest, SortingAgainEndsSortedWhateverChanged) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, int>> changes;  // row, new number
        bool noted;
        std::vector<int> added;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, true, {}},
        {"noted moves", {{0, 100}, {7, -5}, {3, 44}}, true, {}},
        {"new rows only", {}, true, {50, -1, 12}},
        {"noted and new", {{2, 12}, {9, 12}}, true, {12, 0}},
        {"unnoted change", {{4, 1000}, {5, -1000}}, false, {}},
        {"unnoted, equal numbers", {{1, 30}, {6, 30}}, false, {30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextList rows(platform.Get());
        FakeControl items;
        ReportView sorted(rows);
        sorted.Attach(&items, MakeColumnTable(kTable));
        for (const int number : {40, 10, 30, 20, 70, 60, 30, 80, 50, 90}) {
            rows.AddRow(MakeRow(u"n", number));
        }
        sorted.SyncListView();
        for (const bool descending : {false, true}) {
            sorted.Sort(1, false);
            ASSERT_EQ(sorted.CurrentSortKey() == 0x1001u, descending);
        }
        sorted.Sort(1, false);  // ascending, sorted by that key before

        for (const auto& [row, number] : c.changes) {
            rows.Row(row).Number = number;
            if (c.noted) {
                rows.NoteRowChanged(row);
            }
        }
        for (const int number : c.added) {
            rows.AddRow(MakeRow(u"n", number));
        }
        const std::vector<std::uintptr_t> before = items.Order();
        sorted.SyncListView();
        sorted.Sort(kSortBySavedKey, true);

        std::vector<std::uintptr_t> order = items.Order();
        ASSERT_EQ(order.size(), rows.RowCount());
        std::vector<int> numbers;
        for (const std::uintptr_t row : order) {
            numbers.push_back(rows.Row(row).Number);
        }
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        std::vector<std::uintptr_t> all = order;
        std::sort(all.begin(), all.end());
        for (std::size_t row = 0; row < all.size(); ++row) {
            EXPECT_EQ(all[row], row);
        }
        // Rows with equal numbers that did not change keep their order (rows 2 and 6: 30).
        if (c.changes.empty()) {
            const auto at = [&](std::uintptr_t row) {
                return std::find(order.begin(), order.end(), row) - order.begin();
            };
            EXPECT_LT(at(2), at(6));
            EXPECT_LT(std::find(before.begin(), before.end(), 2u),
                      std::find(before.begin(), before.end(), 6u));
        }
        EXPECT_TRUE(rows.ChangedRows().empty());
    }
}

// Sorting a network table by any column in either direction gives the order the rows' own
// comparison gives, including values that differ only in their lowest bit and the extremes.
TEST(NetworkSortTest, EveryColumnSortsAsItsRowsCompare) {
    ShownNetworkTable shown;
    auto& [platform, table, control, view] = shown;
    const std::vector<std::u16string> names = {u"b", u"A", u"a", u"", u"ab", u"Zz", u"z"};
    const std::vector<FileTime> times = {
        0, 1, 2, ~FileTime{0}, ~FileTime{0} - 1, FileTime{1} << 63, (FileTime{1} << 63) - 1};
    for (std::uint8_t i = 0; i < 7; ++i) {
        NetworkEntry entry;
        entry.Ssid.Assign(names[i]);
        entry.MacAddress[5] = i;
        entry.LastSignal = static_cast<std::uint16_t>((i * 37) % 101);
        entry.DetectionCount = i % 2 == 0 ? 0xFFFFFFFFu - i : i;
        entry.FirstDetection = times[i];
        entry.LastDetection = times[6 - i];
        entry.Rssi = i % 2 == 0 ? -90 + i : std::numeric_limits<std::int32_t>::min() + i;
        entry.Frequency = 2412000 + 5000u * ((i * 3) % 7);
        entry.MaxSpeed = 54u * (i % 3);
        entry.CompanyName.Assign(i % 2 == 0 ? u"Vendor" : u"vendor");
        table.AddRow(entry);
    }
    view.SyncListView();
    for (int column = 0; column < kNetworkColumnCount; ++column) {
        for (int pass = 0; pass < 2; ++pass) {
            view.Sort(static_cast<std::uint32_t>(column), false);
            for (int item = 1; item < view.ItemCount(); ++item) {
                EXPECT_LE(view.CompareRowIndexes(*view.RowAt(item - 1), *view.RowAt(item)), 0)
                    << "column " << column << " key " << view.CurrentSortKey() << " item " << item;
            }
        }
    }
}

// A text follows the texts' other inputs as well as its row: an unchanged row shows the locale's
// new decimal separator as soon as it is drawn again.
TEST(ViewTextInputsTest, UnchangedRowsFollowTheLocale) {
    ShownNetworkTable shown;
    auto& [platform, table, control, view] = shown;
    for (std::uint8_t i = 0; i < 3; ++i) {
        NetworkEntry entry;
        entry.Ssid.Assign(u"net");
        entry.MacAddress[5] = i;
        entry.Frequency = 2437000;
        table.AddRow(entry);
    }
    const auto frequencyText = [&](int item) {
        std::u16string buffer;
        return std::u16string(table.GetColumnText(*view.RowAt(item), kColumnFrequency, buffer));
    };
    platform.locale.DecimalSeparator = u".";
    view.SyncListView();
    ASSERT_EQ(frequencyText(0), u"2.437");
    platform.locale.DecimalSeparator = u",";
    view.SyncListView();
    for (int item = 0; item < 3; ++item) {
        EXPECT_EQ(frequencyText(item), u"2,437") << "item " << item;
    }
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

// A network table sorted again after every merge, by a text or a number column in either
// direction, stays sorted with every row listed once: the keys taken for the rows a merge heard
// again or added, and the pool of text keys once it is rebuilt, give the order the rows give.
TEST(NetworkSortTest, SortingAgainAfterEveryMergeKeepsTheOrderOfTheRows) {
    struct Case {
        int column;
        bool descending;
    };
    const Case cases[] = {{kColumnSsid, false},       {kColumnSsid, true},
                          {kColumnRssi, false},       {kColumnRssi, true},
                          {kColumnLastSignal, false}, {kColumnCompanyName, true}};
    const std::vector<std::string> names = {"Home", "home", "HOME-5G", "Cafe", "", "z", "Z"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " descending " << c.descending);
        ShownNetworkTable shown;
        auto& [platform, table, control, view] = shown;
        std::mt19937 random(7);
        const auto heard = [&](int number) {
            return test::MakeBss(
                {.ssid = names[static_cast<std::size_t>(number) % names.size()],
                 .mac = test::NumberedMac(number),
                 .rssi = -30 - static_cast<std::int32_t>(random() % 60),
                 .quality = static_cast<std::uint32_t>(random() % 101),
                 .frequency = 2412000 + 5000 * static_cast<std::uint32_t>(random() % 13)});
        };
        const auto merge = [&](const std::vector<BssRecord>& records) {
            table.SetSnapshotLists({.BssList = std::span<const BssRecord>(records)});
            table.MergeSnapshot();
            view.SyncListView();
        };
        int next = 0;
        std::vector<BssRecord> first;
        for (; next < 200; ++next) {
            first.push_back(heard(next));
        }
        merge(first);
        view.Sort(static_cast<std::uint32_t>(c.column), false);
        if (c.descending) {
            view.Sort(static_cast<std::uint32_t>(c.column), false);
        }
        for (int round = 0; round < 20; ++round) {
            std::vector<BssRecord> records;
            for (int number = 0; number < next; ++number) {
                if (random() % 4 == 0) {
                    records.push_back(heard(number));
                }
            }
            for (int added = 0; added < 3; ++added) {
                records.push_back(heard(next++));
            }
            merge(records);
            view.Sort(kSortBySavedKey, true);

            ASSERT_EQ(static_cast<std::size_t>(view.ItemCount()), table.RowCount());
            std::vector<std::uint32_t> rows = view.Order();
            std::sort(rows.begin(), rows.end());
            ASSERT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
            for (int item = 1; item < view.ItemCount(); ++item) {
                ASSERT_LE(view.CompareRowIndexes(*view.RowAt(item - 1), *view.RowAt(item)), 0)
                    << "round " << round << " item " << item;
            }
        }
    }
}

// A list that shows every live row is synced by looking only at the rows added since, until a
// row becomes a free slot or a free slot is filled again: then every row is looked at.
TEST(NetworkSortTest, SyncOfAListThatShowsEveryLiveRowFollowsFreedAndRefilledRows) {
    ShownNetworkTable shown;
    auto& [platform, table, control, view] = shown;
    const auto add = [&](int number) {
        NetworkEntry entry;
        entry.Ssid.Assign(u"n");
        entry.MacAddress = test::NumberedMac(number);
        return table.AddRow(entry);
    };
    const auto rows = [&] {
        std::vector<std::uint32_t> order = view.Order();
        std::sort(order.begin(), order.end());
        return order;
    };
    add(0);
    add(1);
    view.SyncListView();
    add(2);
    view.SyncListView();
    EXPECT_EQ(rows(), (std::vector<std::uint32_t>{0, 1, 2}));
    table.FreeRow(1);
    view.SyncListView();
    EXPECT_EQ(rows(), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(add(3), std::optional<std::size_t>(1));  // the free slot is filled again
    view.SyncListView();
    EXPECT_EQ(rows(), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(add(4), std::optional<std::size_t>(3));
    view.SyncListView();
    EXPECT_EQ(rows(), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(control.Order().size(), 4u);
}

}  // namespace
}  // namespace zembrin
