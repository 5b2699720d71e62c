// The column settings dialog on real controls: its list mirrors the list view's columns, the
// buttons follow the selection, OK applies what the user did and Cancel or the close box leave
// the list view exactly as it was.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "report/column_settings.h"
#include "app/column_settings_win.h"
#include "report/list_view_win.h"
#include "resources/resource_ids.h"
#include "support/text_win.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"
#include "tests/win/report_view_window.h"
#include "tests/win/window_test_support.h"

namespace zembrin {
namespace {

using test::DialogDriver;
using test::TextList;

// One item of the dialog's list as the user sees it.
struct ShownItem {
    std::u16string title;
    int column = -1;
    bool checked = false;
    bool selected = false;
};

// Reads the dialog's list in item order. One ListView_GetItem call per item fetches the text, the
// lParam and the state together; a text longer than 255 characters is cut to fit the 256-character
// buffer.
std::vector<ShownItem> ShownItems(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_COLUMNS_LIST);
    std::vector<ShownItem> items;
    const int count = ListView_GetItemCount(list);
    for (int index = 0; index < count; ++index) {
        wchar_t text[256] = {};
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = index;
        // Only the state-image bits and the selection bit are asked for, so the check and the
        // selection can be read from item.state without other state bits getting in the way.
        item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED;
        item.pszText = text;
        item.cchTextMax = 256;
        ListView_GetItem(list, &item);
        // With list-view check boxes, state image 2 is the ticked box and 1 the empty one, so any
        // other state image counts as unchecked. The column comes from lParam, where the dialog
        // keeps each item's list-view column.
        items.push_back({ToText(text), static_cast<int>(item.lParam),
                         (item.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2),
                         (item.state & LVIS_SELECTED) != 0});
    }
    return items;
}

// The column numbers in the order the dialog lists them, so the effect of a move can be compared
// against a whole expected order.
std::vector<int> ShownColumns(HWND dialog) {
    std::vector<int> columns;
    for (const ShownItem& item : ShownItems(dialog)) {
        columns.push_back(item.column);
    }
    return columns;
}

// Sets the selection and the focus together, as a click would. The list then notifies the dialog,
// which is why later steps see the buttons and the width box follow the new item.
void Select(HWND dialog, int item) {
    ListView_SetItemState(GetDlgItem(dialog, IDC_COLUMNS_LIST), item, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
}

// Sends the dialog the same WM_COMMAND a button press produces, with the button's handle as
// lParam. It goes straight to the dialog and does not check whether the button is enabled.
void Click(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Reads at most 15 characters of the width box, which is enough for the short numbers the tests
// type.
std::u16string WidthBox(HWND dialog) {
    wchar_t text[16] = {};
    GetDlgItemTextW(dialog, IDC_COLUMNS_WIDTH, text, 16);
    return ToText(text);
}

// Before each test, builds a real list view window with the report view attached, then moves and
// hides columns so every test starts from the same non-default layout.
class ColumnSettingsTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so platform exists before list uses it and list
    // before view. Reordering the fields at the end of the class would break this.
    ColumnSettingsTest() : list(platform.Get()), view(list) {}

    void SetUp() override {
        ASSERT_TRUE(window.Create());
        ASSERT_TRUE(test::AttachNetworkView(window, view));
        // Column 5 stands first, column 3 is hidden.
        ListViewControl control(window.listView);
        // Moving column 5 to position 0 pushes columns 0 to 4 one place right, which gives the
        // display order 5, 0, 1, 2, 3, 4, 6 and so on. Column 3 keeps position 4 and gets width 0.
        ASSERT_TRUE(control.SetColumn(5, 0, std::nullopt));
        ASSERT_TRUE(control.SetColumn(3, 4, 0));
    }

    // Width and display position of every column of the list view.
    std::vector<ColumnState> Columns() {
        ListViewControl control(window.listView);
        std::vector<ColumnState> columns;
        // A column that GetColumn cannot read is recorded as {-1, -1}, so the vector still holds
        // one entry per column and the failure shows up as a mismatch in SameColumns.
        for (int column = 0; column < kReportColumnCount; ++column) {
            const std::optional<ColumnState> state = control.GetColumn(column);
            columns.push_back(state.value_or(ColumnState{-1, -1}));
        }
        return columns;
    }

    // Runs the dialog with the steps; the answer is whether it ended with OK.
    bool Run(std::vector<DialogDriver::Step> steps) {
        // The driver has to exist before RunColumnSettings, because the dialog is modal and that
        // call returns only after one of the steps ends it.
        DialogDriver driver(std::move(steps));
        // EXPECT rather than ASSERT: the ASSERT macros can only be used in functions returning
        // void, and this one returns the dialog's answer.
        EXPECT_TRUE(driver.Started());
        const bool applied = RunColumnSettings(view.ColumnDefs(), window.parent, view);
        EXPECT_TRUE(driver.Done());
        return applied;
    }

    test::FakePlatform platform;
    TextList list;
    ReportListView view;
    test::ListViewWindow window;
};

// Compares only width and display order, entry by entry. Vectors of different sizes never match.
bool SameColumns(const std::vector<ColumnState>& a, const std::vector<ColumnState>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Width != b[i].Width || a[i].Order != b[i].Order) {
            return false;
        }
    }
    return true;
}

TEST_F(ColumnSettingsTest, ListShowsTheColumnsInDisplayOrderWithTheirTitlesAndChecks) {
    const std::vector<ColumnDef>& defs = view.ColumnDefs();
    std::vector<ShownItem> shown;
    bool widthLimited = false;
    Run({[&](HWND dialog) {
             shown = ShownItems(dialog);
             // The edit control reports its text limit through EM_GETLIMITTEXT, so this shows the
             // dialog set the limit when it opened.
             widthLimited = SendDlgItemMessageW(dialog, IDC_COLUMNS_WIDTH, EM_GETLIMITTEXT, 0, 0) ==
                            kWidthBoxLimit;
         },
         [](HWND dialog) { EndDialog(dialog, IDCANCEL); }});
    EXPECT_TRUE(widthLimited);
    // One item per report column.
    ASSERT_EQ(shown.size(), 17u);
    const std::vector<int> order = {5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].column, order[i]) << i;
        EXPECT_EQ(shown[i].title, defs[static_cast<std::size_t>(order[i])].Title) << i;
        // Only column 3, hidden in SetUp with width 0, starts unticked.
        EXPECT_EQ(shown[i].checked, order[i] != 3) << i;
        EXPECT_EQ(shown[i].selected, i == 0) << i;
    }
}

TEST_F(ColumnSettingsTest, ButtonsAndWidthBoxFollowTheSelection) {
    struct Seen {
        bool up, down, show, hide;
        std::u16string width;
    };
    std::vector<Seen> seen;
    // Records the state of the four buttons and the width box at the moment this step runs. Each
    // use adds one entry, so seen holds four entries in step order.
    auto look = [&seen](HWND dialog) {
        seen.push_back({Enabled(dialog, IDC_COLUMNS_MOVE_UP),
                        Enabled(dialog, IDC_COLUMNS_MOVE_DOWN), Enabled(dialog, IDC_COLUMNS_SHOW),
                        Enabled(dialog, IDC_COLUMNS_HIDE), WidthBox(dialog)});
    };
    const std::vector<ColumnState> before = Columns();
    const bool applied = Run({
        look,                                    // item 0 (column 5) selected on opening
        [](HWND dialog) { Select(dialog, 4); },  // column 3, hidden
        look,
        [](HWND dialog) { Select(dialog, 16); },  // the last item
        look,
        [](HWND dialog) { Click(dialog, IDC_COLUMNS_HIDE); },
        look,
        [](HWND dialog) { Click(dialog, IDOK); },
    });
    ASSERT_EQ(seen.size(), 4u);
    // The first item cannot move up; a visible column can be hidden, not shown.
    EXPECT_FALSE(seen[0].up);
    EXPECT_TRUE(seen[0].down);
    EXPECT_FALSE(seen[0].show);
    EXPECT_TRUE(seen[0].hide);
    EXPECT_EQ(seen[0].width, u"80");
    // A hidden column offers its default width (80 for column 3).
    EXPECT_TRUE(seen[1].up && seen[1].down && seen[1].show && !seen[1].hide);
    EXPECT_EQ(seen[1].width, u"80");
    // The last item cannot move down.
    EXPECT_TRUE(seen[2].up);
    EXPECT_FALSE(seen[2].down);
    EXPECT_EQ(seen[2].width, u"110");
    // Hiding it swaps the show and hide buttons.
    EXPECT_TRUE(seen[3].show);
    EXPECT_FALSE(seen[3].hide);

    // OK: only column 16 changed (hidden); writing the width box on selection changed nothing.
    EXPECT_TRUE(applied);
    // The expected state is the starting layout with only column 16's width set to 0, the width
    // that means hidden.
    std::vector<ColumnState> expected = before;
    expected[16].Width = 0;
    EXPECT_TRUE(SameColumns(Columns(), expected));
}

TEST_F(ColumnSettingsTest, OkAppliesMovesWidthsAndVisibility) {
    std::vector<std::vector<int>> orders;
    std::vector<bool> stillSelected;
    const bool applied = Run({
        [](HWND dialog) { Select(dialog, 2); },  // column 1
        [](HWND dialog) { Click(dialog, IDC_COLUMNS_MOVE_UP); },
        [&](HWND dialog) {
            orders.push_back(ShownColumns(dialog));
            stillSelected.push_back(ShownItems(dialog)[1].selected);
        },
        [](HWND dialog) { Click(dialog, IDC_COLUMNS_MOVE_DOWN); },
        [](HWND dialog) { Click(dialog, IDC_COLUMNS_MOVE_DOWN); },
        [&](HWND dialog) {
            orders.push_back(ShownColumns(dialog));
            stillSelected.push_back(ShownItems(dialog)[3].selected);
        },
        // Typed widths: 150 for column 1; 0 and a fourth digit are no widths.
        [](HWND dialog) { SetDlgItemTextW(dialog, IDC_COLUMNS_WIDTH, L"150"); },
        [](HWND dialog) { SetDlgItemTextW(dialog, IDC_COLUMNS_WIDTH, L"0"); },
        // Column 3 (hidden) shown by a double click on its item, column 7 hidden; a double
        // click beside the items changes nothing.
        [](HWND dialog) {
            // After the moves the order is 5, 0, 2, 1, 3, ..., so item 4 is column 3, the hidden
            // one. iItem -1 is what the list reports for a double click that hits no item.
            for (int item : {4, -1}) {
                NMITEMACTIVATE activate{};
                activate.hdr.hwndFrom = GetDlgItem(dialog, IDC_COLUMNS_LIST);
                activate.hdr.idFrom = IDC_COLUMNS_LIST;
                // NM_DBLCLK is defined as a negative value, so it is cast to the UINT type of the
                // code field.
                activate.hdr.code = static_cast<UINT>(NM_DBLCLK);
                activate.iItem = item;
                SendMessageW(dialog, WM_NOTIFY, IDC_COLUMNS_LIST,
                             reinterpret_cast<LPARAM>(&activate));
            }
        },
        [](HWND dialog) { Select(dialog, 7); },
        [](HWND dialog) { Click(dialog, IDC_COLUMNS_HIDE); },
        [](HWND dialog) { SetDlgItemTextW(dialog, IDC_COLUMNS_WIDTH, L"222"); },
        [](HWND dialog) { Click(dialog, IDOK); },
    });
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0],
              (std::vector<int>{5, 1, 0, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(orders[1],
              (std::vector<int>{5, 0, 2, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(stillSelected, (std::vector<bool>{true, true}));
    ASSERT_TRUE(applied);

    const std::vector<ColumnState> columns = Columns();
    EXPECT_EQ(columns[1].Width, 150);
    // Column 1 ended at display position 3 after the moves, and OK carried that position over to
    // the list view.
    EXPECT_EQ(columns[1].Order, 3);
    EXPECT_EQ(columns[3].Width, 80);  // shown again at its default width
    EXPECT_EQ(columns[3].Order, 4);
    EXPECT_EQ(columns[7].Width, 0);  // a typed width for a hidden column shows nothing
    EXPECT_EQ(columns[5].Order, 0);
    EXPECT_EQ(columns[16].Order, 16);
    // Recomputes from the list view's columns, so VisibleColumns shows what OK applied: the moved
    // order, without column 7.
    view.ComputeVisibleColumns();
    const std::vector<int> visible(view.VisibleColumns().begin(), view.VisibleColumns().end());
    EXPECT_EQ(visible, (std::vector<int>{5, 0, 2, 1, 3, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(ColumnSettingsTest, DefaultThenOkShowsEveryColumnInPlaceAtItsDefaultWidth) {
    std::vector<int> order;
    // Default restores the layout in the dialog only; the list view changes when OK is pressed.
    ASSERT_TRUE(Run({[](HWND dialog) { Click(dialog, IDC_COLUMNS_DEFAULT); },
                     [&](HWND dialog) { order = ShownColumns(dialog); },
                     [](HWND dialog) { Click(dialog, IDOK); }}));
    ASSERT_EQ(order.size(), 17u);
    const std::vector<ColumnState> columns = Columns();
    for (int column = 0; column < kReportColumnCount; ++column) {
        // Every column goes back to its own index and to the default width from kNetworkColumns.
        // This includes column 3, hidden before, and column 5, first before.
        EXPECT_EQ(order[static_cast<std::size_t>(column)], column);
        EXPECT_EQ(columns[static_cast<std::size_t>(column)].Order, column);
        EXPECT_EQ(columns[static_cast<std::size_t>(column)].Width,
                  kNetworkColumns[static_cast<std::size_t>(column)].DefaultWidth);
    }
}

TEST_F(ColumnSettingsTest, CancelAndTheCloseBoxLeaveTheListAsItWas) {
    const std::vector<ColumnState> before = Columns();
    // Each kind of change the dialog offers, so that a cancelled run could leak any of them into
    // the list view.
    auto meddle = std::vector<DialogDriver::Step>{
        [](HWND dialog) { Click(dialog, IDC_COLUMNS_DEFAULT); },
        [](HWND dialog) { Select(dialog, 6); },
        [](HWND dialog) { Click(dialog, IDC_COLUMNS_MOVE_UP); },
        [](HWND dialog) { Click(dialog, IDC_COLUMNS_HIDE); },
        [](HWND dialog) { SetDlgItemTextW(dialog, IDC_COLUMNS_WIDTH, L"333"); },
    };
    // Each run gets its own copy of the steps with a different last step. The first run changes
    // nothing, so both runs start from the same layout.
    auto cancel = meddle;
    cancel.push_back([](HWND dialog) { Click(dialog, IDCANCEL); });
    EXPECT_FALSE(Run(cancel));
    EXPECT_TRUE(SameColumns(Columns(), before));
    // After Cancel the keyboard focus is back on the list view the dialog was opened over.
    EXPECT_EQ(GetFocus(), window.listView);

    auto close = meddle;
    // WM_SYSCOMMAND with SC_CLOSE is what the title bar's close box sends.
    close.push_back([](HWND dialog) { SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_FALSE(Run(close));
    EXPECT_TRUE(SameColumns(Columns(), before));
}

}  // namespace
}  // namespace zembrin
