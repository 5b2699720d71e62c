// Find on real controls: the system's find dialog opened once at a time with the last text, and
// a find-next press that selects, focuses and scrolls to the next matching item.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <string>
#include <vector>

#include "report/find_win.h"
#include "report/list_view_win.h"
#include "support/text_win.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"
#include "tests/win/report_view_window.h"

namespace zembrin {
namespace {

using test::MakeRow;
using test::TextList;

class FindDialogTest : public ::testing::Test {
  protected:
    FindDialogTest() : list(platform.Get()), view(list) {}

    void SetUp() override {
        ASSERT_TRUE(window.Create());
        ASSERT_TRUE(test::AttachNetworkView(window, view));
    }

    void TearDown() override {
        if (session.Dialog() != nullptr) {
            DestroyWindow(session.Dialog());
            session.Closed();
        }
    }

    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            std::u16string name = u"row";
            AppendDigits(name, i);
            list.AddRow(MakeRow(name, i));
        }
        view.SyncListView();
    }

    static void AppendDigits(std::u16string& text, int number) {
        if (number >= 10) {
            AppendDigits(text, number / 10);
        }
        text.push_back(static_cast<char16_t>(u'0' + number % 10));
    }

    bool Press(const wchar_t* text, DWORD flags) {
        std::wstring buffer(text);
        buffer.resize(kMaxFindTextCount + 1);
        FINDREPLACEW record{};
        record.lStructSize = sizeof(record);
        record.Flags = FR_FINDNEXT | flags;
        record.lpstrFindWhat = buffer.data();
        record.wFindWhatLen = static_cast<WORD>(kMaxFindTextCount);
        return FindSession::FindNext(view, record);
    }

    std::vector<int> Selected() const {
        std::vector<int> items;
        int item = -1;
        while ((item = ListView_GetNextItem(window.listView, item, LVNI_SELECTED)) >= 0) {
            items.push_back(item);
        }
        return items;
    }

    int Focused() const { return ListView_GetNextItem(window.listView, -1, LVNI_FOCUSED); }

    bool FullyVisible(int item) const {
        const int top = ListView_GetTopIndex(window.listView);
        return item >= top && item < top + ListView_GetCountPerPage(window.listView);
    }

    test::FakePlatform platform;
    TextList list;
    ReportListView view;
    test::ListViewWindow window;
    FindSession session;
};

TEST_F(FindDialogTest, OnlyOneDialogOpensAndItKeepsTheLastText) {
    ASSERT_TRUE(session.Open(window.parent));
    HWND first = session.Dialog();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(session.Open(window.parent));
    EXPECT_EQ(session.Dialog(), first);

    // The user types a text, ticks both options and presses find next: the record follows.
    SetDlgItemTextW(first, edt1, L"Harbour");
    CheckDlgButton(first, chx1, BST_CHECKED);
    CheckDlgButton(first, chx2, BST_CHECKED);
    SendMessageW(first, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(first, IDOK)));
    EXPECT_EQ(std::wstring(session.Text()), L"Harbour");

    DestroyWindow(first);
    session.Closed();
    ASSERT_TRUE(session.Open(window.parent));
    HWND second = session.Dialog();
    wchar_t shown[64] = {};
    GetDlgItemTextW(second, edt1, shown, 64);
    EXPECT_EQ(std::wstring(shown), L"Harbour");
    // The options start cleared and the direction downwards at every opening.
    EXPECT_EQ(IsDlgButtonChecked(second, chx1), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(second, chx2), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(second, rad2), BST_CHECKED);
}

TEST_F(FindDialogTest, FindNextSelectsFocusesAndScrollsToTheMatch) {
    list.SearchAllColumns = true;
    AddRows(60);
    // Column 7 is hidden; its texts ("row<n>/7") are still searched.
    ListViewControl(window.listView).SetColumn(7, 7, 0);
    view.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    view.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);

    ASSERT_TRUE(Press(L"ROW57/7", FR_DOWN | FR_WHOLEWORD));
    EXPECT_EQ(Selected(), std::vector<int>{57});
    EXPECT_EQ(Focused(), 57);
    EXPECT_TRUE(FullyVisible(57));

    // With match case the upper-case text is no match: nothing changes.
    EXPECT_FALSE(Press(L"ROW57/7", FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE));
    EXPECT_EQ(Selected(), std::vector<int>{57});

    // Upwards from the selection; the selected row is found again when it is the only match.
    ASSERT_TRUE(Press(L"row1", 0));
    EXPECT_EQ(Selected(), std::vector<int>{19});
    ASSERT_TRUE(Press(L"row19/16", FR_DOWN));
    EXPECT_EQ(Selected(), std::vector<int>{19});
    // Downwards from the last item wraps to the first.
    view.SelectNone();
    view.SetItemState(59, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(Press(L"/3", FR_DOWN));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_TRUE(FullyVisible(0));
}

TEST_F(FindDialogTest, AnEmptiedListFindsNothing) {
    AddRows(3);
    list.Free(0);
    list.Free(1);
    list.Free(2);
    view.SyncListView();
    ASSERT_EQ(view.ItemCount(), 0);
    EXPECT_FALSE(Press(L"row", FR_DOWN));
}

}  // namespace
}  // namespace zembrin
