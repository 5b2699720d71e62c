// The run without a window, in this process: the watch over the system's scans that lets one
// cycle wait for the scans of the one before, and the whole run against the simulated radio -
// what the wireless services answered decides the exit code and the line, the settings decide
// the columns and their order and are never written.
#include <gtest/gtest.h>

#include <windows.h>
#include <wlanapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/export_run_win.h"
#include "scan/wlan_api_win.h"
#include "support/text_util.h"
#include "tests/common/test_files_win.h"
#include "tests/common/test_text.h"
#include "tests/win/sim_radio_test.h"

namespace zembrin {
namespace {

using test::Narrow;

// --- the watch over the system's scans ---

// A WLAN service reduced to what the watch asks of it. The tests call the registered callback
// as the service would.
struct FakeService {
    // Static members shared by every test and case in this file; Reset puts them back before each
    // use.
    static inline DWORD openAnswer = ERROR_SUCCESS;
    static inline DWORD registerAnswer = ERROR_SUCCESS;
    static inline int opens = 0;
    static inline std::vector<HANDLE> closed;
    static inline std::vector<DWORD> registeredSources;
    static inline WLAN_NOTIFICATION_CALLBACK callback = nullptr;
    static inline void* context = nullptr;
    static inline DWORD askedVersion = 0;

    // A fixed non-null value handed out as the client handle, so that Close calls can be checked
    // against it.
    static HANDLE Handle() { return reinterpret_cast<HANDLE>(0x5EED); }

    static void Reset() {
        openAnswer = ERROR_SUCCESS;
        registerAnswer = ERROR_SUCCESS;
        opens = 0;
        closed.clear();
        registeredSources.clear();
        callback = nullptr;
        context = nullptr;
        askedVersion = 0;
    }

    // Counts each open and records the version asked for. On failure it returns the set answer
    // without touching the out parameters; on success the negotiated version equals the one asked
    // for.
    static DWORD WINAPI Open(DWORD version, PVOID, PDWORD negotiated, PHANDLE handle) {
        ++opens;
        askedVersion = version;
        if (openAnswer != ERROR_SUCCESS) {
            return openAnswer;
        }
        *negotiated = version;
        *handle = Handle();
        return ERROR_SUCCESS;
    }
    static DWORD WINAPI Close(HANDLE handle, PVOID) {
        closed.push_back(handle);
        return ERROR_SUCCESS;
    }
    // Records the source of every call, refused or not, so both the ACM registration and the later
    // NONE call show in registeredSources. Only a call that succeeds stores the callback and its
    // context.
    static DWORD WINAPI Register(HANDLE,
                                 DWORD source,
                                 BOOL,
                                 WLAN_NOTIFICATION_CALLBACK function,
                                 PVOID functionContext,
                                 PVOID,
                                 PDWORD) {
        registeredSources.push_back(source);
        if (registerAnswer != ERROR_SUCCESS) {
            return registerAnswer;
        }
        callback = function;
        context = functionContext;
        return ERROR_SUCCESS;
    }

    // Builds a notification with only the source and the code and calls the stored callback on the
    // calling thread. Before any registration nothing happens.
    static void Notify(DWORD source, DWORD code) {
        WLAN_NOTIFICATION_DATA data{};
        data.NotificationSource = source;
        data.NotificationCode = code;
        if (callback != nullptr) {
            callback(&data, context);
        }
    }

    // The order is open, close, register, the order of the openHandle, closeHandle and
    // registerNotification fields used below.
    static WlanNotificationApi Api() { return {Open, Close, Register}; }
};

// Version predicates given to ScanEndWatch: Later makes it ask for client version 2, Earlier for
// version 1.
bool Later() {
    return true;
}
bool Earlier() {
    return false;
}

struct Notice {
    DWORD source;
    DWORD code;
};

// count is how many scan ends WaitForScans waits for, ended the answer it should give.
struct CountCase {
    const char* name;
    std::vector<Notice> beforeCycle;  // come before BeginCycle: forgotten
    std::vector<Notice> inCycle;
    unsigned count;
    bool ended;
};

TEST(ScanEndWatchTest, CountsTheScansThatEndedSinceTheCycleBegan) {
    constexpr DWORD kAcm = WLAN_NOTIFICATION_SOURCE_ACM;
    constexpr DWORD kMsm = WLAN_NOTIFICATION_SOURCE_MSM;
    constexpr DWORD kComplete = wlan_notification_acm_scan_complete;
    constexpr DWORD kFail = wlan_notification_acm_scan_fail;
    constexpr DWORD kConnected = wlan_notification_acm_connection_complete;
    // For example, "before and in" sends two scan completions, but the one before BeginCycle is
    // forgotten, so one of the two scans waited for has ended and the wait fails. "nothing asked
    // for" waits for 0 and ends at once.
    const CountCase cases[] = {
        {"completed", {}, {{kAcm, kComplete}}, 1, true},
        {"failed counts as ended", {}, {{kAcm, kFail}}, 1, true},
        {"nothing asked for", {}, {}, 0, true},
        {"none yet", {}, {}, 1, false},
        {"one of two", {}, {{kAcm, kComplete}}, 2, false},
        {"two of two", {}, {{kAcm, kComplete}, {kAcm, kFail}}, 2, true},
        {"other notice", {}, {{kAcm, kConnected}}, 1, false},
        {"other source with the same code", {}, {{kMsm, kComplete}}, 1, false},
        {"before the cycle", {{kAcm, kComplete}}, {}, 1, false},
        {"before and in", {{kAcm, kComplete}}, {{kAcm, kComplete}}, 2, false},
    };
    for (const CountCase& c : cases) {
        FakeService::Reset();
        ScanEndWatch watch(FakeService::Api(), Later);
        ASSERT_EQ(watch.Start(), static_cast<DWORD>(ERROR_SUCCESS)) << c.name;
        ASSERT_TRUE(watch.Watching()) << c.name;
        for (const Notice& n : c.beforeCycle) {
            FakeService::Notify(n.source, n.code);
        }
        watch.BeginCycle();
        for (const Notice& n : c.inCycle) {
            FakeService::Notify(n.source, n.code);
        }
        // The timeout is short, so the cases that should not end fail quickly.
        EXPECT_EQ(watch.WaitForScans(c.count, 30), c.ended) << c.name;
    }
}

// The 20 ms sleep lets the test thread reach the wait first. BeginCycle already ran before this
// thread starts, so the notice counts whether it arrives before or during the wait.
DWORD WINAPI NotifyLater(void*) {
    Sleep(20);
    FakeService::Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_scan_complete);
    return 0;
}

TEST(ScanEndWatchTest, AScanEndingOnAnotherThreadEndsTheWait) {
    FakeService::Reset();
    ScanEndWatch watch(FakeService::Api(), Later);
    ASSERT_EQ(watch.Start(), static_cast<DWORD>(ERROR_SUCCESS));
    watch.BeginCycle();
    // The service calls back on a thread of its own.
    const HANDLE thread = CreateThread(nullptr, 0, NotifyLater, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(watch.WaitForScans(1, 10000));
    // The test waits for the notifying thread to finish before ending.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(ScanEndWatchTest, OpensTheClientOfTheSystemsVersionAndLetsItGoAtTheEnd) {
    const struct {
        bool (*version)();
        DWORD expected;
    } cases[] = {{Later, 2}, {Earlier, 1}};
    for (const auto& [version, expected] : cases) {
        FakeService::Reset();
        {
            ScanEndWatch watch(FakeService::Api(), version);
            EXPECT_EQ(watch.Start(), static_cast<DWORD>(ERROR_SUCCESS));
            EXPECT_EQ(FakeService::askedVersion, expected);
            // A second start changes nothing.
            EXPECT_EQ(watch.Start(), static_cast<DWORD>(ERROR_SUCCESS));
            EXPECT_EQ(FakeService::opens, 1);
            EXPECT_TRUE(FakeService::closed.empty());
        }
        // The notifications are stopped first, then the client is closed.
        EXPECT_EQ(
            FakeService::registeredSources,
            (std::vector<DWORD>{WLAN_NOTIFICATION_SOURCE_ACM, WLAN_NOTIFICATION_SOURCE_NONE}));
        EXPECT_EQ(FakeService::closed, std::vector<HANDLE>{FakeService::Handle()});
    }
}

struct MissingCase {
    const char* name;
    WlanNotificationApi api;
    DWORD openAnswer;
    DWORD registerAnswer;
    DWORD started;
    std::size_t closes;  // a client opened but not watched is closed at once
};

TEST(ScanEndWatchTest, WithoutTheNotificationsNothingWaits) {
    const WlanNotificationApi full = FakeService::Api();
    // "no close" shows that a missing close call is reported like a missing library and nothing is
    // opened. With open working but notifications missing or refused, Start still answers success,
    // but the client it opened is closed at once.
    const MissingCase cases[] = {
        {"no library", {}, ERROR_SUCCESS, ERROR_SUCCESS, kWlanCallMissing, 0},
        {"no close",
         {full.openHandle, nullptr, full.registerNotification},
         ERROR_SUCCESS,
         ERROR_SUCCESS,
         kWlanCallMissing,
         0},
        {"service stopped", full, ERROR_SERVICE_NOT_ACTIVE, ERROR_SUCCESS, ERROR_SERVICE_NOT_ACTIVE,
         0},
        {"no notifications",
         {full.openHandle, full.closeHandle, nullptr},
         ERROR_SUCCESS,
         ERROR_SUCCESS,
         ERROR_SUCCESS,
         1},
        {"notifications refused", full, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, 1},
    };
    for (const MissingCase& c : cases) {
        FakeService::Reset();
        FakeService::openAnswer = c.openAnswer;
        FakeService::registerAnswer = c.registerAnswer;
        {
            ScanEndWatch watch(c.api, Later);
            EXPECT_EQ(watch.Start(), c.started) << c.name;
            EXPECT_FALSE(watch.Watching()) << c.name;
            // BeginCycle is harmless on a watch that is not watching.
            watch.BeginCycle();
            // Long enough that a wait would stop the test: none happens.
            EXPECT_FALSE(watch.WaitForScans(1, INFINITE)) << c.name;
            EXPECT_EQ(FakeService::closed.size(), c.closes) << c.name;
        }
        // Closed inside Start already, so destroying the watch adds no second close.
        EXPECT_EQ(FakeService::closed.size(), c.closes) << c.name;
    }
}

// --- the whole run against the simulated radio ---

constexpr char kInterface[] = "interface 1 {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\n";

class ExportRunTest : public test::SimRadioTest {
  protected:
    // Removes the export and the settings file, so each test starts without either.
    void TearDown() override {
        DeleteFileW(WidePtrOf(target_));
        DeleteFileW(WidePtrOf(settings_));
    }

    // On Windows, char16_t and wchar_t are both 16-bit units, so the same buffer can be passed to
    // the wide API.
    static const wchar_t* WidePtrOf(const std::u16string& text) {
        return reinterpret_cast<const wchar_t*>(text.c_str());
    }

    ExportSwitches Request(int format, int cycles) const {
        ExportSwitches switches;
        switches.requested = true;
        switches.path = target_;
        switches.format = format;
        switches.cycles = cycles;
        return switches;
    }

    // settingsPath is set in every config, but with noSaveLoad the run does not load it. Only a
    // test passing false lets the settings file choose the layout.
    ExportRunConfig Config(bool noSaveLoad = true) const {
        ExportRunConfig config;
        config.settingsPath = settings_;
        config.noSaveLoad = noSaveLoad;
        config.scan.isVistaOrLater = test::Vista;
        return config;
    }

    std::u16string target_ = test::TestOutPath(u"export.csv");
    std::u16string settings_ = test::TestOutPath(u"export.cfg");
};

struct AnswerCase {
    const char* name;
    std::string scenario;
    LibraryLoader loader;  // null: the system folder's
    int exitCode;
    const char* line;  // the start of the console line
};

TEST_F(ExportRunTest, WhatTheServicesAnswerDecidesTheExitCodeAndTheLine) {
    const std::string ap = "ap 1 ssid=Near bssid=00:00:00:00:00:01\n";
    const AnswerCase cases[] = {
        {"no library", std::string(kInterface) + ap, test::LoadNothing, kExitNothingRead,
         "No wireless interface could be read: the wireless service is not available"},
        {"service stopped", "fault WlanOpenHandle code=service_not_active\n", nullptr,
         kExitNothingRead,
         "No wireless interface could be read: the wireless service is not available (Error "
         "1062: "},
        {"no adapter", "", nullptr, kExitNothingRead,
         "No wireless interface could be read: no wireless adapter was found"},
        {"refused",
         std::string(kInterface) + ap +
             "fault WlanGetNetworkBssList code=access_denied\n"
             "fault WlanGetAvailableNetworkList code=access_denied\n",
         nullptr, kExitNothingRead,
         "No wireless interface could be read: access was refused (Error 5: "},
        {"failed",
         std::string(kInterface) + ap +
             "fault WlanGetNetworkBssList code=not_supported\n"
             "fault WlanGetAvailableNetworkList code=not_supported\n",
         nullptr, kExitNothingRead,
         "No wireless interface could be read: the wireless service failed (Error 50: "},
        {"refused in the first cycle only",
         std::string(kInterface) + ap +
             "fault WlanGetNetworkBssList code=access_denied cycles=1\n"
             "fault WlanGetAvailableNetworkList code=access_denied cycles=1\n",
         nullptr, kExitExportWritten, "1 row written to "},
        {"an adapter that hears nothing", kInterface, nullptr, kExitExportWritten,
         "0 rows written to "},
        {"the list of networks without the access points", std::string(kInterface) + ap,
         test::LoadClientWithoutBssList, kExitExportWritten, "1 row written to "},
    };
    for (const AnswerCase& c : cases) {
        // Adds the case name to every failure inside this loop iteration.
        SCOPED_TRACE(c.name);
        Play(c.scenario);
        // Deleted before each case, so the existence check below reflects this case's run alone.
        DeleteFileW(WidePtrOf(target_));
        ExportRunConfig config = Config();
        if (c.loader != nullptr) {
            config.scan.loader = c.loader;
        }
        // Two cycles are run, so a fault limited to the first cycle still leaves one cycle that
        // reads.
        const ExportRunResult result = RunExport(Request(kExportCommaDelimited, 2), config);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // rfind from position 0 is zero only when the line starts with the expected text.
        EXPECT_EQ(Narrow(result.line).rfind(c.line, 0), 0u) << Narrow(result.line);
        // Nothing read, nothing written: an earlier file of that name would stay as it was.
        const bool written = GetFileAttributesW(WidePtrOf(target_)) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(written, c.exitCode == kExitExportWritten);
        if (written) {
            // The line should end with the target's full path. GetFullPathNameW turns the relative
            // test path into that form, and the min guards a line shorter than the path.
            wchar_t full[MAX_PATH] = {};
            ASSERT_GT(GetFullPathNameW(WidePtrOf(target_), MAX_PATH, full, nullptr), 0u);
            const std::string line = Narrow(result.line);
            const std::string path = Narrow(std::u16string(reinterpret_cast<char16_t*>(full)));
            EXPECT_EQ(line.substr(line.size() - std::min(line.size(), path.size())), path);
        }
        // Every list the simulated radio handed out must have been freed by the time RunExport
        // returns.
        EXPECT_EQ(simradio::Control::Outstanding(), 0u) << "every list is freed";
    }
}

TEST_F(ExportRunTest, EveryCycleScansAndBothClientsAreClosedAtTheEnd) {
    Play(std::string(kInterface) + "ap 1 ssid=Near bssid=00:00:00:00:00:01\n");
    const ExportRunResult result = RunExport(Request(kExportCommaDelimited, 4), Config());
    ASSERT_EQ(result.exitCode, kExitExportWritten) << Narrow(result.line);
    // With four cycles, each cycle enumerates the interfaces once and asks for one scan.
    EXPECT_EQ(CountCalls("WlanEnumInterfaces"), 4u);
    EXPECT_EQ(CountCalls("WlanScan"), 4u);
    // The cycle's client, and the one that watches the scans (its notifications are missing
    // here, so it is closed at once): both are closed by the end.
    EXPECT_EQ(CountCalls("WlanOpenHandle"), 2u);
    EXPECT_EQ(CountCalls("WlanCloseHandle"), 2u);
    const std::optional<std::string> file = test::ReadFileBytes(target_);
    ASSERT_TRUE(file.has_value());
    // With the default layout the SSID is the first column.
    EXPECT_EQ(file->rfind("Near,", 0), 0u) << *file;
    // The fourth column counts the detections: one per cycle.
    EXPECT_NE(file->find(",4,"), std::string::npos) << *file;
}

// Columns: last signal, then the SSID, then the detections; every other column hidden.
// Sort: the SSID, descending.
std::string LayoutSettings() {
    // Encodes, for each of the 17 columns, the width and then the position as two hex digits, each
    // followed by " 00 ". For example, column 1 gives "50 00 00 00 " (width 80, position 0) and
    // column 2 gives "00 00 02 00 ". All values stay below 256, so two digits suffice.
    std::string columns;
    for (int column = 0; column < 17; ++column) {
        const int position = column == 1 ? 0 : column == 0 ? 1 : column;
        const bool shown = column <= 1 || column == 3;
        const int width = shown ? 80 : 0;
        const char* hex = "0123456789ABCDEF";
        for (const int value : {width, position}) {
            columns += hex[(value >> 4) & 0xF];
            columns += hex[value & 0xF];
            columns += " 00 ";
        }
    }
    // Removes the space left after the last pair.
    columns.pop_back();
    return "[General]\r\nSortOnEveryUpdate=0\r\nColumns=" + columns + "\r\nSort=4096\r\n";
}

TEST_F(ExportRunTest, TheSettingsChooseColumnsOrderAndSortAndStayUntouched) {
    Play(std::string(kInterface) +
         "ap 1 ssid=Alpha bssid=00:00:00:00:00:01 rssi=-50\n"
         "ap 1 ssid=Charlie bssid=00:00:00:00:00:03 rssi=-70\n"
         "ap 1 ssid=Bravo bssid=00:00:00:00:00:02 rssi=-60 cycles=2\n");
    const std::string stored = LayoutSettings();
    ASSERT_TRUE(test::WriteFileBytes(settings_, stored));
    FILETIME before{};
    {
        const HANDLE file = CreateFileW(WidePtrOf(settings_), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        GetFileTime(file, nullptr, nullptr, &before);
        CloseHandle(file);
    }

    // Config(false) lets the run load the settings just written.
    const ExportRunResult result = RunExport(Request(kExportTabDelimited, 2), Config(false));
    ASSERT_EQ(result.exitCode, kExitExportWritten) << Narrow(result.line);
    const std::optional<std::string> bytes = test::ReadFileBytes(target_);
    ASSERT_TRUE(bytes.has_value());
    // The first two bytes are the byte order mark; after it, each UTF-16 unit takes two bytes.
    ASSERT_GE(bytes->size(), 2u);
    const std::u16string text(reinterpret_cast<const char16_t*>(bytes->data() + 2),
                              (bytes->size() - 2) / 2);
    // Sorted once before writing although the settings do not sort after every update.
    EXPECT_EQ(Narrow(text),
              "60%\tCharlie\t2\t\r\n"
              "80%\tBravo\t1\t\r\n"
              "100%\tAlpha\t2\t\r\n");

    EXPECT_EQ(test::ReadFileBytes(settings_), std::optional<std::string>(stored));
    FILETIME after{};
    const HANDLE file = CreateFileW(WidePtrOf(settings_), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    GetFileTime(file, nullptr, nullptr, &after);
    CloseHandle(file);
    EXPECT_EQ(CompareFileTime(&before, &after), 0);

    // Without the settings: every column in its own place, sorted by the SSID.
    Play(std::string(kInterface) +
         "ap 1 ssid=Bravo bssid=00:00:00:00:00:02 rssi=-60\n"
         "ap 1 ssid=Alpha bssid=00:00:00:00:00:01 rssi=-50\n");
    // The settings file is still there, but Config(true) keeps the run from loading it, so the
    // default layout applies.
    const ExportRunResult defaults = RunExport(Request(kExportTabDelimited, 1), Config(true));
    ASSERT_EQ(defaults.exitCode, kExitExportWritten) << Narrow(defaults.line);
    const std::optional<std::string> plain = test::ReadFileBytes(target_);
    ASSERT_TRUE(plain.has_value());
    const std::string lines = Narrow(std::u16string(
        reinterpret_cast<const char16_t*>(plain->data() + 2), (plain->size() - 2) / 2));
    EXPECT_EQ(lines.rfind("Alpha\t100%\t100%\t1\t", 0), 0u) << lines;
    EXPECT_NE(lines.find("\r\nBravo\t80%\t80%\t1\t"), std::string::npos) << lines;
    // Each of the 17 columns is followed by a tab, on each of the two rows: 34 tabs.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\t'), 2 * 17) << lines;
}

}  // namespace
}  // namespace zembrin
