// The main window in the test process with the simulated radio: its children, the enable and
// check states of its commands, the status text, the option commands, the status-bar links, the
// toolbar tips, the exit sequence and a fault while a scan result is merged.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "app_test_window.h"
#include "resources/resource_ids.h"
#include "scan/scan_worker_win.h"
#include "support/language_win.h"
#include "support/text_win.h"
#include "window_test_support.h"

namespace zembrin {
namespace {

using test::AppWindow;
using test::Opened;
using test::PumpFor;
using test::WaitUntil;

class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!simradio::Control::Available()) {
            GTEST_SKIP() << "the simulated radio is not installed in the system folder";
        }
    }

    UINT MenuState(int popup, UINT command) const {
        return GetMenuState(GetSubMenu(app.Menu(), popup), command, MF_BYCOMMAND);
    }

    bool ButtonEnabled(UINT command) const {
        return (SendMessageW(app.Toolbar(), TB_GETSTATE, command, 0) & TBSTATE_ENABLED) != 0;
    }

    void Select(int count) {
        for (int item = 0; item < app.Items(); ++item) {
            app.window->View()->SetItemState(item, item < count ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
        PumpFor(100);
    }

    AppWindow app;
};

TEST_F(MainWindowTest, ScanningStartsOnlyAfterTheWindowHasBeenShownAndPainted) {
    // Creation, showing and the first paint make no wireless call: scanning waits for the start
    // timer, which comes only after the message loop has waited once, which is when the painted
    // window reaches the screen.
    ASSERT_TRUE(app.Create(test::kThreeNetworks));
    EXPECT_TRUE(IsWindowVisible(app.Handle()));
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(app.List(), &update, FALSE));
    EXPECT_TRUE(simradio::Control::Calls("WlanOpenHandle").empty());

    // The start timer is armed, however long all that took; taken away, nothing starts.
    ASSERT_TRUE(KillTimer(app.Handle(), kStartTimerId));
    test::PumpFor(200);
    EXPECT_TRUE(simradio::Control::Calls("WlanOpenHandle").empty());
    EXPECT_EQ(app.Items(), 0);

    // Armed again, it starts scanning, once.
    app.window->ScheduleScanningStart();
    EXPECT_TRUE(app.WaitForItems(3));
    EXPECT_EQ(simradio::Control::Calls("WlanOpenHandle").size(), 1u);
}

TEST_F(MainWindowTest, ARefreshBeforeTheFirstCycleLeavesScanningToItsStart) {
    ASSERT_TRUE(app.Create(test::kThreeNetworks));
    // Before the start no worker runs: its deliveries would reach no window, and a worker still
    // running at the start would keep the first cycle from starting.
    app.Command(IDM_REFRESH);
    EXPECT_FALSE(app.window->Scan()->IsScanRunning());
    EXPECT_TRUE(simradio::Control::LogLines().empty());
    EXPECT_TRUE(app.WaitForItems(3));
    // Scanning goes on by itself: the first cycle armed the timer.
    EXPECT_TRUE(test::WaitUntil([&] { return app.window->Scan()->TimerPeriod() != 0; }));
    app.Command(IDM_REFRESH);
    EXPECT_TRUE(test::WaitUntil([&] {
        return simradio::Control::Calls("WlanEnumInterfaces").size() == 2 &&
               !app.window->Scan()->IsScanRunning();
    }));
}

TEST_F(MainWindowTest, BuildsItsChildrenAndLaysThemOut) {
    ASSERT_TRUE(app.Create(test::kThreeNetworks));
    const MainWindow& w = *app.window;
    // The status bar is child 257, the toolbar 258, the list 259.
    const std::pair<HWND, const wchar_t*> children[] = {
        {app.Status(), STATUSCLASSNAMEW},
        {app.Toolbar(), TOOLBARCLASSNAMEW},
        {app.List(), WC_LISTVIEWW},
    };
    for (const auto& [child, className] : children) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        EXPECT_STREQ(name, className);
    }
    EXPECT_NE(app.Menu(), nullptr);

    // A separator, then save, copy, properties, find and exit.
    const int expected[] = {0,        IDM_SAVE_SELECTED, IDM_COPY_SELECTED, IDM_PROPERTIES,
                            IDM_FIND, IDM_EXIT};
    ASSERT_EQ(SendMessageW(app.Toolbar(), TB_BUTTONCOUNT, 0, 0), 6);
    for (int i = 0; i < 6; ++i) {
        TBBUTTON button{};
        SendMessageW(app.Toolbar(), TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
        EXPECT_EQ(button.idCommand, expected[i]) << i;
        EXPECT_EQ((button.fsStyle & BTNS_SEP) != 0, i == 0) << i;
    }

    int parts[4] = {};
    ASSERT_EQ(SendMessageW(app.Status(), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 2);
    EXPECT_EQ(parts[0], 300);
    EXPECT_EQ(parts[1], 1024);
    EXPECT_TRUE(HIWORD(SendMessageW(app.Status(), SB_GETTEXTLENGTHW, 1, 0)) & SBT_OWNERDRAW);

    const auto header = reinterpret_cast<HWND>(SendMessageW(app.List(), LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 17);
    EXPECT_EQ(static_cast<DWORD>(SendMessageW(app.List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)),
              static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_INFOTIP));

    // The list fills the client area between the toolbar and the status bar.
    SetWindowPos(w.Window(), nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE);
    RECT client{};
    RECT toolbar{};
    RECT status{};
    RECT list{};
    GetClientRect(w.Window(), &client);
    GetWindowRect(app.Toolbar(), &toolbar);
    GetWindowRect(app.Status(), &status);
    GetWindowRect(app.List(), &list);
    MapWindowPoints(nullptr, w.Window(), reinterpret_cast<POINT*>(&list), 2);
    const LONG toolbarHeight = toolbar.bottom - toolbar.top + 1;
    const LONG statusHeight = status.bottom - status.top + 1;
    EXPECT_EQ(list.left, 0);
    EXPECT_EQ(list.top, toolbarHeight);
    EXPECT_EQ(list.right, client.right);
    EXPECT_EQ(list.bottom - list.top, client.bottom - toolbarHeight - statusHeight);

    EXPECT_EQ(w.ReportPath(), app.folder + u"\\report.html");
    ASSERT_TRUE(app.WaitForItems(3));
    EXPECT_EQ(app.StatusText(0), u"3 无线网络");
}

// --- enable and check states ---

struct StateCase {
    const char* name;
    const char* scenario;
    int items;
    int selected;
    bool properties;  // exactly one row selected
    bool marked;      // save, copy, HTML report of the selected rows
    bool rows;        // auto-size, HTML report of all rows, find
};

class CommandStateTest : public MainWindowTest, public testing::WithParamInterface<StateCase> {};

TEST_P(CommandStateTest, FollowTheRowsAndTheSelection) {
    const StateCase& c = GetParam();
    ASSERT_TRUE(app.Create(c.scenario));
    if (c.items > 0) {
        ASSERT_TRUE(app.WaitForItems(c.items));
    } else {
        PumpFor(500);
    }
    Select(c.selected);
    ASSERT_EQ(app.window->View()->SelectedCount(false), c.selected);

    struct Expect {
        UINT command;
        int popup;
        bool toolbar;
        bool enabled;
    };
    const Expect expects[] = {
        {IDM_PROPERTIES, 0, true, c.properties},
        {IDM_SAVE_SELECTED, 0, true, c.marked},
        {IDM_COPY_SELECTED, 1, true, c.marked},
        {IDM_HTML_REPORT_SELECTED, 2, false, c.marked},
        {IDM_AUTO_SIZE_COLUMNS, 2, false, c.rows},
        {IDM_HTML_REPORT_ALL, 2, false, c.rows},
        {IDM_FIND, 1, true, c.rows},
    };
    // The list's context menu, as the window loads it.
    const HMENU contextMenu = Language().LoadTranslatedMenu(IDR_LIST_MENU);
    ASSERT_NE(contextMenu, nullptr);
    HMENU popup = GetSubMenu(contextMenu, 0);
    app.window->UpdateCommandStates(popup);
    for (const Expect& e : expects) {
        EXPECT_EQ((MenuState(e.popup, e.command) & MF_GRAYED) == 0, e.enabled) << e.command;
        if (e.toolbar) {
            EXPECT_EQ(ButtonEnabled(e.command), e.enabled) << e.command;
        }
        if (e.command != IDM_FIND) {  // not in the context menu
            EXPECT_EQ((GetMenuState(popup, e.command, MF_BYCOMMAND) & MF_GRAYED) == 0, e.enabled)
                << "context menu " << e.command;
        }
    }
    DestroyMenu(contextMenu);
}

INSTANTIATE_TEST_SUITE_P(
    Rows,
    CommandStateTest,
    testing::Values(StateCase{"NoRows", test::kNoAdapter, 0, 0, false, false, false},
                    StateCase{"NoneSelected", test::kThreeNetworks, 3, 0, false, false, true},
                    StateCase{"OneSelected", test::kThreeNetworks, 3, 1, true, true, true},
                    StateCase{"TwoSelected", test::kThreeNetworks, 3, 2, false, true, true}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ASelectionBurstBecomesOneStatusUpdate) {
    ASSERT_TRUE(app.Create(test::kThreeNetworks));
    ASSERT_TRUE(app.WaitForItems(3));
    PumpFor(100);
    app.Command(IDM_SELECT_ALL);
    MSG message;
    int posted = 0;
    while (PeekMessageW(&message, app.Handle(), UM_SELECTION_CHANGED, UM_SELECTION_CHANGED,
                        PM_REMOVE)) {
        ++posted;
        DispatchMessageW(&message);
    }
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(app.StatusText(0), u"3 无线网络,选定 3 ");
    EXPECT_EQ(MenuState(0, IDM_PROPERTIES) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));

    app.Command(IDM_DESELECT_ALL);
    PumpFor(100);
    EXPECT_EQ(app.window->View()->SelectedCount(false), 0);
    EXPECT_EQ(app.StatusText(0), u"3 无线网络");
}

// --- option commands ---

struct OptionCase {
    UINT command;
    int popup;
    std::int32_t Settings::*option;
    DWORD listStyle;  // the list's extended style bit that follows the option, or 0
};

TEST_F(MainWindowTest, OptionCommandsFlipTheirOptionAndCheckMark) {
    ASSERT_TRUE(app.Create(test::kThreeNetworks, u"/nosaveload"));
    const OptionCase cases[] = {
        {IDM_SHOW_GRID, 2, &Settings::ShowGridLines, LVS_EX_GRIDLINES},
        {IDM_SHOW_INFO_TIP, 2, &Settings::ShowInfoTip, LVS_EX_INFOTIP},
        {IDM_TRAY_ICON, 3, &Settings::TrayIcon, 0},
        {IDM_SORT_ON_UPDATE, 3, &Settings::SortOnEveryUpdate, 0},
        {IDM_MARK_BEST_NETWORK, 3, &Settings::MarkBestNetwork, 0},
        {IDM_BEEP_ON_NEW_NETWORK, 3, &Settings::BeepOnNewNetwork, 0},
    };
    Settings& options = app.window->Options();
    for (const OptionCase& c : cases) {
        const std::int32_t before = options.*c.option;
        // A menu item (0) and an accelerator (1) both flip it; any other code does nothing.
        for (const WORD code : {0, 1, 2}) {
            app.Command(static_cast<WORD>(c.command), code);
            const std::int32_t expected = code == 0 ? before ^ 1 : before;
            EXPECT_EQ(options.*c.option, expected) << c.command << " code " << code;
            EXPECT_EQ((MenuState(c.popup, c.command) & MF_CHECKED) != 0, expected != 0)
                << c.command;
            if (c.listStyle != 0) {
                const auto style = static_cast<DWORD>(
                    SendMessageW(app.List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
                EXPECT_EQ((style & c.listStyle) != 0, expected != 0) << c.command;
            }
        }
    }
    EXPECT_EQ(app.window->Table()->MarkBestNetwork(), options.MarkBestNetwork != 0);
}

TEST_F(MainWindowTest, UpdateRateItemsSetTheRateAndItsMark) {
    ASSERT_TRUE(app.Create(test::kThreeNetworks, u"/nosaveload"));
    HMENU rates = GetSubMenu(GetSubMenu(app.Menu(), 3), 0);
    for (const UINT command : {IDM_UPDATE_RATE_LOW, IDM_UPDATE_RATE_MEDIUM, IDM_UPDATE_RATE_HIGH}) {
        app.Command(static_cast<WORD>(command));
        EXPECT_EQ(app.window->Options().UpdateRate,
                  static_cast<std::int32_t>(command - IDM_UPDATE_RATE_BASE));
        for (UINT item = IDM_UPDATE_RATE_HIGH; item <= IDM_UPDATE_RATE_LOW; ++item) {
            EXPECT_EQ((GetMenuState(rates, item, MF_BYCOMMAND) & MF_CHECKED) != 0, item == command)
                << command << " " << item;
        }
    }
    // A stored rate outside 1-3 marks none of the items.
    app.window->Options().UpdateRate = 7;
    app.window->UpdateCommandStates(nullptr);
    for (UINT item = IDM_UPDATE_RATE_HIGH; item <= IDM_UPDATE_RATE_LOW; ++item) {
        EXPECT_FALSE(GetMenuState(rates, item, MF_BYCOMMAND) & MF_CHECKED) << item;
    }
}

// --- status bar and toolbar ---

struct ClickCase {
    const char* name;
    bool refused;
    int pane;
    std::vector<std::u16string> opened;
};

class StatusClickTest : public MainWindowTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(StatusClickTest, OpensTheLinkOrTheLocationSettings) {
    const ClickCase& c = GetParam();
    std::string scenario = test::kThreeNetworks;
    if (c.refused) {
        scenario += "fault WlanGetNetworkBssList code=access_denied\n";
    }
    ASSERT_TRUE(app.Create(scenario, u"/nosaveload"));
    ASSERT_TRUE(test::WaitUntil([&] { return app.window->Scan()->ScanResultCount() >= 1; }));
    test::PumpFor(100);
    const std::u16string notice = Language().LoadText(IDS_LOCATION_REFUSED);
    const std::u16string text = app.StatusText(0);
    if (c.refused) {
        // The available-network list still came, so the rows are there.
        EXPECT_EQ(text, u"3 无线网络" + notice);
        int parts[2] = {};
        SendMessageW(app.Status(), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        EXPECT_GT(parts[0], 300);
        EXPECT_EQ(parts[1] - parts[0], 724);
    } else {
        EXPECT_EQ(text.find(notice), std::u16string::npos);
    }
    RECT pane{};
    SendMessageW(app.Status(), SB_GETRECT, c.pane, reinterpret_cast<LPARAM>(&pane));
    const LPARAM at = MAKELPARAM(pane.left + 10, (pane.top + pane.bottom) / 2);
    PostMessageW(app.Status(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(app.Status(), WM_LBUTTONUP, 0, at);
    test::PumpFor(200);
    EXPECT_EQ(Opened(), c.opened);
}

INSTANTIATE_TEST_SUITE_P(
    Panes,
    StatusClickTest,
    testing::Values(ClickCase{"LinkPane", false, 1, {u"https://zembrin.example/"}},
                    ClickCase{"CountPane", false, 0, {}},
                    ClickCase{"NoticePane", true, 0, {u"ms-settings:privacy-location"}},
                    ClickCase{"LinkPaneWithNotice", true, 1, {u"https://zembrin.example/"}}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ToolbarTipsShowTheMenuTextOfTheirCommand) {
    ASSERT_TRUE(app.Create(test::kNoAdapter, u"/nosaveload"));
    const auto tips = reinterpret_cast<HWND>(SendMessageW(app.Toolbar(), TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    const std::pair<UINT, std::u16string> cases[] = {
        {IDM_SAVE_SELECTED, u"保存选定项目(&S)\tCtrl+S"},
        {IDM_PROPERTIES, u"属性(&P)\tAlt+Enter"},
        {IDM_FIND, u"查找(&F)\tCtrl+F"},
        {IDM_EXIT, u"退出(&X)"},
    };
    for (const auto& [command, text] : cases) {
        NMTTDISPINFOW info{};
        info.hdr.hwndFrom = tips;
        info.hdr.idFrom = command;
        info.hdr.code = TTN_GETDISPINFOW;
        info.hinst = GetModuleHandleW(nullptr);
        SendMessageW(app.Handle(), WM_NOTIFY, command, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(ToText(info.lpszText), text) << command;
        EXPECT_EQ(info.hinst, nullptr);
    }
}

// --- the exit sequence ---

TEST_F(MainWindowTest, TheExitSequenceRunsOnceAndLateResultsFindNoTable) {
    ASSERT_TRUE(app.Create(test::kThreeNetworks));
    ASSERT_TRUE(app.WaitForItems(3));
    MainWindow& w = *app.window;
    const std::u16string report = w.ReportPath();
    auto makeReport = [&] {
        HANDLE file =
            CreateFileW(WidePtr(report), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
    };
    makeReport();
    DeleteFileW(WidePtr(app.settingsPath));

    // The end of the session: the sequence runs while the window stays.
    EXPECT_TRUE(SendMessageW(w.Window(), WM_QUERYENDSESSION, 0, 0));
    EXPECT_TRUE(IsWindow(w.Window()));
    EXPECT_EQ(w.Table(), nullptr);
    EXPECT_EQ(w.View(), nullptr);
    EXPECT_EQ(w.Scan(), nullptr);
    // The report file was not written by this run: it stays.
    EXPECT_NE(GetFileAttributesW(WidePtr(report)), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(WidePtr(app.settingsPath)), INVALID_FILE_ATTRIBUTES);
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

    // The session goes on: a late scan result and a redraw touch nothing, and the destruction
    // does not run the sequence again.
    test::ScopedCrashRunner crashes;
    ScanSnapshot snapshot;
    SendMessageW(w.Window(), UM_SCAN_RESULT, reinterpret_cast<WPARAM>(&snapshot), 1);
    RedrawWindow(app.List(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SendMessageW(w.Window(), WM_TIMER, SCAN_TIMER_ID, 0);
    makeReport();
    DeleteFileW(WidePtr(app.settingsPath));
    DestroyWindow(w.Window());
    EXPECT_TRUE(crashes.reports.empty());
    EXPECT_NE(GetFileAttributesW(WidePtr(report)), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(WidePtr(app.settingsPath)), INVALID_FILE_ATTRIBUTES);
    DeleteFileW(WidePtr(report));
}

TEST_F(MainWindowTest, AFaultInTheExitSequenceStillEndsTheMessageLoop) {
    // Closing the wireless client, the sequence's first step, faults.
    std::string scenario = test::kThreeNetworks;
    scenario += "fault WlanCloseHandle crash\n";
    test::ScopedCrashRunner crashes;
    crashes.answer = kCrashContinue;
    ASSERT_TRUE(app.Create(scenario, u"/nosaveload"));
    ASSERT_TRUE(app.WaitForItems(3));
    MSG quit;
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    DestroyWindow(app.Handle());
    EXPECT_EQ(crashes.reports.size(), 1u);
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(MainWindowTest, SettingsComeBackInTheNextWindow) {
    ASSERT_TRUE(app.Create(test::kThreeNetworks));
    ASSERT_TRUE(app.WaitForItems(3));
    app.Command(IDM_SHOW_GRID);
    app.Command(IDM_BEEP_ON_NEW_NETWORK);
    app.Command(IDM_UPDATE_RATE_MEDIUM);
    SendMessageW(app.List(), LVM_SETCOLUMNWIDTH, 4, 123);
    app.window->View()->Sort(12, false);
    app.window->View()->Sort(12, false);
    const Settings saved = app.window->Options();
    app.Destroy();

    ASSERT_TRUE(app.Create(test::kThreeNetworks));
    EXPECT_EQ(app.window->Options(), saved);
    EXPECT_EQ(SendMessageW(app.List(), LVM_GETCOLUMNWIDTH, 4, 0), 123);
    EXPECT_EQ(app.window->View()->SavedSortKey(), 12u | 0x1000u);
    EXPECT_TRUE(app.window->Table()->MarkBestNetwork());
}

// --- a fault while a scan result is merged ---

TEST_F(MainWindowTest, AFaultInAMergeIsReportedAndScanningGoesOn) {
    // The first cycle's list claims far more entries than its memory holds.
    std::string scenario = test::kThreeNetworks;
    scenario += "fault WlanGetNetworkBssList overclaim=100000 cycles=1\n";
    test::ScopedCrashRunner crashes;
    crashes.answer = kCrashContinue;
    ASSERT_TRUE(app.Create(scenario, u"/nosaveload"));
    ASSERT_TRUE(WaitUntil([&] { return !crashes.reports.empty(); }));
    EXPECT_EQ(crashes.owners.front(), app.Handle());
    EXPECT_EQ(crashes.reports.front().rfind(u"Exception C0000005 at address ", 0), 0u);

    // The worker was let go and the timer armed again; the next cycle merges.
    ASSERT_TRUE(WaitUntil([&] { return !app.window->Scan()->IsScanRunning(); }));
    EXPECT_EQ(app.window->Scan()->TimerPeriod(), 10000u);
    app.Command(IDM_REFRESH);
    EXPECT_TRUE(app.WaitForItems(3));
    EXPECT_EQ(crashes.reports.size(), 1u);
}

}  // namespace
}  // namespace zembrin
