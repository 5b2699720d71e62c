// The wireless service restart: the order and arguments of the service calls (through a
// stand-in table of functions), the real restart of the stand-in service registered in the
// prefix's service control manager, and the worker that runs it away from the caller's thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/service_restart_win.h"
#include "support/text_win.h"
#include "tests/service/standin_service_control.h"

namespace zembrin {
namespace {

// --- the calls, through a stand-in table ---

const auto kManager = reinterpret_cast<SC_HANDLE>(0x100);
// These handles are never dereferenced; they are only compared and printed, so the call log shows
// them as 100 and 200.
const auto kService = reinterpret_cast<SC_HANDLE>(0x200);

// Scripted outcomes that the fake service functions read on each call; a zero error means success.
struct Script {
    DWORD managerError = 0;  // OpenSCManagerW fails with it
    DWORD serviceError = 0;  // OpenServiceW fails with it
    DWORD controlError = 0;  // ControlService fails with it
    int stoppedAtPoll = 1;   // the poll that first sees the stopped state; 0 for none
    // When true, every status query fails.
    bool queryFails = false;
    // The error StartServiceW fails with; zero lets it succeed.
    DWORD startError = 0;
};

// The fakes have fixed WINAPI signatures and cannot carry state, so the script, call log and poll
// count are globals. Each case resets them first.
Script gScript;
std::vector<std::string> gCalls;
int gPolls = 0;

// Prints up to 32 bits as uppercase hexadecimal without a prefix. Eight digits fit the buffer.
std::string Hex(const void* value) {
    char text[16];
    wsprintfA(text, "%X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(value)));
    return text;
}

// Keeps the low byte of each wide character, which is enough for ASCII names. A null pointer
// prints as "null", so the log shows that no machine name was given.
std::string Narrow(const wchar_t* text) {
    if (text == nullptr) {
        return "null";
    }
    std::string narrow;
    for (; *text != L'\0'; ++text) {
        narrow.push_back(static_cast<char>(*text));
    }
    return narrow;
}

// Sets the scripted error before returning, so the caller's GetLastError sees it, or zero on
// success. The access value is logged in decimal.
SC_HANDLE WINAPI FakeOpenManager(const wchar_t* machine, const wchar_t* database, DWORD access) {
    gCalls.push_back("OpenSCManagerW " + Narrow(machine) + " " + Narrow(database) + " " +
                     std::to_string(access));
    SetLastError(gScript.managerError);
    return gScript.managerError != 0 ? nullptr : kManager;
}

// The access value goes through Hex, so the "74" in the expected log line is hexadecimal.
SC_HANDLE WINAPI FakeOpenService(SC_HANDLE manager, const wchar_t* name, DWORD access) {
    gCalls.push_back("OpenServiceW " + Hex(manager) + " " + Narrow(name) + " " +
                     Hex(reinterpret_cast<void*>(static_cast<UINT_PTR>(access))));
    SetLastError(gScript.serviceError);
    return gScript.serviceError != 0 ? nullptr : kService;
}

// The log records whether a status buffer was passed.
BOOL WINAPI FakeControl(SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
    gCalls.push_back("ControlService " + Hex(service) + " " + std::to_string(control) +
                     (status != nullptr ? " status" : " null"));
    SetLastError(gScript.controlError);
    return gScript.controlError == 0;
}

// Every poll is counted, but consecutive queries are logged once, so the call list holds a single
// query entry however many polls ran. This reads gCalls.back(), so the log must never be empty;
// that is why each run starts it with "begin".
BOOL WINAPI FakeQueryStatus(SC_HANDLE service, SERVICE_STATUS* status) {
    ++gPolls;
    if (gCalls.back() != "QueryServiceStatus " + Hex(service)) {
        gCalls.push_back("QueryServiceStatus " + Hex(service));
    }
    if (gScript.queryFails) {
        // Reporting stopped alongside the failure lets the "every query failing" case show that
        // all five polls still run.
        status->dwCurrentState = SERVICE_STOPPED;  // not to be read after a failure
        return FALSE;
    }
    // With stoppedAtPoll 3, polls 1 and 2 report stop-pending and poll 3 reports stopped, giving 3
    // polls. Zero keeps every poll pending.
    status->dwCurrentState = gScript.stoppedAtPoll != 0 && gPolls >= gScript.stoppedAtPoll
                                 ? SERVICE_STOPPED
                                 : SERVICE_STOP_PENDING;
    return TRUE;
}

BOOL WINAPI FakeStart(SC_HANDLE service, DWORD count, const wchar_t** arguments) {
    gCalls.push_back("StartServiceW " + Hex(service) + " " + std::to_string(count) +
                     (arguments == nullptr ? " null" : " arguments"));
    SetLastError(gScript.startError);
    return gScript.startError == 0;
}

BOOL WINAPI FakeClose(SC_HANDLE handle) {
    gCalls.push_back("CloseServiceHandle " + Hex(handle));
    return TRUE;
}

// Only six entries are fakes. changeConfig, queryConfig and enumStatus point at the real
// functions, and none of those appear in the expected call logs.
ServiceFunctions FakeFunctions() {
    ServiceFunctions functions;
    functions.openManager = FakeOpenManager;
    functions.openService = FakeOpenService;
    functions.changeConfig = ChangeServiceConfigW;
    functions.closeHandle = FakeClose;
    functions.queryConfig = QueryServiceConfigW;
    functions.control = FakeControl;
    functions.enumStatus = EnumServicesStatusW;
    functions.start = FakeStart;
    functions.queryStatus = FakeQueryStatus;
    return functions;
}

TEST(ServiceRestartCalls, FollowTheStopWaitStartOrder) {
    struct Case {
        const char* name;
        Script script;
        StopPolling polling;
        DWORD result;
        std::vector<std::string> calls;
        int polls;
    };
    const std::string open = "OpenSCManagerW null ServicesActive 1";
    const std::string service = "OpenServiceW 100 Wlansvc 74";
    const std::string stop = "ControlService 200 1 status";
    const std::string query = "QueryServiceStatus 200";
    const std::string start = "StartServiceW 200 0 null";
    const std::string closeService = "CloseServiceHandle 200";
    const std::string closeManager = "CloseServiceHandle 100";
    // In "never stopped" and "every query failing", StartServiceW is still called once the polls
    // run out. Its own result becomes the return value.
    const Case cases[] = {
        {"stopped at the third poll",
         {.stoppedAtPoll = 3},
         kStopPolling,
         0,
         {open, service, stop, query, start, closeService, closeManager},
         3},
        {"no manager",
         {.managerError = ERROR_ACCESS_DENIED},
         kStopPolling,
         ERROR_ACCESS_DENIED,
         {open},
         0},
        {"no such service",
         {.serviceError = ERROR_SERVICE_DOES_NOT_EXIST},
         kStopPolling,
         ERROR_SERVICE_DOES_NOT_EXIST,
         {open, service, closeManager},
         0},
        {"stop refused",
         {.controlError = ERROR_SERVICE_NOT_ACTIVE},
         kStopPolling,
         ERROR_SERVICE_NOT_ACTIVE,
         {open, service, stop, closeService, closeManager},
         0},
        {"never stopped",
         {.stoppedAtPoll = 0, .startError = ERROR_SERVICE_ALREADY_RUNNING},
         {7, 0},
         ERROR_SERVICE_ALREADY_RUNNING,
         {open, service, stop, query, start, closeService, closeManager},
         7},
        {"every query failing",
         {.queryFails = true},
         {5, 0},
         0,
         {open, service, stop, query, start, closeService, closeManager},
         5},
        {"all 2500 polls",
         {.stoppedAtPoll = 0},
         kStopPolling,
         0,
         {open, service, stop, query, start, closeService, closeManager},
         2500},
    };
    const ServiceFunctions functions = FakeFunctions();
    for (const Case& c : cases) {
        gScript = c.script;
        // The "begin" entry keeps FakeQueryStatus's back() valid and is erased before the
        // comparison.
        gCalls = {"begin"};
        gPolls = 0;
        EXPECT_EQ(RestartService(functions, u"Wlansvc", c.polling), c.result) << c.name;
        gCalls.erase(gCalls.begin());
        EXPECT_EQ(gCalls, c.calls) << c.name;
        EXPECT_EQ(gPolls, c.polls) << c.name;
    }
}

TEST(ServiceRestartCalls, LoadsTheServiceFunctionsFromTheSystem) {
    ServiceFunctions functions;
    ASSERT_TRUE(LoadServiceFunctions(functions));
    EXPECT_NE(functions.advapi, nullptr);
    EXPECT_TRUE(functions.Complete());
    EXPECT_NE(functions.queryConfig2, nullptr);

    // An incomplete table restarts nothing.
    ServiceFunctions partial = FakeFunctions();
    partial.start = nullptr;
    gCalls = {"begin"};
    // With start missing, RestartService returns ERROR_PROC_NOT_FOUND, and the log still holding
    // only "begin" shows that not even OpenSCManagerW was called.
    EXPECT_EQ(RestartService(partial, u"Wlansvc"), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(gCalls.size(), 1u);
}

// --- the stand-in service, for real ---

std::wstring ServiceProgram() {
    return standin::WindowsPath(ZEMBRIN_STANDIN_SERVICE);
}

// Each test gets its own log file, named after the test, with the ASCII name widened character by
// character.
std::wstring LogPath() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return standin::WindowsPath(ZEMBRIN_TEST_OUT) + L"\\service_" +
           std::wstring(info->name(), info->name() + std::strlen(info->name())) + L".log";
}

class StandInServiceTest : public testing::Test {
  protected:
    // Installation must leave exactly one "start" in the log before the real service functions are
    // loaded.
    void Install(standin::Behaviour behaviour = {}) {
        ASSERT_TRUE(standin::Install(ServiceProgram(), log, behaviour));
        ASSERT_EQ(Log(), (std::vector<std::string>{"start"}));
        ASSERT_TRUE(LoadServiceFunctions(functions));
    }
    void TearDown() override { EXPECT_TRUE(standin::Remove()); }

    std::vector<std::string> Log() const { return standin::LogLines(log); }

    // Declared first, so it is constructed before the log path and the function table and
    // destroyed after them.
    standin::Lock lock;
    std::wstring log = LogPath();
    ServiceFunctions functions;
};

const std::vector<std::string> kRestarted = {"start", "stop-request", "stopped", "start"};

TEST_F(StandInServiceTest, RestartStopsAndStartsTheService) {
    Install();
    EXPECT_EQ(RestartService(functions, u"Wlansvc"), 0u);
    EXPECT_TRUE(standin::WaitForState(SERVICE_RUNNING, 20000));
    EXPECT_EQ(Log(), kRestarted);
}

TEST_F(StandInServiceTest, ASlowStopIsWaitedFor) {
    Install({.stopDelayMs = 800});
    EXPECT_EQ(RestartService(functions, u"Wlansvc"), 0u);
    EXPECT_TRUE(standin::WaitForState(SERVICE_RUNNING, 20000));
    EXPECT_EQ(Log(), kRestarted);
}

TEST_F(StandInServiceTest, AStopOutlastingThePollsMakesTheStartFail) {
    Install({.stopDelayMs = 1500});
    // Ten polls end before the 1500 ms stop does, so StartServiceW meets the still-running
    // service. The service then finishes stopping and stays stopped.
    EXPECT_EQ(RestartService(functions, u"Wlansvc", {10, 1}),
              static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
    EXPECT_TRUE(standin::WaitForState(SERVICE_STOPPED, 10000));
    EXPECT_EQ(Log(), (std::vector<std::string>{"start", "stop-request", "stopped"}));
}

TEST_F(StandInServiceTest, ARefusedStopReportsTheErrorAndStartsNothing) {
    // A refused stop returns ERROR_INVALID_SERVICE_CONTROL, leaves the service running and adds
    // nothing to its log.
    Install({.refuseStop = true});
    EXPECT_EQ(RestartService(functions, u"Wlansvc"),
              static_cast<DWORD>(ERROR_INVALID_SERVICE_CONTROL));
    EXPECT_EQ(standin::State(), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(Log(), (std::vector<std::string>{"start"}));
}

TEST_F(StandInServiceTest, AStoppedServiceIsNotStarted) {
    Install();
    // Stopping beforehand makes ControlService fail with ERROR_SERVICE_NOT_ACTIVE, so no start
    // follows.
    ASSERT_TRUE(standin::Stop());
    EXPECT_EQ(RestartService(functions, u"Wlansvc"), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
    EXPECT_EQ(standin::State(), static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(Log(), (std::vector<std::string>{"start", "stop-request", "stopped"}));
}

TEST_F(StandInServiceTest, AMissingServiceIsReported) {
    // Nothing is installed here, so only the real function table is needed.
    ASSERT_TRUE(LoadServiceFunctions(functions));
    EXPECT_EQ(RestartService(functions, u"ZembrinNoSuchService"),
              static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

// --- the worker ---

constexpr UINT kResultMessage = WM_APP + 7;

// A message-only window that keeps the restart results it is sent.
class ResultWindow {
  public:
    // A STATIC window parented to HWND_MESSAGE is message-only: it is never shown, but posted
    // messages reach its queue.
    ResultWindow()
        : window_(CreateWindowExW(0,
                                  L"STATIC",
                                  L"",
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  HWND_MESSAGE,
                                  nullptr,
                                  GetModuleHandleW(nullptr),
                                  nullptr)) {}
    ~ResultWindow() { DestroyWindow(window_); }
    ResultWindow(const ResultWindow&) = delete;
    ResultWindow& operator=(const ResultWindow&) = delete;
    HWND Handle() const { return window_; }

    // The result message's code once it came within timeoutMs; the thread's messages are
    // handled meanwhile.
    std::optional<DWORD> Wait(DWORD timeoutMs) {
        const DWORD start = GetTickCount();
        MSG message{};
        // The unsigned subtraction stays correct if the tick count wraps around.
        while (GetTickCount() - start < timeoutMs) {
            // The result message is taken first. Everything else on the thread is then dispatched,
            // so posted work does not stall while waiting.
            if (PeekMessageW(&message, window_, kResultMessage, kResultMessage, PM_REMOVE)) {
                return static_cast<DWORD>(message.wParam);
            }
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
            Sleep(5);
        }
        return std::nullopt;
    }

  private:
    HWND window_;
};

TEST_F(StandInServiceTest, TheWorkerRestartsAwayFromTheCallerAndPostsTheResult) {
    Install({.stopDelayMs = 600});
    ResultWindow results;
    ServiceRestart restart;
    ServiceFunctions second;
    ASSERT_TRUE(LoadServiceFunctions(second));
    ASSERT_TRUE(restart.Start(std::move(functions), u"Wlansvc", results.Handle(), kResultMessage));
    // The caller goes on while the service is still stopping.
    EXPECT_TRUE(restart.Running());
    // The 600 ms stop delay means the log cannot yet show the full restart when Start returns.
    EXPECT_NE(Log(), kRestarted);
    // A second Start is refused while the first restart is still running.
    EXPECT_FALSE(restart.Start(std::move(second), u"Wlansvc", results.Handle(), kResultMessage));

    const std::optional<DWORD> result = results.Wait(20000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0u);
    // Posting the result does not end Running. Only Finish does, and a second Finish returns
    // ERROR_INVALID_STATE.
    EXPECT_TRUE(restart.Running());
    EXPECT_EQ(restart.Finish(), 0u);
    EXPECT_FALSE(restart.Running());
    EXPECT_EQ(Log(), kRestarted);
    EXPECT_EQ(restart.Finish(), static_cast<DWORD>(ERROR_INVALID_STATE));
}

TEST_F(StandInServiceTest, TheWorkerReportsFailures) {
    ASSERT_TRUE(LoadServiceFunctions(functions));
    ResultWindow results;
    ServiceRestart restart;
    ASSERT_TRUE(restart.Start(std::move(functions), u"ZembrinNoSuchService", results.Handle(),
                              kResultMessage));
    EXPECT_EQ(results.Wait(20000), std::optional<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(restart.Finish(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

TEST_F(StandInServiceTest, EndingDuringARestartLetsTheServiceStartAgain) {
    Install({.stopDelayMs = 600});
    ResultWindow results;
    {
        // Leaving this scope destroys the restart mid-stop. The complete log and the running state
        // afterwards show that destruction waited for the restart to finish, and the 300 ms wait
        // shows that no result was posted.
        ServiceRestart restart;
        ASSERT_TRUE(
            restart.Start(std::move(functions), u"Wlansvc", results.Handle(), kResultMessage));
    }
    // The restart was finished, and nobody is told any more.
    EXPECT_EQ(standin::State(), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(Log(), kRestarted);
    EXPECT_FALSE(results.Wait(300).has_value());
}

}  // namespace
}  // namespace zembrin
