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

#include "program_test.h"
#include "resource_ids.h"

namespace e2e {
namespace {

constexpr COLORREF kBestRowBackground = RGB(232, 255, 232);

const std::wstring kCountSuffix = L" 无线网络";

std::wstring CountText(int rows) {
    return std::to_wstring(rows) + kCountSuffix;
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

// The point inside a sub-item's cell, near its right edge, in screen coordinates.
std::optional<POINT> CellPoint(const Program& app, int item, int column) {
    const std::optional<RECT> rect = app.SubItemRect(item, column);
    if (!rect) {
        return std::nullopt;
    }
    POINT point{rect->right - 4, (rect->top + rect->bottom) / 2};
    ClientToScreen(app.List(), &point);
    return point;
}

// A click on a column header through the system's input, as the user makes it.
void ClickHeader(const Program& app, int column) {
    const std::optional<RECT> rect = app.HeaderItemRect(column);
    ASSERT_TRUE(rect.has_value());
    POINT point{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
    ClientToScreen(app.Header(), &point);
    // Two clicks in a row at one place would make a double click.
    Sleep(GetDoubleClickTime() + 100);
    ClickScreen(point);
}

// --- first start ---

TEST_F(ProgramTest, FirstStartShowsTheScenarioWithDefaults) {
    ASSERT_TRUE(CopyFileW(VendorListSource().c_str(), folder_->File(L"oui.txt").c_str(), FALSE));
    Program& app = Start();
    ASSERT_TRUE(app.WaitForRows(4));

    // The defaults of a start without a settings file: info tips on, grid lines off.
    EXPECT_EQ(app.ListStyle() & (LVS_EX_GRIDLINES | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT),
              static_cast<DWORD>(LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT));

    // Sorted after the update by the first column, ascending.
    EXPECT_EQ(app.Column(kSsid),
              (std::vector<std::wstring>{L"CafeOpen", L"HomeNet", L"Office", L"Vanishing"}));
    EXPECT_EQ(app.Cell(0, kMacAddress), L"00-11-22-33-44-01");
    EXPECT_EQ(app.Cell(0, kCompany), L"CIMSYS Inc");
    EXPECT_EQ(app.Cell(1, kCompany), L"MICROSOFT CORP.");

    EXPECT_TRUE(WaitUntil([&] { return app.StatusText(0) == CountText(4); }, 5000))
        << Narrow(app.StatusText(0));
    EXPECT_EQ(app.StatusParts(), (std::vector<int>{300, 1024}));

    // The best open network's row in its colours, the others not.
    const int best = app.FindRow(kSsid, L"CafeOpen");
    const int other = app.FindRow(kSsid, L"Office");
    const std::optional<POINT> bestCell = CellPoint(app, best, kDetections);
    const std::optional<POINT> otherCell = CellPoint(app, other, kDetections);
    ASSERT_TRUE(bestCell && otherCell);
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(*bestCell) == kBestRowBackground; }, 3000));
    EXPECT_NE(ScreenPixel(*otherCell), kBestRowBackground);
    SaveScreen(folder_->File(L"first-start.bmp"));

    // Options: the third item (after the update-rate popup and sorting) marks the best network;
    // turned off, the row is repainted plainly.
    ASSERT_TRUE(app.UseMenu('O', {VK_DOWN, VK_DOWN, VK_RETURN}));
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(*bestCell) != kBestRowBackground; }, 3000));

    // The exit writes every option in the file's order: the defaults, but for that one.
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
    EXPECT_EQ(SettingLines(*folder_),
              (std::vector<std::string>{
                  "TrayIcon=0", "ShowGridLines=0", "SaveFilterIndex=0", "ShowInfoTip=1",
                  "AutoRefresh=1", "AutoRefreshRate=10", "SortOnEveryUpdate=1", "MarkBestNetwork=0",
                  "UpdateRate=1", "BeepOnNewNetwork=0", "WinPos=...", "Columns=...", "Sort=0"}));
}

TEST_F(ProgramTest, RowsAreOnlyAddedAndTheirValuesFollowTheCycles) {
    Program& app = Start();
    ASSERT_TRUE(app.WaitForRows(4));
    const int cafe = app.FindRow(kSsid, L"CafeOpen");
    const std::wstring firstSignal = app.Cell(cafe, kLastSignal);
    EXPECT_EQ(app.Cell(cafe, kDetections), L"1");

    ASSERT_TRUE(app.NextCycle(5));
    EXPECT_EQ(app.Column(kSsid), (std::vector<std::wstring>{L"CafeOpen", L"HomeNet", L"LateComer",
                                                            L"Office", L"Vanishing"}));
    const int cafeNow = app.FindRow(kSsid, L"CafeOpen");
    EXPECT_EQ(app.Cell(cafeNow, kDetections), L"2");
    EXPECT_NE(app.Cell(cafeNow, kLastSignal), firstSignal);
    // Silent since cycle 1: kept with its last values.
    const int gone = app.FindRow(kSsid, L"Vanishing");
    EXPECT_EQ(app.Cell(gone, kDetections), L"1");
    EXPECT_TRUE(WaitUntil([&] { return app.StatusText(0) == CountText(5); }, 5000));

    ASSERT_TRUE(app.NextCycle(5));
    EXPECT_TRUE(WaitUntil(
        [&] { return app.Cell(app.FindRow(kSsid, L"CafeOpen"), kDetections) == L"3"; }, 5000));
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

// --- sorting ---

TEST_F(ProgramTest, HeaderClicksSortAndReverse) {
    Program& app = Start();
    ASSERT_TRUE(app.WaitForRows(4));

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
        ClickHeader(app, kLastSignal);
        EXPECT_TRUE(WaitUntil([&] { return app.Column(kSsid) == step.order; }, 5000))
            << "image " << step.image;
        const auto format = app.HeaderFormat(kLastSignal);
        ASSERT_TRUE(format.has_value());
        EXPECT_TRUE(format->first & HDF_IMAGE);
        EXPECT_EQ(format->second, step.image);
        const auto ssidFormat = app.HeaderFormat(kSsid);
        EXPECT_FALSE(ssidFormat->first & HDF_IMAGE);
    }

    // The order stays through the next update.
    ASSERT_TRUE(app.NextCycle(5));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return app.Column(kSsid) == std::vector<std::wstring>{L"Vanishing", L"Office",
                                                                  L"CafeOpen", L"LateComer",
                                                                  L"HomeNet"};
        },
        5000));
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

// --- settings across runs ---

TEST_F(ProgramTest, SettingsAreWrittenAtExitAndRestoredAtTheNextStart) {
    {
        Program& app = Start();
        ASSERT_TRUE(app.WaitForRows(4));
        SetWindowPos(app.Main(), nullptr, 60, 70, 700, 520, SWP_NOZORDER);
        Send(app.List(), LVM_SETCOLUMNWIDTH, kDetections, 150);
        ClickHeader(app, kLastSignal);
        ClickHeader(app, kLastSignal);
        ASSERT_TRUE(WaitUntil([&] { return app.Cell(0, kSsid) == L"HomeNet"; }, 5000));
        // View, show grid lines (its key G); Options, update rate, low (the first item).
        ASSERT_TRUE(app.UseMenu('V', {'G'}));
        ASSERT_TRUE(WaitUntil([&] { return (app.ListStyle() & LVS_EX_GRIDLINES) != 0; }, 3000));
        ASSERT_TRUE(app.UseMenu('O', {VK_RIGHT, VK_RETURN}));
        ASSERT_EQ(app.Close(), std::optional<DWORD>(0));
    }
    const std::vector<std::string> saved = SettingLines(*folder_);
    ASSERT_EQ(saved.size(), 13u);
    EXPECT_EQ(saved[1], "ShowGridLines=1");
    EXPECT_EQ(saved[8], "UpdateRate=3");
    EXPECT_EQ(saved[12], "Sort=4097");
    {
        Program& app = Start();
        ASSERT_TRUE(app.WaitForRows(4));
        RECT rect{};
        GetWindowRect(app.Main(), &rect);
        EXPECT_EQ(rect.left, 60);
        EXPECT_EQ(rect.top, 70);
        EXPECT_EQ(rect.right - rect.left, 700);
        EXPECT_EQ(rect.bottom - rect.top, 520);
        EXPECT_EQ(app.ColumnWidth(kDetections), 150);
        EXPECT_TRUE(app.ListStyle() & LVS_EX_GRIDLINES);
        // The stored sort (last signal, descending) is used from the first update on.
        EXPECT_TRUE(WaitUntil([&] { return app.Cell(0, kSsid) == L"HomeNet"; }, 5000));
        const auto format = app.HeaderFormat(kLastSignal);
        ASSERT_TRUE(format.has_value());
        EXPECT_EQ(format->second, 1);

        ShowWindow(app.Main(), SW_MAXIMIZE);
        ASSERT_TRUE(WaitUntil([&] { return IsZoomed(app.Main()) != FALSE; }, 5000));
        ASSERT_EQ(app.Close(), std::optional<DWORD>(0));
    }
    {
        Program& app = Start();
        ASSERT_TRUE(app.WaitForWindow());
        EXPECT_TRUE(IsZoomed(app.Main()));
        EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
    }
    // The placement of another process's window cannot be asked for here; the file tells it:
    // maximized, with the normal rectangle of the first app.
    const std::vector<std::string> last = SettingLines(*folder_, true);
    ASSERT_EQ(last.size(), 13u);
    const std::string winPos = last[10];
    EXPECT_EQ(winPos.substr(0, 7 + 3 * 12), "WinPos=2C 00 00 00 00 00 00 00 03 00 00 00 ");
    EXPECT_EQ(winPos.substr(winPos.size() - 47), "3C 00 00 00 46 00 00 00 F8 02 00 00 4E 02 00 00");
}

TEST_F(ProgramTest, NoSaveLoadNeitherReadsNorWritesTheSettings) {
    const std::string stored = "[General]\r\nShowGridLines=1\r\nUpdateRate=3\r\nHandAdded=yes\r\n";
    ASSERT_TRUE(folder_->WriteText(L"Zembrin.cfg", stored));
    Program& app = Start(L"/NoSaveLoad");
    ASSERT_TRUE(app.WaitForRows(4));
    EXPECT_FALSE(app.ListStyle() & LVS_EX_GRIDLINES);
    ASSERT_TRUE(app.Command(IDM_SHOW_GRID));
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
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
    Program& app = Start(GetParam().arguments);
    bool sawWindow = false;
    const std::optional<DWORD> code = [&]() -> std::optional<DWORD> {
        WaitUntil(
            [&] {
                sawWindow = sawWindow || !app.MainWindows().empty();
                return !app.Running();
            },
            Program::kStartTimeoutMs);
        return app.WaitForExit(1000);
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
    Program& first = Start();
    ASSERT_TRUE(first.WaitForWindow());
    ShowWindow(first.Main(), SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(first.Main()); }, 10000));

    Program& second = Start();
    EXPECT_EQ(second.WaitForExit(Program::kStartTimeoutMs), std::optional<DWORD>(0));
    EXPECT_TRUE(second.MainWindows().empty());
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(first.Main()) != FALSE; }, 10000));
    EXPECT_FALSE(IsZoomed(first.Main()));
    EXPECT_EQ(first.Close(), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, TwoVisibleInstancesRunSideBySide) {
    Program& first = Start();
    ASSERT_TRUE(first.WaitForWindow());
    Program& second = Start();
    ASSERT_TRUE(second.WaitForWindow());
    EXPECT_NE(first.Main(), second.Main());
    EXPECT_TRUE(first.WaitForRows(4));
    EXPECT_TRUE(second.WaitForRows(4));
    EXPECT_EQ(second.Close(), std::optional<DWORD>(0));
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(first.Close(), std::optional<DWORD>(0));
}

// --- keyboard ---

TEST_F(ProgramTest, AcceleratorsReachTheirCommands) {
    Program& app = Start(L"/nosaveload");
    ASSERT_TRUE(app.WaitForRows(4));

    ASSERT_TRUE(PressChord(app.Main(), {VK_CONTROL, 'A'}));
    EXPECT_TRUE(WaitUntil([&] { return app.SelectedCount() == 4; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return app.StatusText(0) == CountText(4) + L",选定 4 "; }, 5000))
        << Narrow(app.StatusText(0));

    ASSERT_TRUE(PressChord(app.Main(), {VK_CONTROL, 'D'}));
    EXPECT_TRUE(WaitUntil([&] { return app.SelectedCount() == 0; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return app.StatusText(0) == CountText(4); }, 5000));

    const int before = app.ColumnWidth(kSsid);
    ASSERT_TRUE(PressChord(app.Main(), {VK_CONTROL, VK_ADD}));
    EXPECT_TRUE(WaitUntil([&] { return app.ColumnWidth(kSsid) != before; }, 5000));

    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, TheListsContextMenuOpensAtTheCursorAndRunsItsCommands) {
    Program& app = Start(L"/nosaveload");
    ASSERT_TRUE(app.WaitForRows(4));
    const std::optional<RECT> item = app.ItemRect(1);
    ASSERT_TRUE(item.has_value());
    POINT point{item->left + 40, (item->top + item->bottom) / 2};
    ClientToScreen(app.List(), &point);
    ClickScreen(point, true);
    const HWND menu = app.WaitForMenu();
    ASSERT_NE(menu, nullptr);
    RECT menuRect{};
    GetWindowRect(menu, &menuRect);
    EXPECT_LE(std::abs(menuRect.left - point.x), 2);
    EXPECT_LE(std::abs(menuRect.top - point.y), 2);

    // Its auto-size item (key A) sizes the columns to their texts.
    const int before = app.ColumnWidth(kSsid);
    ASSERT_TRUE(PressChord(app.Main(), {'A'}, false));
    EXPECT_TRUE(WaitUntil([&] { return app.ColumnWidth(kSsid) != before; }, 5000));
    EXPECT_FALSE(IsWindowVisible(menu));
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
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
    const std::string scenario = std::string(kFourNetworksScenario) +
                                 "fault WlanGetNetworkBssList code=access_denied cycles=1\n"
                                 "fault WlanGetAvailableNetworkList code=access_denied cycles=1\n";
    const std::wstring log = folder_->File(L"opened.txt");
    SchemeRecorder recorder(OpenLogger(), log);
    Program& app = Start(L"/nosaveload", scenario);
    ASSERT_TRUE(app.WaitForWindow());

    const std::wstring notice = L"  无线网络扫描被拒绝";
    ASSERT_TRUE(WaitUntil([&] { return app.StatusText(0).find(notice) != std::wstring::npos; },
                          Program::kRowTimeoutMs))
        << Narrow(app.StatusText(0));
    const std::wstring text = app.StatusText(0);
    EXPECT_EQ(text.rfind(CountText(0) + notice, 0), 0u) << Narrow(text);
    const std::vector<int> parts = app.StatusParts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_GT(parts[0], 300);

    // A click on the notice opens the location page of the settings.
    const std::optional<RECT> pane = app.StatusPartRect(0);
    ASSERT_TRUE(pane.has_value());
    PostClick(app.StatusBar(), POINT{pane->left + 20, (pane->top + pane->bottom) / 2});
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto opened = folder_->ReadBytes(L"opened.txt");
            return opened && opened->find("ms-settings:privacy-location") != std::string::npos;
        },
        10000));

    // Once the scans go through, the notice goes and the panes are as before.
    ASSERT_TRUE(app.NextCycle(4));
    EXPECT_TRUE(WaitUntil([&] { return app.StatusText(0) == CountText(4); }, 5000))
        << Narrow(app.StatusText(0));
    EXPECT_EQ(app.StatusParts(), (std::vector<int>{300, 1024}));
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

// --- the crash report ---

// Cycle 2 hands over a BSS list that claims far more entries than its memory holds: reading it
// faults on the user-interface thread.
const std::string kFaultingScenario =
    std::string(kFourNetworksScenario) + "fault WlanGetNetworkBssList overclaim=100000 cycles=2\n";

HWND WaitForCrashDialog(const Program& app) {
    return app.WaitForDialog(L"异常 !", Program::kRowTimeoutMs);
}

TEST_F(ProgramTest, AFaultShowsTheCrashReportAndContinueKeepsScanning) {
    Program& app = Start(L"", kFaultingScenario);
    ASSERT_TRUE(app.WaitForRows(4));
    PostMessageW(app.Main(), WM_COMMAND, IDM_REFRESH, 0);
    HWND dialog = WaitForCrashDialog(app);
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
    ASSERT_TRUE(app.NextCycle(5));
    EXPECT_TRUE(WaitUntil(
        [&] { return app.Cell(app.FindRow(kSsid, L"CafeOpen"), kDetections) == L"2"; }, 5000));
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
    EXPECT_TRUE(folder_->Exists(L"Zembrin.cfg"));
}

struct TerminateCase {
    const char* name;
    bool escapeKey;  // else the Terminate button
};

class CrashTerminateTest : public ProgramTest, public testing::WithParamInterface<TerminateCase> {};

TEST_P(CrashTerminateTest, EndsWithExitCodeOneAndWritesNoSettings) {
    Program& app = Start(L"", kFaultingScenario);
    ASSERT_TRUE(app.WaitForRows(4));
    PostMessageW(app.Main(), WM_COMMAND, IDM_REFRESH, 0);
    HWND dialog = WaitForCrashDialog(app);
    ASSERT_NE(dialog, nullptr);
    if (GetParam().escapeKey) {
        ASSERT_TRUE(PressChord(dialog, {VK_ESCAPE}));
    } else {
        PostMessageW(Child(dialog, IDCANCEL), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(app.WaitForExit(20000), std::optional<DWORD>(1));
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
