// The report list bound to a real list view: columns and image lists, keeping the items in step
// with the rows, visible columns, selection, row colours and the loading progress.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/list_view_win.h"
#include "scan/network_entry.h"
#include "scan/network_table.h"
#include "support/text_win.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"
#include "tests/win/report_view_window.h"

namespace zembrin {
namespace {

using test::ListViewTest;
using test::ListViewWindow;
using test::MakeRow;
using test::TextList;

TEST_F(ListViewTest, ColumnsAndImageLists) {
    ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 17);
    const std::map<int, std::pair<std::u16string, int>> expected = {
        {0, {u"SSID", 100}},      {7, {u"密码算法", 110}},  {9, {u"首次发现时间", 110}},
        {15, {u"公司名称", 140}}, {16, {u"最快速度", 110}},
    };
    for (const auto& [column, title] : expected) {
        wchar_t text[64] = {};
        LVCOLUMNW record{};
        record.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        record.pszText = text;
        record.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(window.listView, LVM_GETCOLUMNW, column,
                                 reinterpret_cast<LPARAM>(&record)));
        EXPECT_EQ(ToText(text), title.first);
        EXPECT_EQ(record.cx, title.second);
        EXPECT_EQ(record.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    }
    EXPECT_EQ(view.ColumnDefs()[7].Title, u"密码算法");

    // One blank row image, replaced by the network icon; the two sort marks in the header.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(
                  SendMessageW(window.listView, LVM_GETIMAGELIST, LVSIL_SMALL, 0)),
              view.RowImages());
    EXPECT_EQ(ImageList_GetImageCount(view.RowImages()), 1);
    EXPECT_TRUE(view.SetRowIcon(GetModuleHandleW(nullptr), 102));
    EXPECT_EQ(ImageList_GetImageCount(view.RowImages()), 1);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_GETIMAGELIST, 0, 0)),
              view.HeaderImages());
    EXPECT_EQ(ImageList_GetImageCount(view.HeaderImages()), 2);

    const auto style =
        static_cast<DWORD>(SendMessageW(window.listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(style & 0x30u, 0x30u);
    view.SetExtendedStyle(LVS_EX_GRIDLINES, true);
    view.SetExtendedStyle(LVS_EX_FULLROWSELECT, false);
    EXPECT_EQ(SendMessageW(window.listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & 0x31,
              LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
}

// The control holds no items of its own: a sync only tells it how many there are, and every
// text it shows, reads back or paints comes from the rows at that moment.
TEST_F(ListViewTest, SyncTellsTheCountAndTextsComeFromTheRows) {
    view.SyncListView();
    EXPECT_EQ(counter.Total(), 0);
    EXPECT_EQ(counter.Count(LVM_SETITEMCOUNT), 0);

    for (int i = 0; i < 5; ++i) {
        list.AddRow(MakeRow(std::u16string(1, static_cast<char16_t>(u'a' + i)), i));
    }
    list.Row(2).Texts[9].clear();
    view.SyncListView();
    ASSERT_EQ(view.ItemCount(), 5);
    EXPECT_EQ(SendMessageW(window.listView, LVM_GETITEMCOUNT, 0, 0), 5);
    for (int item = 0; item < 5; ++item) {
        EXPECT_EQ(view.RowAt(item), std::optional<std::size_t>(item));
    }
    EXPECT_EQ(counter.Count(LVM_SETITEMCOUNT), 1);
    EXPECT_EQ(counter.Count(LVM_INSERTITEMW) + counter.Count(LVM_SETITEMTEXTW), 0);
    ExpectItemsMatchRows();

    // Unchanged count: the control is not told again.
    counter.Reset();
    view.SyncListView();
    EXPECT_EQ(counter.Count(LVM_SETITEMCOUNT), 0);

    // Changed texts, one differing only in letter case, show as they are.
    list.Row(1).Texts[3] = u"three";
    list.Row(4).Texts[12] = u"-56";
    list.Row(0).Texts[0] = u"A";
    view.SyncListView();
    EXPECT_EQ(ItemTexts(1)[3], u"three");
    EXPECT_EQ(ItemTexts(0)[0], u"A");
    ExpectItemsMatchRows();

    // A text longer than the reader's buffer is cut to it, terminated.
    list.Row(3).Texts[5] = std::u16string(300, u'x');
    wchar_t text[10];
    std::fill(std::begin(text), std::end(text), L'?');
    LVITEMW record{};
    record.iSubItem = 5;
    record.pszText = text;
    record.cchTextMax = 8;
    EXPECT_EQ(SendMessageW(window.listView, LVM_GETITEMTEXTW, 3, reinterpret_cast<LPARAM>(&record)),
              7);
    EXPECT_EQ(ToText(text), u"xxxxxxx");
    EXPECT_EQ(text[8], L'?');
}

TEST_F(ListViewTest, FreeSlotsLoseTheirItemsAndRowsKeepTheirItemsAcrossSorts) {
    for (int i = 0; i < 6; ++i) {
        list.AddRow(MakeRow(std::u16string(1, static_cast<char16_t>(u'f' - i)), 10 * i));
    }
    view.SyncListView();
    view.Sort(1, false);  // another column than the saved one: ascending
    ASSERT_EQ(view.SavedSortKey(), 1u);
    EXPECT_EQ(view.Order(), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    view.Sort(0, false);  // by name ascending: f e d c b a -> rows 5 .. 0
    EXPECT_EQ(view.Order(), (std::vector<std::uint32_t>{5, 4, 3, 2, 1, 0}));
    ExpectItemsMatchRows();

    // After the sort the changed text shows at the item of its row; the freed row's item goes.
    list.Row(4).Texts[6] = u"moved";
    list.Free(2);
    view.SyncListView();
    EXPECT_EQ(test::ItemOfRow(window.listView, 2), -1);
    EXPECT_EQ(test::ItemOfRow(window.listView, 4), 1);
    EXPECT_EQ(ItemTexts(4)[6], u"moved");
    EXPECT_EQ(SendMessageW(window.listView, LVM_GETITEMCOUNT, 0, 0), 5);
    ExpectItemsMatchRows();

    // The slot reused after that sync gets a new item at the end.
    list.AddRow(MakeRow(u"zz", 99));
    view.SyncListView();
    EXPECT_EQ(view.RowAt(view.ItemCount() - 1), std::optional<std::size_t>(2));
    ExpectItemsMatchRows();
}

// What the user selected and where the focus is stay with their rows when a sort reorders the
// items; typing the start of a name finds its item.
TEST_F(ListViewTest, SelectionFollowsRowsAndTypingFindsNames) {
    AddRows({u"delta", u"alpha", u"charlie", u"bravo", u"echo"});
    view.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // delta
    view.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);                                // echo
    view.Sort(0, false);  // saved key 0: descending: echo delta charlie bravo alpha
    ASSERT_EQ(Names(),
              (std::vector<std::u16string>{u"echo", u"delta", u"charlie", u"bravo", u"alpha"}));
    std::vector<std::u16string> selected;
    for (int item = -1;
         (item = static_cast<int>(SendMessageW(window.listView, LVM_GETNEXTITEM,
                                               static_cast<WPARAM>(item), LVNI_SELECTED))) >= 0;) {
        selected.push_back(list.Row(*view.RowAt(item)).Texts[0]);
    }
    EXPECT_EQ(selected, (std::vector<std::u16string>{u"echo", u"delta"}));
    EXPECT_EQ(SendMessageW(window.listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED),
              1);
    EXPECT_EQ(view.SelectedCount(true), 2);

    const auto find = [&](const wchar_t* text, UINT flags, int start) {
        LVFINDINFOW info{};
        info.flags = flags;
        info.psz = text;
        return static_cast<int>(SendMessageW(window.listView, LVM_FINDITEMW,
                                             static_cast<WPARAM>(start),
                                             reinterpret_cast<LPARAM>(&info)));
    };
    EXPECT_EQ(find(L"CH", LVFI_STRING | LVFI_PARTIAL, -1), 2);
    EXPECT_EQ(find(L"bravo", LVFI_STRING, -1), 3);
    EXPECT_EQ(find(L"brav", LVFI_STRING, -1), -1);  // whole text without the partial flag
    EXPECT_EQ(find(L"zulu", LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP, 2), -1);
}

// Two lists under one parent window each answer for their own list view, also after the one
// bound first goes.
TEST_F(ListViewTest, ListsSharingAParentShowTheirOwnRows) {
    AddRows({u"first"});
    TextList otherList(platform.Get());
    auto other = std::make_unique<ReportListView>(otherList);
    const HWND otherWindow =
        CreateWindowExW(0, WC_LISTVIEWW, L"", kListViewStyle, 0, 0, kListViewWidth, kListViewHeight,
                        window.parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(other->Attach(otherWindow, MakeColumnTable(kNetworkColumns)));
    ASSERT_TRUE(other->InsertColumns());
    otherList.AddRow(MakeRow(u"second", 1));
    other->SyncListView();
    EXPECT_EQ(test::ItemText(window.listView, 0, 0), u"first");
    EXPECT_EQ(test::ItemText(otherWindow, 0, 0), u"second");
    EXPECT_EQ(test::ItemText(otherWindow, 0, 4), u"second/4");
    other.reset();
    EXPECT_EQ(test::ItemText(window.listView, 0, 4), u"first/4");
}

TEST_F(ListViewTest, VisibleColumnsFollowWidthAndDragOrder) {
    auto visible = [&] {
        view.ComputeVisibleColumns();
        return std::vector<int>(view.VisibleColumns().begin(), view.VisibleColumns().end());
    };
    std::vector<int> all;
    for (int column = 0; column < 17; ++column) {
        all.push_back(column);
    }
    EXPECT_EQ(visible(), all);

    SendMessageW(window.listView, LVM_SETCOLUMNWIDTH, 3, 0);
    std::vector<int> expected = all;
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(visible(), expected);

    // A header drag reorders the columns; nothing is told, the next read sees it.
    std::array<int, 17> order{};
    for (int i = 0; i < 17; ++i) {
        order[static_cast<std::size_t>(i)] = 16 - i;
    }
    ASSERT_TRUE(SendMessageW(window.listView, LVM_SETCOLUMNORDERARRAY, 17,
                             reinterpret_cast<LPARAM>(order.data())));
    expected = std::vector<int>(all.rbegin(), all.rend());
    expected.erase(expected.begin() + 13);  // column 3 stays hidden
    EXPECT_EQ(visible(), expected);

    // A control that reports one position for two columns: both show, the lower id first.
    SendMessageW(window.listView, LVM_SETCOLUMNORDERARRAY, 17,
                 reinterpret_cast<LPARAM>(all.data()));
    SendMessageW(window.listView, LVM_SETCOLUMNWIDTH, 3, 50);
    counter.ReportOrder(9, 2);  // column 9 claims position 2
    expected = {0, 1, 2, 9, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(visible(), expected);
}

TEST_F(ListViewTest, AutoSizeKeepsHiddenColumnsHidden) {
    list.AddRow(MakeRow(u"a rather long network name for the first column", 1));
    view.SyncListView();
    SendMessageW(window.listView, LVM_SETCOLUMNWIDTH, 0, 5);
    SendMessageW(window.listView, LVM_SETCOLUMNWIDTH, 4, 0);
    view.AutoSizeColumns();
    EXPECT_GT(SendMessageW(window.listView, LVM_GETCOLUMNWIDTH, 0, 0), 100);
    EXPECT_EQ(SendMessageW(window.listView, LVM_GETCOLUMNWIDTH, 4, 0), 0);
}

TEST_F(ListViewTest, Selection) {
    view.SelectAll();
    EXPECT_EQ(view.SelectedCount(true), 0);
    view.SelectNone();
    EXPECT_EQ(view.SelectedCount(false), 0);

    for (int i = 0; i < 4; ++i) {
        list.AddRow(MakeRow(std::u16string(1, static_cast<char16_t>(u'a' + i)), i));
    }
    view.SyncListView();
    view.SelectAll();
    EXPECT_EQ(view.SelectedCount(false), 4);
    EXPECT_TRUE(view.IsItemMarked(2));
    view.SelectNone();
    EXPECT_EQ(view.SelectedCount(false), 0);
    EXPECT_FALSE(view.IsItemMarked(2));
    view.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(view.SelectedCount(false), 1);
    EXPECT_TRUE(view.IsItemMarked(1));
}

TEST_F(ListViewTest, ProgressEveryFiftyAppendedRows) {
    const HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD, 0, 0, 0, 0,
                                        window.parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(status, nullptr);
    auto statusText = [&] {
        wchar_t text[300] = {};
        SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
        return ToText(text);
    };
    list.ProgressFormat = u"载入中... %d";
    for (int i = 0; i < 60; ++i) {
        list.AddRow(MakeRow(u"x", i));  // no status bar yet
    }
    EXPECT_EQ(statusText(), u"");
    view.SetStatusBar(status);
    for (int i = 0; i < 39; ++i) {
        list.AddRow(MakeRow(u"x", i));
    }
    EXPECT_EQ(statusText(), u"");
    list.AddRow(MakeRow(u"x", 99));
    EXPECT_EQ(statusText(), u"载入中... 100");
    list.ProgressFormat.clear();
    for (int i = 0; i < 50; ++i) {
        list.AddRow(MakeRow(u"x", i));
    }
    EXPECT_EQ(statusText(), u"载入中... 100");
}

// The best open network's row is drawn in its own colours while the mark is on.
TEST(ListViewDrawTest, BestRowColours) {
    test::FakePlatform platform;
    NetworkTable table(platform.Get());
    ReportListView view(table);
    ListViewWindow window;
    ASSERT_TRUE(window.Create(&view));
    ASSERT_TRUE(view.Attach(window.listView, MakeColumnTable(kNetworkColumns)));
    ASSERT_TRUE(view.InsertColumns());
    NetworkEntry plain;
    plain.Ssid.Assign(u"plain");
    NetworkEntry best;
    best.Ssid.Assign(u"best");
    best.MacAddress[5] = 1;
    best.IsBest = 1;
    table.AddRow(plain);
    table.AddRow(best);
    view.SyncListView();
    SendMessageW(window.listView, LVM_SETCOLUMNWIDTH, 5, 0);

    // Through the notification record, stage by stage.
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ(view.OnCustomDraw(draw), CDRF_NOTIFYITEMDRAW);
    EXPECT_EQ(view.VisibleColumns().size(), 16u);
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    EXPECT_EQ(view.OnCustomDraw(draw), CDRF_NOTIFYSUBITEMDRAW);
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    for (const bool mark : {true, false}) {
        table.SetMarkBestNetwork(mark);
        // Items 0 and 1 show rows 0 and 1; item 7 shows none.
        for (const DWORD_PTR row : {0, 1, 7}) {
            draw.nmcd.dwItemSpec = row;
            draw.clrText = RGB(1, 2, 3);
            draw.clrTextBk = RGB(4, 5, 6);
            EXPECT_EQ(view.OnCustomDraw(draw), CDRF_NEWFONT);
            const bool coloured = mark && row == 1;
            EXPECT_EQ(draw.clrText, coloured ? RGB(0, 0, 0) : RGB(1, 2, 3));
            EXPECT_EQ(draw.clrTextBk, coloured ? RGB(232, 255, 232) : RGB(4, 5, 6));
        }
    }
    draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
    EXPECT_EQ(view.OnCustomDraw(draw), CDRF_DODEFAULT);

    // And as the control paints: the best row's cells get the background.
    table.SetMarkBestNetwork(true);
    const int bestItem = test::ItemOfRow(window.listView, 1);
    const int plainItem = test::ItemOfRow(window.listView, 0);
    EXPECT_EQ(test::PaintedCellColour(window.listView, bestItem, 3), RGB(232, 255, 232));
    EXPECT_NE(test::PaintedCellColour(window.listView, plainItem, 3), RGB(232, 255, 232));
}

}  // namespace
}  // namespace zembrin
