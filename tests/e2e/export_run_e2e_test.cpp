// The real program's run without a window ("/export <file> [/format <name>] [/cycles <n>]"):
// each format's file against what the save command of the window writes for the same rows and
// layout, the rows of several cycles, the exit codes with the line left on the error output, a
// hidden instance that does not take the run's place, and the settings file left as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "program_test.h"
#include "resource_ids.h"

namespace e2e {
namespace {

struct Outcome {
    std::optional<DWORD> code;
    std::string line;        // the error output
    bool sawWindow = false;  // a visible window of the process appeared
};

struct WindowSearch {
    DWORD pid;
    bool visible = false;
};

BOOL CALLBACK NoteVisibleWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && IsWindowVisible(window)) {
        search->visible = true;
    }
    return TRUE;
}

bool HasVisibleWindow(DWORD pid) {
    WindowSearch search{pid};
    EnumWindows(NoteVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.visible;
}

// The full path of a file as the program reports it.
std::string FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return Narrow(length > 0 && length < MAX_PATH ? std::wstring(full, length) : path);
}

FILETIME WriteTime(const std::wstring& path) {
    FILETIME time{};
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        GetFileTime(file, nullptr, nullptr, &time);
        CloseHandle(file);
    }
    return time;
}

// One CSV line's fields (the test's texts hold no commas or quotes).
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    return fields;
}

class ExportRunTest : public ProgramTest {
  protected:
    // Runs an export in the case's folder with the scenario and waits for its end.
    Outcome RunExport(const std::wstring& arguments,
                      const std::string& scenario = kFourNetworksScenario) {
        Outcome outcome;
        EXPECT_TRUE(folder_->WriteText(L"export.scenario", scenario));
        ProgramRun run;
        const std::wstring error = L"error-" + std::to_wstring(++runs_) + L".txt";
        if (!run.Start(folder_->ProgramFile(), arguments, folder_->File(L"export.scenario"),
                       folder_->File(error))) {
            ADD_FAILURE() << "cannot start " << Narrow(arguments);
            return outcome;
        }
        WaitUntil(
            [&] {
                outcome.sawWindow = outcome.sawWindow || HasVisibleWindow(run.Pid());
                return !run.Running();
            },
            Program::kStartTimeoutMs * 2);
        outcome.code = run.WaitForExit(1000);
        outcome.line = folder_->ReadBytes(error).value_or("");
        return outcome;
    }

  private:
    int runs_ = 0;
};

// --- each format against the save command ---

// The layout both runs read: the detection times hidden (they differ between runs), the MAC
// address moved to the front, sorted by the last signal, descending; one cycle only in the
// window.
std::string SharedSettings() {
    std::string columns;
    const char* hex = "0123456789ABCDEF";
    for (int column = 0; column < kColumnCount; ++column) {
        const bool hidden = column == 9 || column == 10;
        const int width = hidden ? 0 : 90;
        const int position = column == kMacAddress ? 0 : column < kMacAddress ? column + 1 : column;
        for (const int value : {width, position}) {
            columns += hex[(value >> 4) & 0xF];
            columns += hex[value & 0xF];
            columns += " 00 ";
        }
    }
    columns.pop_back();
    return "[General]\r\nAutoRefresh=0\r\nColumns=" + columns + "\r\nSort=4097\r\n";
}

struct FormatCase {
    const wchar_t* file;
    const wchar_t* formatSwitch;  // empty: the extension chooses
    int type;                     // the save dialog's file type
};

const FormatCase kFormats[] = {
    {L"plain.txt", L"", 1},
    {L"tabs.txt", L"/format tab", 2},
    {L"table.txt", L"/format TABULAR", 3},
    {L"rows.html", L"", 4},
    {L"cards.htm", L"/format html-vertical", 5},
    {L"items.xml", L"", 6},
    {L"fields.csv", L"", 7},
};

// The save command of the window: the file type picked in its dialog, the path typed in.
void SaveWithTheSaveCommand(Program& app, int type, const std::wstring& path) {
    PostMessageW(app.Main(), WM_COMMAND, IDM_SAVE_SELECTED, 0);
    const HWND dialog = app.WaitForDialog(kSaveDialogTitle);
    ASSERT_NE(dialog, nullptr);
    ChooseInSaveDialog(dialog, type, path);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10000));
    // The file is written before the command's handler returns.
    ASSERT_TRUE(Send(app.Main(), WM_NULL, 0, 0, 10000).has_value());
}

TEST_F(ExportRunTest, EveryFormatIsWhatTheSaveCommandWritesForTheSameRowsAndLayout) {
    const std::string settings = SharedSettings();
    ASSERT_TRUE(folder_->WriteText(L"Zembrin.cfg", settings));
    const FILETIME settingsTime = WriteTime(folder_->File(L"Zembrin.cfg"));
    for (const FormatCase& c : kFormats) {
        std::wstring arguments = std::wstring(L"/export ") + c.file + L" /cycles 1";
        if (*c.formatSwitch != L'\0') {
            arguments += std::wstring(L" ") + c.formatSwitch;
        }
        const Outcome outcome = RunExport(arguments);
        EXPECT_EQ(outcome.code, std::optional<DWORD>(0)) << Narrow(arguments) << outcome.line;
        EXPECT_EQ(outcome.line, "4 rows written to " + FullPath(folder_->File(c.file)) + "\r\n");
        EXPECT_FALSE(outcome.sawWindow);
    }
    // Read, never written.
    EXPECT_EQ(folder_->ReadBytes(L"Zembrin.cfg"), std::optional<std::string>(settings));
    const FILETIME afterwards = WriteTime(folder_->File(L"Zembrin.cfg"));
    EXPECT_EQ(CompareFileTime(&settingsTime, &afterwards), 0);

    Program& app = Start();
    ASSERT_TRUE(app.WaitForRows(4));
    ASSERT_TRUE(app.Command(IDM_SELECT_ALL));
    for (const FormatCase& c : kFormats) {
        SaveWithTheSaveCommand(app, c.type, folder_->File(std::wstring(L"saved-") + c.file));
    }
    EXPECT_EQ(app.RowCount(), 4) << "one cycle in the window, as in the exports";
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));

    for (const FormatCase& c : kFormats) {
        const std::optional<std::string> exported = folder_->ReadBytes(c.file);
        const std::optional<std::string> saved =
            folder_->ReadBytes(std::wstring(L"saved-") + c.file);
        ASSERT_TRUE(exported.has_value()) << Narrow(c.file);
        ASSERT_TRUE(saved.has_value()) << Narrow(c.file);
        EXPECT_GT(exported->size(), 100u) << Narrow(c.file);
        EXPECT_EQ(*exported, *saved) << Narrow(c.file);
    }
    // The layout of the settings holds: the MAC address first, no detection time.
    const std::string csv = *folder_->ReadBytes(L"fields.csv");
    EXPECT_EQ(csv.rfind("00-50-f2-00-00-02,HomeNet,100%", 0), 0u) << csv;
    EXPECT_EQ(csv.find(" AM"), std::string::npos) << csv;
    EXPECT_EQ(csv.find(" PM"), std::string::npos) << csv;
}

// --- several cycles ---

TEST_F(ExportRunTest, ThreeCyclesGiveTheUnionOfTheirRowsWithTheirDetections) {
    const std::string scenario =
        "interface 1 {6B1D8F6E-0D0A-4C1B-9E51-2F3C4D5E6F70}\n"
        "ap 1 ssid=\"Always\" bssid=00:50:F2:00:00:01 rssi=-50\n"
        "ap 1 ssid=\"FirstOnly\" bssid=00:50:F2:00:00:02 rssi=-55 cycles=1\n"
        "ap 1 ssid=\"SecondOnly\" bssid=00:50:F2:00:00:03 rssi=-60 cycles=2\n"
        "ap 1 ssid=\"FromThird\" bssid=00:50:F2:00:00:04 rssi=-65 cycles=3-\n"
        "ap 1 ssid=\"Skipping\" bssid=00:50:F2:00:00:05 rssi=-70 cycles=1,3\n";
    const Outcome outcome = RunExport(L"/nosaveload /EXPORT union.csv /Cycles 3", scenario);
    ASSERT_EQ(outcome.code, std::optional<DWORD>(0)) << outcome.line;
    EXPECT_EQ(outcome.line, "5 rows written to " + FullPath(folder_->File(L"union.csv")) + "\r\n");

    const std::optional<std::string> csv = folder_->ReadBytes(L"union.csv");
    ASSERT_TRUE(csv.has_value());
    std::map<std::string, std::string> detections;
    std::stringstream lines(*csv);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> fields = Fields(line);
        ASSERT_GT(fields.size(), static_cast<std::size_t>(kDetections)) << line;
        detections[fields[kSsid]] = fields[kDetections];
    }
    EXPECT_EQ(detections, (std::map<std::string, std::string>{{"Always", "3"},
                                                              {"FirstOnly", "1"},
                                                              {"SecondOnly", "1"},
                                                              {"FromThird", "1"},
                                                              {"Skipping", "2"}}));
}

// --- what ends a run early ---

struct EndCase {
    const char* name;
    std::wstring arguments;
    std::string scenario;
    DWORD code;
    std::string line;  // the start of the error output
};

TEST_F(ExportRunTest, NothingReadNothingWrittenAndUsageErrorsEndWithTheirCodes) {
    const std::string four = kFourNetworksScenario;
    const EndCase cases[] = {
        {"no adapter", L"/export out.csv", "", 3,
         "No wireless interface could be read: no wireless adapter was found\r\n"},
        {"access refused", L"/export out.csv /cycles 3",
         four + "fault WlanGetNetworkBssList code=access_denied\n"
                "fault WlanGetAvailableNetworkList code=access_denied\n",
         3, "No wireless interface could be read: access was refused (Error 5: "},
        {"read-only target", L"/export locked.csv", four, 4,
         "The file could not be written: " + FullPath(folder_->File(L"locked.csv")) +
             " (Error 5: "},
        {"folder missing", L"/export missing\\out.csv", four, 4,
         "The file could not be written: " + FullPath(folder_->File(L"missing\\out.csv")) +
             " (Error 3: "},
        {"fault while reading", L"/export out.csv",
         four + "fault WlanGetNetworkBssList overclaim=100000 cycles=2\n", 1,
         "A fault stopped the scan; nothing was written\r\n"},
        {"no file", L"/nosaveload /export", four, 2,
         "/export needs the name of the file to write\r\n"},
        {"unknown format", L"/export out.csv /format pdf", four, 2,
         "unknown format (use text, tab, tabular, html, html-vertical, xml or csv): pdf\r\n"},
        {"cycles out of range", L"/export out.csv /cycles 101", four, 2,
         "/cycles takes a whole number from 1 to 100: 101\r\n"},
    };
    const std::string locked = "earlier contents";
    ASSERT_TRUE(folder_->WriteText(L"locked.csv", locked));
    ASSERT_TRUE(SetFileAttributesW(folder_->File(L"locked.csv").c_str(), FILE_ATTRIBUTE_READONLY));
    for (const EndCase& c : cases) {
        const Outcome outcome = RunExport(c.arguments, c.scenario);
        EXPECT_EQ(outcome.code, std::optional<DWORD>(c.code)) << c.name;
        EXPECT_EQ(outcome.line.rfind(c.line, 0), 0u) << c.name << ": " << outcome.line;
        EXPECT_EQ(outcome.line.find("\r\n"), outcome.line.size() - 2) << c.name << ": one line";
        EXPECT_FALSE(outcome.sawWindow) << c.name;
        EXPECT_FALSE(folder_->Exists(L"out.csv")) << c.name;
    }
    EXPECT_EQ(folder_->ReadBytes(L"locked.csv"), std::optional<std::string>(locked));
    SetFileAttributesW(folder_->File(L"locked.csv").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(folder_->Exists(L"Zembrin.cfg")) << "the settings are never written";
}

TEST_F(ExportRunTest, TheSwitchesThatEndTheProgramFirstKeepTheirPlace) {
    const struct {
        const wchar_t* arguments;
        bool writesLanguageFile;
    } cases[] = {
        {L"/export out.csv /deleteregkey", false},
        {L"/savelangfile /export out.csv", true},
    };
    for (const auto& c : cases) {
        folder_->Remove(L"Zembrin_lng.ini");
        const Outcome outcome = RunExport(c.arguments);
        EXPECT_EQ(outcome.code, std::optional<DWORD>(0)) << Narrow(c.arguments);
        EXPECT_EQ(outcome.line, "") << Narrow(c.arguments);
        EXPECT_FALSE(folder_->Exists(L"out.csv")) << Narrow(c.arguments);
        EXPECT_EQ(folder_->Exists(L"Zembrin_lng.ini"), c.writesLanguageFile) << Narrow(c.arguments);
    }
}

// --- instances ---

TEST_F(ExportRunTest, AHiddenInstanceNeitherTakesTheRunNorComesBack) {
    Program& first = Start(L"/nosaveload");
    ASSERT_TRUE(first.WaitForWindow());
    ShowWindow(first.Main(), SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(first.Main()); }, 10000));

    const Outcome outcome = RunExport(L"/nosaveload /export while-hidden.xml /cycles 1");
    EXPECT_EQ(outcome.code, std::optional<DWORD>(0)) << outcome.line;
    EXPECT_TRUE(folder_->Exists(L"while-hidden.xml"));
    EXPECT_FALSE(outcome.sawWindow);
    // The run is over: a posted request to show the first would have been handled by now.
    ASSERT_TRUE(Send(first.Main(), WM_NULL, 0, 0).has_value());
    EXPECT_FALSE(IsWindowVisible(first.Main()));
    EXPECT_EQ(first.Close(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace e2e
