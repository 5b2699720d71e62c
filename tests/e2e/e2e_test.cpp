// The real program, driven from the outside: start-up with and without a settings file, scan
// cycles from the simulated radio, sorting, settings across runs, the three switches, a second
// instance, accelerators, the location notice and the crash report.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "driver.h"
#include "resource_ids.h"

namespace e2e {
namespace {

// Columns of the list.
constexpr int kSsid = 0;
constexpr int kLastSignal = 1;
constexpr int kDetections = 3;
constexpr int kMacAddress = 11;
constexpr int kCompany = 15;
constexpr int kColumnCount = 17;

constexpr int kStatusBarId = 257;
constexpr int kListId = 259;
constexpr COLORREF kBestRowBackground = RGB(232, 255, 232);

constexpr DWORD kStartTimeout = 30000;
constexpr DWORD kRowTimeout = 20000;

const std::wstring kCountSuffix = L" 无线网络";

// One adapter; four access points in cycle 1, a fifth from cycle 2 on, one of the first four
// only in cycle 1. "CafeOpen" is the only open network and so the best one.
const char kScenario[] =
    "interface 1 {6B1D8F6E-0D0A-4C1B-9E51-2F3C4D5E6F70} description=\"Simulated adapter\"\n"
    "ap 1 ssid=\"CafeOpen\" bssid=00:11:22:33:44:01 rssi=-60/-70 channel=6 auth=open "
    "cipher=none\n"
    "ap 1 ssid=\"HomeNet\" bssid=00:50:F2:00:00:02 rssi=-50 channel=1 auth=wpa2-psk cipher=ccmp\n"
    "ap 1 ssid=\"Office\" bssid=00:50:F2:00:00:03 rssi=-75 channel=11 auth=wpa2 cipher=ccmp\n"
    "ap 1 ssid=\"Vanishing\" bssid=00:50:F2:00:00:04 rssi=-80 channel=3 auth=wpa-psk cipher=tkip "
    "cycles=1\n"
    "ap 1 ssid=\"LateComer\" bssid=00:50:F2:00:00:05 rssi=-65 channel=36 auth=wpa2-psk "
    "cipher=ccmp cycles=2-\n";

std::wstring TestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return Widen(name);
}

// The windows of one running program.
struct Windows {
    HWND main = nullptr;
    HWND list = nullptr;
    HWND status = nullptr;
    HWND header = nullptr;
};

class ProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>(TestName());
        ASSERT_TRUE(folder_->Ok()) << "cannot prepare " << Narrow(folder_->Path());
    }

    void TearDown() override {
        if (HasFailure()) {
            const std::wstring shot = folder_->File(L"failure.bmp");
            SaveScreen(shot);
            std::printf("screenshot of the failure: %s\n", Narrow(shot).c_str());
        }
        for (auto& run : runs_) {
            run->End();
        }
    }

    std::wstring WriteScenario(const std::string& text) {
        folder_->WriteText(L"scenario.txt", text);
        return folder_->File(L"scenario.txt");
    }

    // Starts another copy of the program in this test's folder.
    ProgramRun& Start(const std::wstring& arguments = L"",
                      const std::string& scenario = kScenario) {
        runs_.push_back(std::make_unique<ProgramRun>());
        ProgramRun& run = *runs_.back();
        EXPECT_TRUE(run.Start(folder_->Program(), arguments, WriteScenario(scenario)));
        return run;
    }

    // The program's main window and its children, once shown.
    Windows Attach(ProgramRun& run) {
        Windows w;
        w.main = run.WaitForWindow(L"Zembrin", kStartTimeout);
        if (w.main != nullptr) {
            w.list = Child(w.main, kListId);
            w.status = Child(w.main, kStatusBarId);
            w.header = reinterpret_cast<HWND>(Send(w.list, LVM_GETHEADER, 0, 0).value_or(0));
        }
        return w;
    }

    bool WaitForRows(const Windows& w, int count) {
        return WaitUntil([&] { return ItemCount(w.list) == count; }, kRowTimeout);
    }

    // The next scan cycle now (the list's refresh command), and its rows.
    bool NextCycle(const Windows& w, int expectedRows) {
        return Command(w.main, IDM_REFRESH) && WaitForRows(w, expectedRows);
    }

    // Closes the window as the user does and waits for the end of the process.
    std::optional<DWORD> Close(ProgramRun& run, const Windows& w) {
        PostMessageW(w.main, WM_CLOSE, 0, 0);
        return run.WaitForExit(20000);
    }

    std::unique_ptr<TestFolder> folder_;
    std::vector<std::unique_ptr<ProgramRun>> runs_;
};

std::wstring CountText(int rows) {
    return std::to_wstring(rows) + kCountSuffix;
}

// Picks a menu item with the keyboard: Alt and the menu's key, then further keys (arrows, an
// item's key, Enter). The menus of another process cannot be read here, only used.
bool UseMenu(HWND main, WORD menuKey, const std::vector<WORD>& keys) {
    if (!PressChord(main, {VK_MENU, menuKey})) {
        return false;
    }
    for (WORD key : keys) {
        Sleep(400);
        if (!PressChord(main, {key}, false)) {
            return false;
        }
    }
    // The menu posts its command once it has closed.
    Sleep(500);
    return true;
}

// The settings file's keys and values, in file order, as "key=value" lines.
std::vector<std::string> SettingLines(const TestFolder& folder, bool withBytes = false) {
    std::vector<std::string> lines;
    const std::optional<std::string> bytes = folder.ReadBytes(L"Zembrin.cfg");
    if (!bytes) {
        return lines;
    }
    // The profile functions write ANSI text unless the file began as UTF-16.
    std::string text = *bytes;
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE) {
        text = Narrow(std::wstring(reinterpret_cast<const wchar_t*>(bytes->data() + 2),
                                   (bytes->size() - 2) / 2));
    }
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.find('=') != std::string::npos) {
                const std::string key = line.substr(0, line.find('=') + 1);
                const bool bytes = key == "WinPos=" || key == "Columns=";
                lines.push_back(bytes && !withBytes ? key + "..." : line);
            }
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    return lines;
}

DWORD ListStyle(HWND list) {
    return static_cast<DWORD>(Send(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0).value_or(0));
}

// The point inside a sub-item's cell, near its right edge, in screen coordinates.
std::optional<POINT> CellPoint(HANDLE process, HWND list, int item, int column) {
    RemoteBlock block(process, sizeof(RECT));
    RECT rect{};
    rect.top = column;
    rect.left = LVIR_BOUNDS;
    if (!block.Write(0, &rect, sizeof rect) ||
        Send(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item),
             static_cast<LPARAM>(block.Address()))
                .value_or(0) == 0 ||
        !block.Read(0, &rect, sizeof rect)) {
        return std::nullopt;
    }
    POINT point{rect.right - 4, (rect.top + rect.bottom) / 2};
    ClientToScreen(list, &point);
    return point;
}

int FindItem(HANDLE process, HWND list, const std::wstring& ssid) {
    const std::vector<std::wstring> ssids = Column(process, list, kSsid);
    for (std::size_t i = 0; i < ssids.size(); ++i) {
        if (ssids[i] == ssid) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A click on a column header through the system's input, as the user makes it.
void ClickHeader(HANDLE process, HWND header, int column) {
    const std::optional<RECT> rect = HeaderItemRect(process, header, column);
    ASSERT_TRUE(rect.has_value());
    POINT point{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
    ClientToScreen(header, &point);
    // Two clicks in a row at one place would make a double click.
    Sleep(GetDoubleClickTime() + 100);
    ClickScreen(point);
}

// --- first start ---

TEST_F(ProgramTest, FirstStartShowsTheScenarioWithDefaults) {
    ASSERT_TRUE(CopyFileW(VendorListSource().c_str(), folder_->File(L"oui.txt").c_str(), FALSE));
    ProgramRun& run = Start();
    const Windows w = Attach(run);
    ASSERT_NE(w.main, nullptr);
    ASSERT_TRUE(WaitForRows(w, 4));

    // The defaults of a start without a settings file: info tips on, grid lines off.
    EXPECT_EQ(ListStyle(w.list) & (LVS_EX_GRIDLINES | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT),
              static_cast<DWORD>(LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT));

    // Sorted after the update by the first column, ascending.
    EXPECT_EQ(Column(run.Process(), w.list, kSsid),
              (std::vector<std::wstring>{L"CafeOpen", L"HomeNet", L"Office", L"Vanishing"}));
    EXPECT_EQ(ItemText(run.Process(), w.list, 0, kMacAddress), L"00-11-22-33-44-01");
    EXPECT_EQ(ItemText(run.Process(), w.list, 0, kCompany), L"CIMSYS Inc");
    EXPECT_EQ(ItemText(run.Process(), w.list, 1, kCompany), L"MICROSOFT CORP.");

    EXPECT_TRUE(
        WaitUntil([&] { return StatusText(run.Process(), w.status, 0) == CountText(4); }, 5000))
        << Narrow(StatusText(run.Process(), w.status, 0));
    EXPECT_EQ(StatusParts(run.Process(), w.status), (std::vector<int>{300, 1024}));

    // The best open network's row in its colours, the others not.
    UpdateWindow(w.list);
    Sleep(300);
    const int best = FindItem(run.Process(), w.list, L"CafeOpen");
    const int other = FindItem(run.Process(), w.list, L"Office");
    const std::optional<POINT> bestCell = CellPoint(run.Process(), w.list, best, kDetections);
    const std::optional<POINT> otherCell = CellPoint(run.Process(), w.list, other, kDetections);
    ASSERT_TRUE(bestCell && otherCell);
    EXPECT_EQ(ScreenPixel(*bestCell), kBestRowBackground);
    EXPECT_NE(ScreenPixel(*otherCell), kBestRowBackground);
    SaveScreen(folder_->File(L"first-start.bmp"));

    // Options: the third item (after the update-rate popup and sorting) marks the best network;
    // turned off, the row is repainted plainly.
    ASSERT_TRUE(UseMenu(w.main, 'O', {VK_DOWN, VK_DOWN, VK_RETURN}));
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(*bestCell) != kBestRowBackground; }, 3000));

    // The exit writes every option in the file's order: the defaults, but for that one.
    EXPECT_EQ(Close(run, w), std::optional<DWORD>(0));
    EXPECT_EQ(SettingLines(*folder_),
              (std::vector<std::string>{
                  "TrayIcon=0", "ShowGridLines=0", "SaveFilterIndex=0", "ShowInfoTip=1",
                  "AutoRefresh=1", "AutoRefreshRate=10", "SortOnEveryUpdate=1", "MarkBestNetwork=0",
                  "UpdateRate=1", "BeepOnNewNetwork=0", "WinPos=...", "Columns=...", "Sort=0"}));
}

TEST_F(ProgramTest, RowsAreOnlyAddedAndTheirValuesFollowTheCycles) {
    ProgramRun& run = Start();
    const Windows w = Attach(run);
    ASSERT_NE(w.main, nullptr);
    ASSERT_TRUE(WaitForRows(w, 4));
    const int cafe = FindItem(run.Process(), w.list, L"CafeOpen");
    const std::wstring firstSignal = ItemText(run.Process(), w.list, cafe, kLastSignal);
    EXPECT_EQ(ItemText(run.Process(), w.list, cafe, kDetections), L"1");

    ASSERT_TRUE(NextCycle(w, 5));
    EXPECT_EQ(Column(run.Process(), w.list, kSsid),
              (std::vector<std::wstring>{L"CafeOpen", L"HomeNet", L"LateComer", L"Office",
                                         L"Vanishing"}));
    const int cafeNow = FindItem(run.Process(), w.list, L"CafeOpen");
    EXPECT_EQ(ItemText(run.Process(), w.list, cafeNow, kDetections), L"2");
    EXPECT_NE(ItemText(run.Process(), w.list, cafeNow, kLastSignal), firstSignal);
    // Silent since cycle 1: kept with its last values.
    const int gone = FindItem(run.Process(), w.list, L"Vanishing");
    EXPECT_EQ(ItemText(run.Process(), w.list, gone, kDetections), L"1");
    EXPECT_TRUE(
        WaitUntil([&] { return StatusText(run.Process(), w.status, 0) == CountText(5); }, 5000));

    ASSERT_TRUE(NextCycle(w, 5));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ItemText(run.Process(), w.list, FindItem(run.Process(), w.list, L"CafeOpen"),
                            kDetections) == L"3";
        },
        5000));
    EXPECT_EQ(Close(run, w), std::optional<DWORD>(0));
}

// --- sorting ---

TEST_F(ProgramTest, HeaderClicksSortAndReverse) {
    ProgramRun& run = Start();
    const Windows w = Attach(run);
    ASSERT_NE(w.main, nullptr);
    ASSERT_TRUE(WaitForRows(w, 4));

    const std::vector<std::wstring> bySignalAscending{L"Vanishing", L"Office", L"CafeOpen",
                                                      L"HomeNet"};
    const std::vector<std::wstring> bySignalDescending(bySignalAscending.rbegin(),
                                                       bySignalAscending.rend());
    struct Step {
        std::vector<std::wstring> order;
        int image;
    };
    const Step steps[] = {{bySignalAscending, 0}, {bySignalDescending, 1}, {bySignalAscending, 0}};
    for (const Step& step : steps) {
        ClickHeader(run.Process(), w.header, kLastSignal);
        EXPECT_TRUE(
            WaitUntil([&] { return Column(run.Process(), w.list, kSsid) == step.order; }, 5000))
            << "image " << step.image;
        const auto format = HeaderFormat(run.Process(), w.header, kLastSignal);
        ASSERT_TRUE(format.has_value());
        EXPECT_TRUE(format->first & HDF_IMAGE);
        EXPECT_EQ(format->second, step.image);
        const auto ssidFormat = HeaderFormat(run.Process(), w.header, kSsid);
        EXPECT_FALSE(ssidFormat->first & HDF_IMAGE);
    }

    // The order stays through the next update.
    ASSERT_TRUE(NextCycle(w, 5));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Column(run.Process(), w.list, kSsid) ==
                   std::vector<std::wstring>{L"Vanishing", L"Office", L"CafeOpen", L"LateComer",
                                             L"HomeNet"};
        },
        5000));
    EXPECT_EQ(Close(run, w), std::optional<DWORD>(0));
}

// --- settings across runs ---

TEST_F(ProgramTest, SettingsAreWrittenAtExitAndRestoredAtTheNextStart) {
    {
        ProgramRun& run = Start();
        const Windows w = Attach(run);
        ASSERT_NE(w.main, nullptr);
        ASSERT_TRUE(WaitForRows(w, 4));
        SetWindowPos(w.main, nullptr, 60, 70, 700, 520, SWP_NOZORDER);
        Send(w.list, LVM_SETCOLUMNWIDTH, kDetections, 150);
        ClickHeader(run.Process(), w.header, kLastSignal);
        ClickHeader(run.Process(), w.header, kLastSignal);
        ASSERT_TRUE(WaitUntil(
            [&] { return ItemText(run.Process(), w.list, 0, kSsid) == L"HomeNet"; }, 5000));
        // View, show grid lines (its key G); Options, update rate, low (the first item).
        ASSERT_TRUE(UseMenu(w.main, 'V', {'G'}));
        ASSERT_TRUE(WaitUntil([&] { return (ListStyle(w.list) & LVS_EX_GRIDLINES) != 0; }, 3000));
        ASSERT_TRUE(UseMenu(w.main, 'O', {VK_RIGHT, VK_RETURN}));
        ASSERT_EQ(Close(run, w), std::optional<DWORD>(0));
    }
    const std::vector<std::string> saved = SettingLines(*folder_);
    ASSERT_EQ(saved.size(), 13u);
    EXPECT_EQ(saved[1], "ShowGridLines=1");
    EXPECT_EQ(saved[8], "UpdateRate=3");
    EXPECT_EQ(saved[12], "Sort=4097");
    {
        ProgramRun& run = Start();
        const Windows w = Attach(run);
        ASSERT_NE(w.main, nullptr);
        ASSERT_TRUE(WaitForRows(w, 4));
        RECT rect{};
        GetWindowRect(w.main, &rect);
        EXPECT_EQ(rect.left, 60);
        EXPECT_EQ(rect.top, 70);
        EXPECT_EQ(rect.right - rect.left, 700);
        EXPECT_EQ(rect.bottom - rect.top, 520);
        EXPECT_EQ(ColumnWidth(w.list, kDetections), 150);
        EXPECT_TRUE(ListStyle(w.list) & LVS_EX_GRIDLINES);
        // The stored sort (last signal, descending) is used from the first update on.
        EXPECT_TRUE(WaitUntil(
            [&] { return ItemText(run.Process(), w.list, 0, kSsid) == L"HomeNet"; }, 5000));
        const auto format = HeaderFormat(run.Process(), w.header, kLastSignal);
        ASSERT_TRUE(format.has_value());
        EXPECT_EQ(format->second, 1);

        ShowWindow(w.main, SW_MAXIMIZE);
        ASSERT_TRUE(WaitUntil([&] { return IsZoomed(w.main) != FALSE; }, 5000));
        ASSERT_EQ(Close(run, w), std::optional<DWORD>(0));
    }
    {
        ProgramRun& run = Start();
        const Windows w = Attach(run);
        ASSERT_NE(w.main, nullptr);
        EXPECT_TRUE(IsZoomed(w.main));
        EXPECT_EQ(Close(run, w), std::optional<DWORD>(0));
    }
    // The placement of another process's window cannot be asked for here; the file tells it:
    // maximized, with the normal rectangle of the first run.
    const std::vector<std::string> last = SettingLines(*folder_, true);
    ASSERT_EQ(last.size(), 13u);
    const std::string winPos = last[10];
    EXPECT_EQ(winPos.substr(0, 7 + 3 * 12), "WinPos=2C 00 00 00 00 00 00 00 03 00 00 00 ");
    EXPECT_EQ(winPos.substr(winPos.size() - 47), "3C 00 00 00 46 00 00 00 F8 02 00 00 4E 02 00 00");
}

TEST_F(ProgramTest, NoSaveLoadNeitherReadsNorWritesTheSettings) {
    const std::string stored = "[General]\r\nShowGridLines=1\r\nUpdateRate=3\r\nHandAdded=yes\r\n";
    ASSERT_TRUE(folder_->WriteText(L"Zembrin.cfg", stored));
    ProgramRun& run = Start(L"/NoSaveLoad");
    const Windows w = Attach(run);
    ASSERT_NE(w.main, nullptr);
    ASSERT_TRUE(WaitForRows(w, 4));
    EXPECT_FALSE(ListStyle(w.list) & LVS_EX_GRIDLINES);
    ASSERT_TRUE(Command(w.main, IDM_SHOW_GRID));
    EXPECT_EQ(Close(run, w), std::optional<DWORD>(0));
    EXPECT_EQ(folder_->ReadBytes(L"Zembrin.cfg"), std::optional<std::string>(stored));
}

// --- switches that end the program before its window ---

struct SwitchCase {
    const char* name;
    const wchar_t* arguments;
    bool writesLanguageFile;
};

class SwitchTest : public ProgramTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, EndsWithoutAWindowAndLeavesTheSettingsAlone) {
    const std::string stored = "[General]\r\nShowGridLines=1\r\n";
    ASSERT_TRUE(folder_->WriteText(L"Zembrin.cfg", stored));
    ProgramRun& run = Start(GetParam().arguments);
    bool sawWindow = false;
    const std::optional<DWORD> code = [&]() -> std::optional<DWORD> {
        WaitUntil(
            [&] {
                sawWindow = sawWindow || !run.Windows(L"Zembrin").empty();
                return !run.Running();
            },
            kStartTimeout, 10);
        return run.WaitForExit(1000);
    }();
    EXPECT_EQ(code, std::optional<DWORD>(0));
    EXPECT_FALSE(sawWindow);
    EXPECT_EQ(folder_->ReadBytes(L"Zembrin.cfg"), std::optional<std::string>(stored));
    const std::optional<std::string> language = folder_->ReadBytes(L"Zembrin_lng.ini");
    EXPECT_EQ(language.has_value(), GetParam().writesLanguageFile);
    if (language) {
        // A UTF-16 file: the sections and the location notice, but not the crash report.
        const std::wstring text(reinterpret_cast<const wchar_t*>(language->data()),
                                language->size() / 2);
        EXPECT_NE(text.find(L"[menu_102]"), std::wstring::npos);
        EXPECT_NE(text.find(L"[dialog_112]"), std::wstring::npos);
        EXPECT_EQ(text.find(L"[dialog_107]"), std::wstring::npos);
        EXPECT_NE(text.find(L"17=\"  无线网络扫描被拒绝"), std::wstring::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches,
    SwitchTest,
    testing::Values(SwitchCase{"SaveLangFile", L"/savelangfile", true},
                    SwitchCase{"SaveLangFileWins", L"/deleteregkey /SaveLangFile", true},
                    SwitchCase{"DeleteRegKey", L"/DELETEREGKEY", false},
                    SwitchCase{"QuotedDeleteRegKey", L"x \"/deleteregkey\"", false}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// --- instances ---

TEST_F(ProgramTest, ASecondStartShowsTheHiddenFirstAndEnds) {
    ProgramRun& first = Start();
    const Windows w = Attach(first);
    ASSERT_NE(w.main, nullptr);
    ShowWindow(w.main, SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(w.main); }, 10000));

    ProgramRun& second = Start();
    EXPECT_EQ(second.WaitForExit(kStartTimeout), std::optional<DWORD>(0));
    EXPECT_TRUE(second.Windows(L"Zembrin").empty());
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(w.main) != FALSE; }, 10000));
    EXPECT_FALSE(IsZoomed(w.main));
    EXPECT_EQ(Close(first, w), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, TwoVisibleInstancesRunSideBySide) {
    ProgramRun& first = Start();
    const Windows a = Attach(first);
    ASSERT_NE(a.main, nullptr);
    ProgramRun& second = Start();
    const Windows b = Attach(second);
    ASSERT_NE(b.main, nullptr);
    EXPECT_NE(a.main, b.main);
    EXPECT_TRUE(WaitForRows(a, 4));
    EXPECT_TRUE(WaitForRows(b, 4));
    EXPECT_EQ(Close(second, b), std::optional<DWORD>(0));
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(Close(first, a), std::optional<DWORD>(0));
}

// --- keyboard ---

TEST_F(ProgramTest, AcceleratorsReachTheirCommands) {
    ProgramRun& run = Start(L"/nosaveload");
    const Windows w = Attach(run);
    ASSERT_NE(w.main, nullptr);
    ASSERT_TRUE(WaitForRows(w, 4));

    ASSERT_TRUE(PressChord(w.main, {VK_CONTROL, 'A'}));
    EXPECT_TRUE(WaitUntil([&] { return SelectedCount(w.list) == 4; }, 5000));
    EXPECT_TRUE(WaitUntil(
        [&] { return StatusText(run.Process(), w.status, 0) == CountText(4) + L",选定 4 "; }, 5000))
        << Narrow(StatusText(run.Process(), w.status, 0));

    ASSERT_TRUE(PressChord(w.main, {VK_CONTROL, 'D'}));
    EXPECT_TRUE(WaitUntil([&] { return SelectedCount(w.list) == 0; }, 5000));
    EXPECT_TRUE(
        WaitUntil([&] { return StatusText(run.Process(), w.status, 0) == CountText(4); }, 5000));

    const int before = ColumnWidth(w.list, kSsid);
    ASSERT_TRUE(PressChord(w.main, {VK_CONTROL, VK_ADD}));
    EXPECT_TRUE(WaitUntil([&] { return ColumnWidth(w.list, kSsid) != before; }, 5000));

    EXPECT_EQ(Close(run, w), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, TheListsContextMenuOpensAtTheCursorAndRunsItsCommands) {
    ProgramRun& run = Start(L"/nosaveload");
    const Windows w = Attach(run);
    ASSERT_NE(w.main, nullptr);
    ASSERT_TRUE(WaitForRows(w, 4));
    const std::optional<RECT> item = ItemRect(run.Process(), w.list, 1);
    ASSERT_TRUE(item.has_value());
    POINT point{item->left + 40, (item->top + item->bottom) / 2};
    ClientToScreen(w.list, &point);
    ClickScreen(point, true);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (HWND window : run.Windows(L"#32768")) {
                if (IsWindowVisible(window)) {
                    menu = window;
                    return true;
                }
            }
            return false;
        },
        5000));
    RECT menuRect{};
    GetWindowRect(menu, &menuRect);
    EXPECT_LE(std::abs(menuRect.left - point.x), 2);
    EXPECT_LE(std::abs(menuRect.top - point.y), 2);

    // Its auto-size item (key A) sizes the columns to their texts.
    const int before = ColumnWidth(w.list, kSsid);
    ASSERT_TRUE(PressChord(w.main, {'A'}, false));
    EXPECT_TRUE(WaitUntil([&] { return ColumnWidth(w.list, kSsid) != before; }, 5000));
    EXPECT_FALSE(IsWindowVisible(menu));
    EXPECT_EQ(Close(run, w), std::optional<DWORD>(0));
}

// --- the location notice ---

// Registers a handler of the settings pages' scheme that records what it was asked to open.
class SchemeRecorder {
  public:
    SchemeRecorder(const std::wstring& logger, const std::wstring& log) {
        const std::wstring command = L"\"" + logger + L"\" \"" + log + L"\" \"%1\"";
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\ms-settings", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(key, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""),
                           sizeof(wchar_t));
            RegCloseKey(key);
        }
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            L"Software\\Classes\\ms-settings\\shell\\open\\command", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }
    ~SchemeRecorder() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\ms-settings"); }
};

TEST_F(ProgramTest, RefusedScansShowTheLocationNoticeThatOpensTheSettings) {
    const std::string scenario = std::string(kScenario) +
                                 "fault WlanGetNetworkBssList code=access_denied cycles=1\n"
                                 "fault WlanGetAvailableNetworkList code=access_denied cycles=1\n";
    const std::wstring log = folder_->File(L"opened.txt");
    SchemeRecorder recorder(OpenLogger(), log);
    ProgramRun& run = Start(L"/nosaveload", scenario);
    const Windows w = Attach(run);
    ASSERT_NE(w.main, nullptr);

    const std::wstring notice = L"  无线网络扫描被拒绝";
    ASSERT_TRUE(WaitUntil(
        [&] { return StatusText(run.Process(), w.status, 0).find(notice) != std::wstring::npos; },
        kRowTimeout))
        << Narrow(StatusText(run.Process(), w.status, 0));
    const std::wstring text = StatusText(run.Process(), w.status, 0);
    EXPECT_EQ(text.rfind(CountText(0) + notice, 0), 0u) << Narrow(text);
    const std::vector<int> parts = StatusParts(run.Process(), w.status);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_GT(parts[0], 300);

    // A click on the notice opens the location page of the settings.
    const std::optional<RECT> pane = StatusPartRect(run.Process(), w.status, 0);
    ASSERT_TRUE(pane.has_value());
    PostClick(w.status, POINT{pane->left + 20, (pane->top + pane->bottom) / 2});
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto opened = folder_->ReadBytes(L"opened.txt");
            return opened && opened->find("ms-settings:privacy-location") != std::string::npos;
        },
        10000));

    // Once the scans go through, the notice goes and the panes are as before.
    ASSERT_TRUE(NextCycle(w, 4));
    EXPECT_TRUE(
        WaitUntil([&] { return StatusText(run.Process(), w.status, 0) == CountText(4); }, 5000))
        << Narrow(StatusText(run.Process(), w.status, 0));
    EXPECT_EQ(StatusParts(run.Process(), w.status), (std::vector<int>{300, 1024}));
    EXPECT_EQ(Close(run, w), std::optional<DWORD>(0));
}

// --- the crash report ---

// Cycle 2 hands over a BSS list that claims far more entries than its memory holds: reading it
// faults on the user-interface thread.
const std::string kFaultingScenario =
    std::string(kScenario) + "fault WlanGetNetworkBssList overclaim=100000 cycles=2\n";

HWND WaitForCrashDialog(ProgramRun& run) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : run.Windows(L"#32770")) {
                wchar_t title[64] = {};
                GetWindowTextW(window, title, 64);
                if (std::wstring(title) == L"异常 !" && IsWindowVisible(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        kRowTimeout);
    return found;
}

std::wstring WindowText(HWND window) {
    wchar_t text[4096] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000,
                        nullptr);
    return text;
}

TEST_F(ProgramTest, AFaultShowsTheCrashReportAndContinueKeepsScanning) {
    ProgramRun& run = Start(L"", kFaultingScenario);
    const Windows w = Attach(run);
    ASSERT_NE(w.main, nullptr);
    ASSERT_TRUE(WaitForRows(w, 4));
    PostMessageW(w.main, WM_COMMAND, IDM_REFRESH, 0);
    HWND dialog = WaitForCrashDialog(run);
    ASSERT_NE(dialog, nullptr);

    const std::wstring report = WindowText(Child(dialog, 1002));
    const std::wregex format(
        L"Exception C0000005 at address [0-9A-F]{8} in module Zembrin\\.exe\\r\\n"
        L"Registers: \\r\\n"
        L"EAX=[0-9A-F]{8} EBX=[0-9A-F]{8} ECX=[0-9A-F]{8} EDX=[0-9A-F]{8}\\r\\n"
        L"ESI=[0-9A-F]{8} EDI=[0-9A-F]{8} EBP=[0-9A-F]{8} ESP=[0-9A-F]{8}\\r\\n"
        L"EIP=[0-9A-F]{8}\\r\\n"
        L"Stack Data:   [0-9A-F]{2}( [0-9A-F]{2}){3}(   [0-9A-F]{2}( [0-9A-F]{2}){3}){31}\\r\\n"
        L"Code Data: [0-9A-F]{2}( [0-9A-F]{2}){127}\\r\\n");
    EXPECT_TRUE(std::regex_match(report, format)) << Narrow(report);

    // Continue: the dialog goes, the program lives on and the next cycles are merged.
    PostMessageW(Child(dialog, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 5000));
    ASSERT_TRUE(NextCycle(w, 5));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ItemText(run.Process(), w.list, FindItem(run.Process(), w.list, L"CafeOpen"),
                            kDetections) == L"2";
        },
        5000));
    EXPECT_EQ(Close(run, w), std::optional<DWORD>(0));
    EXPECT_TRUE(folder_->Exists(L"Zembrin.cfg"));
}

struct TerminateCase {
    const char* name;
    bool escapeKey;  // else the Terminate button
};

class CrashTerminateTest : public ProgramTest, public testing::WithParamInterface<TerminateCase> {};

TEST_P(CrashTerminateTest, EndsWithExitCodeOneAndWritesNoSettings) {
    ProgramRun& run = Start(L"", kFaultingScenario);
    const Windows w = Attach(run);
    ASSERT_NE(w.main, nullptr);
    ASSERT_TRUE(WaitForRows(w, 4));
    PostMessageW(w.main, WM_COMMAND, IDM_REFRESH, 0);
    HWND dialog = WaitForCrashDialog(run);
    ASSERT_NE(dialog, nullptr);
    if (GetParam().escapeKey) {
        ASSERT_TRUE(PressChord(dialog, {VK_ESCAPE}));
    } else {
        PostMessageW(Child(dialog, IDCANCEL), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(run.WaitForExit(20000), std::optional<DWORD>(1));
    EXPECT_FALSE(folder_->Exists(L"Zembrin.cfg"));
}

INSTANTIATE_TEST_SUITE_P(Crash,
                         CrashTerminateTest,
                         testing::Values(TerminateCase{"EscapeKey", true},
                                         TerminateCase{"TerminateButton", false}),
                         [](const testing::TestParamInfo<TerminateCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
