// A main window of the program in the test process: its own window class (so that a program
// started meanwhile never takes it for an earlier instance), its own folder for the settings,
// the vendor list and the report, the simulated radio playing a scenario, and a record of what
// its links opened.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_window_win.h"
#include "app/startup_win.h"
#include "support/command_line.h"
#include "support/text_win.h"
#include "tests/common/wait_win.h"
#include "tests/simradio/sim_radio_control.h"

namespace zembrin::test {

inline constexpr char16_t kTestClass[] = u"ZembrinAppTestWindow";

// One adapter hearing three networks; "Open" is the best open one.
inline constexpr char kThreeNetworks[] =
    "interface 1 {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} description=\"Radio\"\n"
    "ap 1 ssid=Open bssid=00:11:22:00:00:01 rssi=-50 auth=open cipher=none\n"
    "ap 1 ssid=Home bssid=00:11:22:00:00:02 rssi=-60 auth=wpa2-psk cipher=ccmp\n"
    "ap 1 ssid=Work bssid=00:11:22:00:00:03 rssi=-70 auth=wpa2 cipher=ccmp\n";

// No adapter at all.
inline constexpr char kNoAdapter[] = "\n";

// Takes every message off the queue (a quit message included).
inline void Drain() {
    PumpFor(50);
}

inline std::u16string TestFolderPath() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("app_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    std::u16string path;
    for (const char* p = ZEMBRIN_TEST_OUT; *p != '\0'; ++p) {
        path.push_back(*p == '/' ? u'\\' : static_cast<char16_t>(*p));
    }
    path += u'\\';
    for (char c : name) {
        path.push_back(static_cast<char16_t>(c));
    }
    return path;
}

// What the window's links opened, in order.
inline std::vector<std::u16string>& Opened() {
    static std::vector<std::u16string> opened;
    return opened;
}

inline bool RecordOpen(HWND, const std::u16string& target) {
    Opened().push_back(target);
    return true;
}

class AppWindow {
  public:
    AppWindow() = default;
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;
    ~AppWindow() { Destroy(); }

    // Plays the scenario and creates the window with the command line (without the program's
    // name), as start-up does.
    bool Create(const std::string& scenario, std::u16string_view commandLine = u"") {
        folder = TestFolderPath();
        CreateDirectoryW(WidePtr(folder), nullptr);
        settingsPath = folder + u"\\Zembrin.cfg";
        if (!simradio::Control::Play(
                reinterpret_cast<const wchar_t*>((folder + u"\\radio.txt").c_str()), scenario)) {
            return false;
        }
        SplitCommandLine(words, commandLine);
        MainWindowConfig config;
        config.commandLine = &words;
        config.settingsPath = settingsPath;
        config.programFolder = folder;
        config.opener = RecordOpen;
        config.className = className;
        Opened().clear();
        window = std::make_unique<MainWindow>(std::move(config));
        RegisterMainWindowClass(GetModuleHandleW(nullptr), *window);
        return CreateMainWindow(GetModuleHandleW(nullptr), *window);
    }

    HWND Handle() const { return window ? window->Window() : nullptr; }
    // The children and the menu bar, found the way the system finds them.
    HWND List() const { return GetDlgItem(Handle(), kListViewControlId); }
    HWND Status() const { return GetDlgItem(Handle(), kStatusBarId); }
    HWND Toolbar() const { return GetDlgItem(Handle(), kToolbarId); }
    HMENU Menu() const { return GetMenu(Handle()); }

    int Items() const { return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }

    bool WaitForItems(int count) {
        return WaitUntil([&] { return Items() == count; });
    }

    std::u16string StatusText(int part) const {
        wchar_t text[1024] = {};
        const auto length = LOWORD(SendMessageW(Status(), SB_GETTEXTLENGTHW, part, 0));
        if (length >= 1024) {
            return u"<too long>";
        }
        SendMessageW(Status(), SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
        return ToText(text);
    }

    void Command(WORD id, WORD code = 0) {
        SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(id, code), 0);
    }

    void Destroy() {
        if (window && IsWindow(window->Window())) {
            DestroyWindow(window->Window());
        }
        Drain();
        window.reset();
    }

    // The window class; a test that looks windows up by class gives its own, so that the windows
    // of tests running meanwhile in other processes are not found.
    std::u16string className = kTestClass;
    StringList words;
    std::unique_ptr<MainWindow> window;
    std::u16string folder;
    std::u16string settingsPath;
};

}  // namespace zembrin::test
