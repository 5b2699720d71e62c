// The notification icon as a user meets it in Wine's system tray window, and the wireless service
// restart against the stand-in service registered in the prefix's service control manager.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "program_test.h"
#include "resource_ids.h"
#include "../service/standin_service_control.h"

namespace e2e {
namespace {

// The program's own questions and results.
constexpr wchar_t kCaption[] = L"Zembrin";
constexpr WORD kStaticText = 0xFFFF;  // the text of a message box

// --- the notification icon ---

// Without a desktop tray on the display, Wine shows the notification area as a stand-alone
// window of its own ("Wine System Tray"), one child window per visible icon.
constexpr wchar_t kWineTrayClass[] = L"__winex11_standalone_tray";
constexpr wchar_t kWineTrayIconClass[] = L"__winex11_tray_icon";

std::vector<HWND> TrayIcons() {
    std::vector<HWND> icons;
    HWND tray = FindWindowW(kWineTrayClass, nullptr);
    if (tray == nullptr || !IsWindowVisible(tray)) {
        return icons;
    }
    for (HWND icon = FindWindowExW(tray, nullptr, kWineTrayIconClass, nullptr); icon != nullptr;
         icon = FindWindowExW(tray, icon, kWineTrayIconClass, nullptr)) {
        if (IsWindowVisible(icon)) {
            icons.push_back(icon);
        }
    }
    return icons;
}

BOOL CALLBACK FindTooltip(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<HWND*>(context);
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wstring(name) == TOOLTIPS_CLASSW &&
        GetWindow(window, GW_OWNER) == FindWindowW(kWineTrayClass, nullptr)) {
        *found = window;
        return FALSE;
    }
    return TRUE;
}

// The tip a user sees over the icon: the text of its tool in the tray's tool tip window.
std::optional<std::wstring> TipOf(HWND icon) {
    HWND tooltip = nullptr;
    EnumWindows(FindTooltip, reinterpret_cast<LPARAM>(&tooltip));
    DWORD pid = 0;
    if (tooltip == nullptr || GetWindowThreadProcessId(tooltip, &pid) == 0) {
        return std::nullopt;
    }
    const HANDLE tray = OpenProcess(
        PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
        FALSE, pid);
    if (tray == nullptr) {
        return std::nullopt;
    }
    std::optional<std::wstring> tip;
    const LRESULT tools = SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT index = 0; index < tools && !tip; ++index) {
        struct {
            TTTOOLINFOW info;
            wchar_t text[128];
        } block{};
        block.info.cbSize = sizeof(block.info);
        const std::optional<LRESULT> found = RemoteExchange(
            tray, tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(index), &block, sizeof block,
            [&](std::uintptr_t address) {
                block.info.lpszText =
                    reinterpret_cast<wchar_t*>(address + offsetof(decltype(block), text));
            });
        if (found && *found != 0 &&
            (block.info.hwnd == icon || block.info.uId == reinterpret_cast<UINT_PTR>(icon))) {
            block.text[127] = L'\0';
            tip = std::wstring(block.text);
        }
    }
    CloseHandle(tray);
    return tip;
}

class TrayIconTest : public ProgramTest {
  protected:
    // A copy that starts with the option on.
    Program& StartWithIcon() {
        EXPECT_TRUE(folder_->WriteText(L"Zembrin.cfg", "[General]\r\nTrayIcon=1\r\n"));
        return Start();
    }
};

TEST_F(TrayIconTest, TheIconShowsInTheTrayWithTheCountAndBringsTheWindowBack) {
    ASSERT_TRUE(TrayIcons().empty());
    Program& app = StartWithIcon();
    ASSERT_TRUE(app.WaitForRows(4));
    ASSERT_TRUE(WaitUntil([] { return TrayIcons().size() == 1; }, 10000));
    HWND icon = TrayIcons()[0];
    EXPECT_TRUE(WaitUntil([&] { return TipOf(icon) == L"4 无线网络"; }, 10000))
        << Narrow(TipOf(icon).value_or(L"<no tip>"));

    // Closing hides the window; the icon stays and its tip follows the next cycle.
    PostMessageW(app.Main(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(app.Main()); }, 10000));
    EXPECT_TRUE(app.Running());
    ASSERT_TRUE(app.NextCycle(5));
    EXPECT_TRUE(WaitUntil([&] { return TipOf(icon) == L"5 无线网络"; }, 10000));
    EXPECT_EQ(TrayIcons().size(), 1u);

    // A single click leaves it hidden, a double click on the icon shows it.
    const LPARAM point = MAKELPARAM(4, 4);
    PostMessageW(icon, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(icon, WM_LBUTTONUP, 0, point);
    Sleep(300);
    EXPECT_FALSE(IsWindowVisible(app.Main()));
    PostMessageW(icon, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(app.Main()) != FALSE; }, 10000));

    // Switching the option off takes the icon away at once; closing then ends the program.
    ASSERT_TRUE(app.Command(IDM_TRAY_ICON));
    EXPECT_TRUE(WaitUntil([] { return TrayIcons().empty(); }, 10000));
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

TEST_F(TrayIconTest, TheExitItemEndsTheProgramAndTakesTheIconAway) {
    Program& app = StartWithIcon();
    ASSERT_TRUE(app.WaitForWindow());
    ASSERT_TRUE(WaitUntil([] { return TrayIcons().size() == 1; }, 10000));
    PostMessageW(app.Main(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(app.Main()); }, 10000));
    PostMessageW(app.Main(), WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
    EXPECT_EQ(app.WaitForExit(15000), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([] { return TrayIcons().empty(); }, 10000));
}

// --- the wireless service restart ---

class ServiceRestartTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        radioLog_ = folder_->File(L"radio.log");
        serviceLog_ = folder_->File(L"service.log");
        // The simulated radio of the started copies writes its call log here.
        SetEnvironmentVariableW(L"SIMRADIO_LOG_FILE", radioLog_.c_str());
    }
    void TearDown() override {
        ProgramTest::TearDown();
        SetEnvironmentVariableW(L"SIMRADIO_LOG_FILE", nullptr);
        EXPECT_TRUE(standin::Remove());
    }

    bool Install(const standin::Behaviour& behaviour = {}) {
        return standin::Install(standin::WindowsPath(ZEMBRIN_STANDIN_SERVICE), serviceLog_,
                                behaviour);
    }

    // Raises the command as the Options menu does (posted: its question box is modal), or with
    // its key Ctrl+R, and answers the question.
    bool Ask(Program& app, int answer, bool byKey = false) {
        const bool raised =
            byKey ? PressChord(app.Main(), {VK_CONTROL, 'R'})
                  : PostMessageW(app.Main(), WM_COMMAND, MAKEWPARAM(IDM_RESTART_SERVICE, 0), 0);
        if (!raised) {
            return false;
        }
        HWND box = app.WaitForDialog(kCaption);
        if (box == nullptr ||
            WindowText(Child(box, kStaticText)) != L"你确定要重启无线网络服务 ?") {
            return false;
        }
        // Without a window manager, Wine's X driver holds the thread that closes a shown window
        // for a while: the answer counts once the box is gone.
        return PostMessageW(box, WM_COMMAND, answer, 0) != FALSE &&
               WaitUntil([&] { return !IsWindow(box); }, 10000);
    }

    // The text of the result box once it shows (it is closed); empty when none came.
    std::wstring Result(Program& app, DWORD timeoutMs = 30000) {
        HWND box = app.WaitForDialog(kCaption, timeoutMs);
        if (box == nullptr) {
            return {};
        }
        const std::wstring text = WindowText(Child(box, kStaticText));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        WaitUntil([&] { return !IsWindow(box); }, 10000);
        return text;
    }

    std::vector<std::string> RadioCalls(const std::string& prefix) const {
        std::vector<std::string> calls;
        const std::optional<std::string> log = folder_->ReadBytes(L"radio.log");
        std::size_t at = 0;
        while (log && at < log->size()) {
            std::size_t end = log->find('\n', at);
            if (end == std::string::npos) {
                end = log->size();
            }
            const std::string line = log->substr(at, end - at);
            if (line.rfind(prefix, 0) == 0) {
                calls.push_back(line);
            }
            at = end + 1;
        }
        return calls;
    }

    std::vector<std::string> ServiceLog() const { return standin::LogLines(serviceLog_); }

    standin::Lock lock_;
    std::wstring radioLog_;
    std::wstring serviceLog_;
};

const std::vector<std::string> kRestarted = {"start", "stop-request", "stopped", "start"};

TEST_F(ServiceRestartTest, NoChangesNothing) {
    ASSERT_TRUE(Install());
    Program& app = Start();
    ASSERT_TRUE(app.WaitForRows(4));
    ASSERT_TRUE(Ask(app, IDNO, true));
    EXPECT_EQ(app.WaitForDialog(kCaption, 1500), nullptr);
    EXPECT_EQ(ServiceLog(), std::vector<std::string>{"start"});
    EXPECT_EQ(RadioCalls("WlanOpenHandle").size(), 1u);
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

TEST_F(ServiceRestartTest, YesRestartsTheServiceAndReopensTheWlanClient) {
    ASSERT_TRUE(Install());
    Program& app = Start();
    ASSERT_TRUE(app.WaitForRows(4));
    ASSERT_TRUE(Ask(app, IDYES));
    EXPECT_EQ(Result(app), L"成功重启无线网络服务!");
    EXPECT_EQ(ServiceLog(), kRestarted);
    EXPECT_EQ(standin::State(), static_cast<DWORD>(SERVICE_RUNNING));
    // The client of the stopped service is closed and a new one opened with the start-up version.
    EXPECT_TRUE(WaitUntil([&] { return RadioCalls("WlanOpenHandle").size() >= 2; }, 5000));
    const std::vector<std::string> opens = RadioCalls("WlanOpenHandle");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].rfind("WlanOpenHandle version=2 ", 0), 0u) << opens[0];
    EXPECT_EQ(opens[1].rfind("WlanOpenHandle version=2 ", 0), 0u) << opens[1];
    EXPECT_EQ(RadioCalls("WlanCloseHandle h1 ").size(), 1u);
    // Scanning goes on with the new client.
    EXPECT_TRUE(app.NextCycle(5));
    EXPECT_FALSE(RadioCalls("WlanEnumInterfaces h2 ").empty());
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

TEST_F(ServiceRestartTest, FailuresShowTheErrorAndItsText) {
    struct Case {
        const char* name;
        bool installed;
        standin::Behaviour behaviour;
        const wchar_t* expected;  // the start of the box's text
        std::vector<std::string> serviceLog;
    };
    const Case cases[] = {
        {"refused stop", true, {.refuseStop = true}, L"错误 1052 在服务重启: ", {"start"}},
        {"no such service", false, {}, L"错误 1060 在服务重启: ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.installed) {
            ASSERT_TRUE(Install(c.behaviour));
        } else {
            ASSERT_TRUE(standin::Remove());
            DeleteFileW(serviceLog_.c_str());
        }
        Program& app = Start();
        ASSERT_TRUE(app.WaitForRows(4));
        ASSERT_TRUE(Ask(app, IDYES));
        const std::wstring text = Result(app);
        const std::wstring start = c.expected;
        EXPECT_EQ(text.substr(0, start.size()), start) << Narrow(text);
        EXPECT_GT(text.size(), start.size() + 5) << "the error's own text follows";
        EXPECT_EQ(ServiceLog(), c.serviceLog);
        EXPECT_EQ(RadioCalls("WlanOpenHandle").size(), 1u);
        EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
        DeleteFileW(radioLog_.c_str());
    }
}

TEST_F(ServiceRestartTest, TheWindowKeepsAnsweringDuringASlowStop) {
    constexpr DWORD kStopDelayMs = 2500;
    ASSERT_TRUE(Install({.stopDelayMs = kStopDelayMs}));
    Program& app = Start();
    ASSERT_TRUE(app.WaitForRows(4));
    const DWORD asked = GetTickCount();
    ASSERT_TRUE(Ask(app, IDYES));

    // Until the result box shows, every message to the window is answered promptly, and the
    // list goes on scanning.
    DWORD slowest = 0;
    int answered = 0;
    bool scanned = false;
    HWND box = nullptr;
    while (box == nullptr && GetTickCount() - asked < 30000) {
        const DWORD before = GetTickCount();
        DWORD_PTR result = 0;
        ASSERT_TRUE(SendMessageTimeoutW(app.Main(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result))
            << "DEBUG answered=" << answered << " elapsed=" << (GetTickCount() - asked)
            << " scanned=" << scanned;
        slowest = std::max(slowest, GetTickCount() - before);
        ++answered;
        if (!scanned) {
            scanned = app.NextCycle(5);
        }
        box = app.WaitForDialog(kCaption, 50);
    }
    ASSERT_NE(box, nullptr);
    EXPECT_GE(GetTickCount() - asked, kStopDelayMs) << "the result came before the stop ended";
    EXPECT_GT(answered, 10);
    EXPECT_LT(slowest, 1000u);
    EXPECT_TRUE(scanned);
    EXPECT_EQ(Result(app), L"成功重启无线网络服务!");
    EXPECT_EQ(ServiceLog(), kRestarted);
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

TEST_F(ServiceRestartTest, ExitDuringARestartEndsCleanlyWithTheServiceStartedAgain) {
    ASSERT_TRUE(Install({.stopDelayMs = 1500}));
    Program& app = Start();
    ASSERT_TRUE(app.WaitForRows(4));
    ASSERT_TRUE(Ask(app, IDYES));
    ASSERT_TRUE(WaitUntil([&] { return ServiceLog().size() >= 2; }, 10000));  // stopping
    PostMessageW(app.Main(), WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
    EXPECT_EQ(app.WaitForExit(30000), std::optional<DWORD>(0));
    EXPECT_EQ(ServiceLog(), kRestarted);
    EXPECT_EQ(standin::State(), static_cast<DWORD>(SERVICE_RUNNING));
}

}  // namespace
}  // namespace e2e
