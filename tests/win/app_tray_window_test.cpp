// The main window with its notification icon (the calls to the notification area watched through
// a stand-in for Shell_NotifyIconW) and its wireless service restart (the stand-in service, the
// boxes answered inside their modal loops).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/tray_icon_win.h"
#include "app/tray_service_commands_win.h"
#include "app_test_window.h"
#include "crash_child_test.h"
#include "resources/resource_ids.h"
#include "app/crash_dialog_win.h"
#include "support/text_win.h"
#include "tests/service/standin_service_control.h"
#include "window_test_support.h"

namespace zembrin {
namespace {

using app_test::AppWindow;
using app_test::PumpUntil;

struct Notified {
    DWORD message;
    UINT flags;
    std::u16string tip;
};

std::vector<Notified>& Notifications() {
    static std::vector<Notified> calls;
    return calls;
}

BOOL WINAPI RecordNotify(DWORD message, PNOTIFYICONDATAW data) {
    Notified call{message, data->uFlags, {}};
    if ((data->uFlags & NIF_TIP) != 0) {
        call.tip = ToText(data->szTip);
    }
    Notifications().push_back(call);
    return TRUE;
}

// One adapter: one network in the first cycle, three from the second on.
constexpr char kGrowing[] =
    "interface 1 {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} description=\"Radio\"\n"
    "ap 1 ssid=Open bssid=00:11:22:00:00:01 rssi=-50\n"
    "ap 1 ssid=Home bssid=00:11:22:00:00:02 rssi=-60 cycles=2-\n"
    "ap 1 ssid=Work bssid=00:11:22:00:00:03 rssi=-70 cycles=2-\n";

bool WriteSettings(const std::u16string& folder, const char* text) {
    CreateDirectoryW(WidePtr(folder), nullptr);
    const std::u16string path = folder + u"\\Zembrin.cfg";
    const HANDLE file = CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    CloseHandle(file);
    return ok;
}

class TrayWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!simradio::Control::Available()) {
            GTEST_SKIP() << "the simulated radio is not installed in the system folder";
        }
        Notifications().clear();
        SetNotifyIconOverride(RecordNotify);
    }
    void TearDown() override {
        app.Destroy();
        SetNotifyIconOverride(nullptr);
    }

    // Creates the window with the option on from the settings file.
    bool CreateWithIcon(const char* scenario) {
        return WriteSettings(app_test::TestFolderPath(), "[General]\r\nTrayIcon=1\r\n") &&
               app.Create(scenario);
    }

    bool TrayChecked() const {
        return (GetMenuState(GetSubMenu(GetMenu(app.Handle()), 3), IDM_TRAY_ICON, MF_BYCOMMAND) &
                MF_CHECKED) != 0;
    }

    std::u16string LastTip() const {
        for (auto call = Notifications().rbegin(); call != Notifications().rend(); ++call) {
            if ((call->flags & NIF_TIP) != 0) {
                return call->tip;
            }
        }
        return u"<none>";
    }

    void Refresh() { app.Command(IDM_REFRESH); }

    AppWindow app;
};

TEST_F(TrayWindowTest, TheIconComesWithTheOptionAndItsTipFollowsTheScans) {
    ASSERT_TRUE(CreateWithIcon(kGrowing));
    EXPECT_TRUE(TrayChecked());
    ASSERT_GE(Notifications().size(), 2u);
    EXPECT_EQ(Notifications()[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(Notifications()[0].flags, static_cast<UINT>(NIF_ICON | NIF_MESSAGE));
    EXPECT_EQ(Notifications()[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(Notifications()[1].tip, u"0 无线网络");

    ASSERT_TRUE(app.WaitForItems(1));
    EXPECT_EQ(LastTip(), u"1 无线网络");

    // Closing hides the window; the program goes on scanning and the tip follows.
    SendMessageW(app.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(app.Handle()));
    EXPECT_FALSE(IsWindowVisible(app.Handle()));
    Refresh();
    ASSERT_TRUE(app.WaitForItems(3));
    EXPECT_EQ(LastTip(), u"3 无线网络");
    EXPECT_FALSE(IsWindowVisible(app.Handle()));

    // The window object's end takes the icon away.
    app.Destroy();
    EXPECT_EQ(Notifications().back().message, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(TrayWindowTest, TheOptionCommandAddsAndRemovesTheIconAtOnce) {
    ASSERT_TRUE(app.Create(app_test::kThreeNetworks));
    EXPECT_FALSE(TrayChecked());
    EXPECT_TRUE(Notifications().empty());
    ASSERT_TRUE(app.WaitForItems(3));
    EXPECT_TRUE(Notifications().empty());  // no tip without the option

    app.Command(IDM_TRAY_ICON);
    EXPECT_TRUE(TrayChecked());
    EXPECT_EQ(app.window->Options().TrayIcon, 1);
    ASSERT_EQ(Notifications().size(), 2u);
    EXPECT_EQ(Notifications()[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(Notifications()[1].tip, u"3 无线网络");

    app.Command(IDM_TRAY_ICON);
    EXPECT_FALSE(TrayChecked());
    ASSERT_EQ(Notifications().size(), 3u);
    EXPECT_EQ(Notifications()[2].message, static_cast<DWORD>(NIM_DELETE));

    // Without the icon, closing ends the program.
    Refresh();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Notifications().size(), 3u);
    SendMessageW(app.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(app.Handle()));
}

std::vector<HMENU>& OpenedPopups() {
    static std::vector<HMENU> popups;
    return popups;
}

// Records the popup menus the thread opens and closes each one as soon as it waits for input.
LRESULT CALLBACK WatchMenus(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_INITMENUPOPUP) {
        OpenedPopups().push_back(reinterpret_cast<HMENU>(sent->wParam));
    } else if (code == HC_ACTION && sent->message == WM_ENTERIDLE && sent->wParam == MSGF_MENU) {
        EndMenu();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(TrayWindowTest, TheIconsMouseMessages) {
    ASSERT_TRUE(CreateWithIcon(app_test::kThreeNetworks));
    HWND window = app.Handle();
    SendMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_FALSE(IsWindowVisible(window));

    // Single clicks and moves leave the window hidden.
    for (const UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_RBUTTONUP}) {
        SendMessageW(window, UM_TRAY_NOTIFY, 0, mouse);
        EXPECT_FALSE(IsWindowVisible(window)) << mouse;
    }

    // The right button opens the icon's menu (closed again as soon as it waits for input).
    OpenedPopups().clear();
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchMenus, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    SendMessageW(window, UM_TRAY_NOTIFY, 0, WM_RBUTTONDOWN);
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(OpenedPopups().size(), 1u);
    EXPECT_EQ(OpenedPopups()[0], app.window->Tray().Menu());
    EXPECT_FALSE(IsWindowVisible(window));

    // A double click, or the menu's open item, shows the window.
    SendMessageW(window, UM_TRAY_NOTIFY, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(window));
    ShowWindow(window, SW_HIDE);
    app.Command(IDM_OPEN_WINDOW);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsZoomed(window) || IsIconic(window));

    // The menu's exit item ends the program.
    app.Command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(TrayWindowTest, TheIconIsAddedAgainWhenTheTaskbarIsMadeAnew) {
    ASSERT_TRUE(CreateWithIcon(app_test::kThreeNetworks));
    ASSERT_TRUE(app.WaitForItems(3));
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    Notifications().clear();
    SendMessageW(app.Handle(), taskbarCreated, 0, 0);
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(Notifications()[0].flags, static_cast<UINT>(NIF_ICON | NIF_MESSAGE | NIF_TIP));
    EXPECT_EQ(Notifications()[0].tip, u"3 无线网络");

    app.Command(IDM_TRAY_ICON);
    Notifications().clear();
    SendMessageW(app.Handle(), taskbarCreated, 0, 0);
    EXPECT_TRUE(Notifications().empty());
}

// --- ending after a fault ---

std::wstring MarkerPath() {
    wchar_t temp[MAX_PATH]{};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"zembrin_tray_terminate.txt";
}

BOOL WINAPI LogNotify(DWORD message, PNOTIFYICONDATAW) {
    const HANDLE file = CreateFileW(MarkerPath().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const char digit = static_cast<char>('0' + message);
        DWORD written = 0;
        WriteFile(file, &digit, 1, &written, nullptr);
        CloseHandle(file);
    }
    return TRUE;
}

// A main window with the icon, ended the way the crash report's Terminate choice ends it.
DWORD TerminateWithTheIcon() {
    SetNotifyIconOverride(LogNotify);
    wchar_t temp[MAX_PATH]{};
    GetTempPathW(MAX_PATH, temp);
    const std::u16string folder = ToText(temp) + u"zembrin_tray_terminate";
    test::ChildCheck(WriteSettings(folder, "[General]\r\nTrayIcon=1\r\n"), "settings written");
    MainWindowConfig config;
    config.settingsPath = folder + u"\\Zembrin.cfg";
    config.programFolder = folder;
    config.className = u"ZembrinTrayTerminateTest";
    MainWindow window(std::move(config));
    RegisterMainWindowClass(GetModuleHandleW(nullptr), window);
    test::ChildCheck(CreateMainWindow(GetModuleHandleW(nullptr), window), "window created");
    TerminateAfterFault();
}
ZEMBRIN_CHILD_CASE(TerminateWithTheIcon, TerminateWithTheIcon);

TEST(TrayTerminate, EndingAfterAFaultRemovesTheIcon) {
    DeleteFileW(MarkerPath().c_str());
    EXPECT_EQ(test::RunChildCase(L"TerminateWithTheIcon"), std::optional<DWORD>(1));
    std::string calls;
    const HANDLE file = CreateFileW(MarkerPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[64];
    DWORD read = 0;
    if (ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) {
        calls.assign(buffer, read);
    }
    CloseHandle(file);
    // Added (NIM_ADD, 0), its tip (NIM_MODIFY, 1), then deleted by the termination hook
    // (NIM_DELETE, 2).
    EXPECT_EQ(calls, "012");
}

// --- the wireless service restart ---

std::wstring ServiceLog() {
    return standin::WindowsPath(ZEMBRIN_TEST_OUT) + L"\\service_window.log";
}

// The text of the message box a step finds.
std::wstring BoxText(HWND box) {
    wchar_t text[512]{};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    return text;
}

class RestartWindowTest : public TrayWindowTest {
  protected:
    void TearDown() override {
        TrayWindowTest::TearDown();
        EXPECT_TRUE(standin::Remove());
    }
    standin::Lock lock;
};

TEST_F(RestartWindowTest, NoChangesNothing) {
    ASSERT_TRUE(standin::Install(standin::WindowsPath(ZEMBRIN_STANDIN_SERVICE), ServiceLog()));
    ASSERT_TRUE(app.Create(app_test::kThreeNetworks));
    ASSERT_TRUE(app.WaitForItems(3));
    std::vector<std::wstring> boxes;
    test::DialogDriver driver({[&](HWND box) {
        boxes.push_back(BoxText(box));
        PostMessageW(box, WM_COMMAND, IDNO, 0);
    }});
    app.Command(IDM_RESTART_SERVICE);
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"你确定要重启无线网络服务 ?");
    EXPECT_FALSE(app.window->Restart().Running());
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(standin::LogLines(ServiceLog()), (std::vector<std::string>{"start"}));
}

TEST_F(RestartWindowTest, YesRestartsAwayFromTheWindowAndReopensTheClient) {
    ASSERT_TRUE(standin::Install(standin::WindowsPath(ZEMBRIN_STANDIN_SERVICE), ServiceLog(),
                                 {.stopDelayMs = 800}));
    ASSERT_TRUE(app.Create(app_test::kThreeNetworks));
    ASSERT_TRUE(app.WaitForItems(3));
    HWND window = app.Handle();
    {
        test::DialogDriver yes({[](HWND box) { PostMessageW(box, WM_COMMAND, IDYES, 0); }});
        app.Command(IDM_RESTART_SERVICE);
        ASSERT_TRUE(yes.Done());
    }
    // The command returned while the service is stopping: disabled, with the wait cursor.
    ASSERT_TRUE(app.window->Restart().Running());
    HMENU options = GetSubMenu(GetMenu(app.Handle()), 3);
    EXPECT_TRUE(GetMenuState(options, IDM_RESTART_SERVICE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    // A second request meanwhile asks nothing and starts nothing.
    app.Command(IDM_RESTART_SERVICE, 1);
    EXPECT_EQ(test::FindThreadDialog(), nullptr);

    std::vector<std::wstring> boxes;
    test::DialogDriver done({[&](HWND box) {
        boxes.push_back(BoxText(box));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }});
    ASSERT_TRUE(PumpUntil([&] { return done.Done(); }, 20000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"成功重启无线网络服务!");
    EXPECT_FALSE(app.window->Restart().Running());
    EXPECT_FALSE(GetMenuState(options, IDM_RESTART_SERVICE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(standin::LogLines(ServiceLog()),
              (std::vector<std::string>{"start", "stop-request", "stopped", "start"}));
    // The WLAN client was closed and opened anew with the start-up version.
    const std::vector<std::string> opens = simradio::Control::Calls("WlanOpenHandle");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].rfind("WlanOpenHandle version=2 ", 0), 0u);
    const std::vector<std::string> closes = simradio::Control::Calls("WlanCloseHandle h1");
    EXPECT_EQ(closes.size(), 1u);
}

TEST_F(RestartWindowTest, FailuresShowTheCodeAndItsText) {
    ASSERT_TRUE(standin::Install(standin::WindowsPath(ZEMBRIN_STANDIN_SERVICE), ServiceLog(),
                                 {.refuseStop = true}));
    ASSERT_TRUE(app.Create(app_test::kThreeNetworks));
    ASSERT_TRUE(app.WaitForItems(3));
    std::vector<std::wstring> boxes;
    test::DialogDriver driver({[](HWND box) { PostMessageW(box, WM_COMMAND, IDYES, 0); }});
    app.Command(IDM_RESTART_SERVICE);
    test::DialogDriver result({[&](HWND box) {
        boxes.push_back(BoxText(box));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }});
    ASSERT_TRUE(PumpUntil([&] { return result.Done(); }, 20000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(L"错误 1052 在服务重启: ", 0), 0u) << test::Narrow(AsText(boxes[0]));
    EXPECT_GT(boxes[0].size(), std::wstring(L"错误 1052 在服务重启: ").size());
    EXPECT_EQ(standin::LogLines(ServiceLog()), (std::vector<std::string>{"start"}));
    EXPECT_EQ(simradio::Control::Calls("WlanOpenHandle").size(), 1u);
}

}  // namespace
}  // namespace zembrin
