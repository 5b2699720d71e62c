// The scan cycle end to end under the simulated radio: a test window receives the worker's
// messages and merges into a real network table, so every count below is what the program's
// table would hold.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scan/network_table.h"
#include "scan/scan_cycle_win.h"
#include "support/system_win.h"
#include "tests/core/fake_platform.h"
#include "tests/common/wait_win.h"
#include "tests/simradio/sim_radio_control.h"
#include "tests/win/sim_radio_test.h"

namespace zembrin {
namespace {

using simradio::Control;

constexpr char kGuid1[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr char kGuid2[] = "{11111111-2222-3333-4444-555555555555}";

std::string Interfaces(int count, const char* secondCycles = nullptr) {
    std::string text = std::string("interface 1 ") + kGuid1 + "\n";
    if (count > 1) {
        text += std::string("interface 2 ") + kGuid2 +
                (secondCycles ? std::string(" cycles=") + secondCycles : "") + "\n";
    }
    return text;
}

struct Options {
    std::int32_t updateRate = 1;
    std::int32_t autoRefresh = 1;
    std::int32_t autoRefreshRate = 10;
    std::int32_t sortOnEveryUpdate = 1;
    std::int32_t beepOnNewNetwork = 0;
};

class RecordingHost final : public ScanHost {
  public:
    void RefreshViews() override {
        ++refreshes;
        if (onRefresh) {
            onRefresh();
        }
    }
    void SortAgain() override { ++sorts; }
    void Beep() override { ++beeps; }

    int refreshes = 0;
    int sorts = 0;
    int beeps = 0;
    std::function<void()> onRefresh;
};

using test::BeforeVista;
using test::LoadClientWithoutBssList;
using test::LoadNothing;
using test::Vista;

// The main window's part, reduced to the scan messages, with a real table behind it.
class CycleRig {
  public:
    explicit CycleRig(const ScanBackendConfig& config, Options options = {})
        : options_(options), table(platform_.Get()) {
        cycle = std::make_unique<ScanCycle>(
            table, host,
            ScanOptions{options_.updateRate, options_.autoRefresh, options_.autoRefreshRate,
                        options_.sortOnEveryUpdate, options_.beepOnNewNetwork},
            config);
        window_ = CreateWindowExW(0, WindowClass(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        cycle->AttachWindow(window_);
    }
    ~CycleRig() {
        cycle.reset();
        DestroyWindow(window_);
    }

    // What window creation does: open the client and start the first cycle.
    void Start() {
        cycle->OpenClient();
        EXPECT_TRUE(cycle->StartScan());
    }

    // Handles messages until no worker runs and none is waiting. False when that takes
    // unreasonably long (a hang).
    bool RunUntilIdle() {
        Pump();
        const bool idle = test::WaitUntil([&] { return !cycle->IsScanRunning(); }, 20000);
        Pump();
        return idle;
    }

    // One more cycle, as the timer would start it.
    bool NextCycle() {
        PostMessageW(window_, WM_TIMER, SCAN_TIMER_ID, 0);
        Pump();
        return RunUntilIdle();
    }

    void Pump() { test::PumpMessages(); }

    const NetworkEntry* Row(const std::u16string& ssid) const {
        for (std::size_t i = 0; i < table.RowCount(); ++i) {
            if (table.EntryAt(i).Ssid.View() == ssid) {
                return &table.EntryAt(i);
            }
        }
        return nullptr;
    }

    HWND Window() const { return window_; }

  private:
    static const wchar_t* WindowClass() {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = Procedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"ZembrinScanCycleTest";
            return RegisterClassW(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        return L"ZembrinScanCycleTest";
    }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* rig = reinterpret_cast<CycleRig*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (rig != nullptr && rig->cycle) {
            switch (message) {
                case UM_SCAN_RESULT:
                    ++rig->resultMessages;
                    rig->cycle->OnScanResult(wParam, lParam);
                    return 0;
                case UM_SCAN_EMPTY:
                    ++rig->emptyMessages;
                    rig->cycle->OnScanEmpty();
                    return 0;
                case WM_TIMER:
                    ++rig->timerMessages;
                    rig->cycle->OnTimer();
                    return 0;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    Options options_;
    test::FakePlatform platform_;

  public:
    NetworkTable table;
    RecordingHost host;
    std::unique_ptr<ScanCycle> cycle;
    int resultMessages = 0;
    int emptyMessages = 0;
    int timerMessages = 0;
    const Options& options() const { return options_; }

  private:
    HWND window_ = nullptr;
};

class ScanCycleTest : public test::SimRadioTest {
  protected:
    static ScanBackendConfig Config(bool (*version)() = Vista) {
        ScanBackendConfig config;
        config.isVistaOrLater = version;
        return config;
    }
};

TEST_F(ScanCycleTest, EachInterfaceIsFetchedScannedAndFreedOnce) {
    for (int interfaces : {1, 2}) {
        SCOPED_TRACE(interfaces);
        Play(Interfaces(interfaces) + "ap 1 ssid=A bssid=00:00:00:00:00:01\n" +
             (interfaces > 1 ? "ap 2 ssid=B bssid=00:00:00:00:00:02\n" : ""));
        CycleRig rig(Config());
        rig.Start();
        ASSERT_TRUE(rig.RunUntilIdle());
        const std::size_t n = static_cast<std::size_t>(interfaces);
        EXPECT_EQ(CountCalls("WlanEnumInterfaces"), 1u);
        EXPECT_EQ(CountCalls("WlanGetNetworkBssList"), n);
        EXPECT_EQ(CountCalls("WlanGetAvailableNetworkList"), n);
        EXPECT_EQ(CountCalls("WlanScan"), n);
        EXPECT_EQ(CountCalls("WlanFreeMemory bss"), n);
        EXPECT_EQ(CountCalls("WlanFreeMemory available"), n);
        EXPECT_EQ(CountCalls("WlanFreeMemory interfaces"), 1u);
        EXPECT_EQ(CountCalls("WlanFreeMemory"), 2 * n + 1);
        EXPECT_EQ(CountCalls("WZC"), 0u);
        EXPECT_EQ(Control::Outstanding(), 0u);
        EXPECT_EQ(rig.resultMessages, interfaces);
        EXPECT_EQ(rig.cycle->ScanResultCount(), n);
        EXPECT_EQ(rig.table.RowCount(), n);
        // Each call of an interface is made after its lists were delivered and before the next.
        const std::vector<std::string> log = Control::LogLines();
        const auto scan = std::find_if(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("WlanScan", 0) == 0;
        });
        ASSERT_NE(scan, log.end());
        EXPECT_NE((scan + 1)->find("WlanFreeMemory available"), std::string::npos);
    }
}

TEST_F(ScanCycleTest, TwoInterfacesMergeSeparately) {
    Play(Interfaces(2) +
         "ap 1 ssid=Shared bssid=00:11:22:33:44:55 rssi=-40\n"
         "ap 2 ssid=Shared bssid=00:11:22:33:44:55 rssi=-60\n"
         "ap 1 ssid=OnlyOne bssid=00:11:22:33:44:66\n");
    CycleRig rig(Config());
    rig.Start();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(rig.resultMessages, 2);
    EXPECT_EQ(rig.host.refreshes, 2);
    EXPECT_EQ(rig.host.sorts, 2);
    ASSERT_NE(rig.Row(u"Shared"), nullptr);
    EXPECT_EQ(rig.Row(u"Shared")->DetectionCount, 2u);
    EXPECT_EQ(rig.Row(u"Shared")->LastSignal, 80u);  // the second interface's, merged last
    ASSERT_NE(rig.Row(u"OnlyOne"), nullptr);
    EXPECT_EQ(rig.Row(u"OnlyOne")->DetectionCount, 1u);
    EXPECT_EQ(rig.cycle->TimerPeriod(), 10000u);

    ASSERT_TRUE(rig.NextCycle());
    EXPECT_EQ(rig.Row(u"Shared")->DetectionCount, 4u);
    EXPECT_EQ(rig.cycle->ScanResultCount(), 4u);
}

TEST_F(ScanCycleTest, OlderSystemAsksWzcForTheSameInterface) {
    Play(Interfaces(2) +
         "fault WlanGetAvailableNetworkList iface=2 code=87\n"
         "ap 1 ssid=Home bssid=00:AA:BB:CC:DD:01 rssi=-45\n"
         "ap 2 ssid=Away bssid=00:AA:BB:CC:DD:02\n");
    CycleRig rig(Config(BeforeVista));
    rig.Start();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(CountCalls("WlanOpenHandle version=1"), 1u);
    EXPECT_EQ(CountCalls("WlanGetNetworkBssList"), 0u);
    // Only the interface whose available list came back is asked through WZC, by its GUID text.
    EXPECT_EQ(Control::Calls("WZCQueryInterface"),
              std::vector<std::string>{std::string("WZCQueryInterface server=null "
                                                   "flags=0x0C000000 guid=") +
                                       kGuid1 +
                                       " record=zeroed outflags=0x0C000000 -> 0 items=1 slot=1"});
    EXPECT_EQ(CountCalls("WZCEnumInterfaces"), 0u);
    EXPECT_EQ(rig.resultMessages, 2);  // the failed interface still delivers (an empty snapshot)
    const NetworkEntry* home = rig.Row(u"Home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->MacAddress, (MacBytes{0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x01}));
    EXPECT_EQ(home->Rssi, -45);
    EXPECT_EQ(rig.Row(u"Away"), nullptr);
}

TEST_F(ScanCycleTest, WithoutClientEveryWzcInterfaceIsWalked) {
    Play(Interfaces(2) +
         "fault WlanOpenHandle code=service_not_active\n"
         "ap 1 ssid=Long bssid=00:00:00:00:01:01 rssi=-60 wzclen=400 privacy=1\n"
         "ap 1 ssid=Short bssid=00:00:00:00:01:02 rssi=-45 wzclen=152 privacy=0\n"
         "ap 1 ssid=Odd bssid=00:00:00:00:01:03 rssi=-110 wzclen=256 privacy=5\n"
         "ap 2 ssid=Second bssid=00:00:00:00:02:01 wzclen=200 auth=wpa2-psk cipher=ccmp\n");
    CycleRig rig(Config());
    rig.Start();
    EXPECT_FALSE(rig.cycle->HasClient());
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(CountCalls("WZCEnumInterfaces"), 1u);
    EXPECT_EQ(CountCalls("WZCQueryInterface"), 2u);
    EXPECT_EQ(CountCalls("WZCQueryInterface server=null flags=0x0C000000 guid={"), 2u);
    EXPECT_EQ(CountCalls("WlanEnumInterfaces"), 0u);
    EXPECT_EQ(rig.resultMessages, 2);
    // Records of different lengths are walked by their own length fields.
    ASSERT_EQ(rig.table.RowCount(), 4u);
    const struct {
        const char16_t* ssid;
        std::uint16_t signal;
        std::int32_t security;
    } expected[] = {{u"Long", 80, 0}, {u"Short", 100, 1}, {u"Odd", 0, 1}, {u"Second", 80, 1}};
    for (const auto& e : expected) {
        const NetworkEntry* row = rig.Row(e.ssid);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->LastSignal, e.signal);
        EXPECT_EQ(row->SecurityEnabled, e.security);
    }
}

TEST_F(ScanCycleTest, LibraryWithoutBssListStillDelivers) {
    Play(Interfaces(1) + "ap 1 ssid=Net bssid=00:00:00:00:00:09\n");
    ScanBackendConfig config = Config();
    config.loader = LoadClientWithoutBssList;
    CycleRig rig(config);
    rig.Start();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(CountCalls("WlanGetNetworkBssList"), 0u);
    EXPECT_EQ(CountCalls("WlanGetAvailableNetworkList"), 1u);
    EXPECT_EQ(CountCalls("WlanScan"), 1u);
    ASSERT_NE(rig.Row(u"Net"), nullptr);
    EXPECT_TRUE(rig.Row(u"Net")->HasNoMacAddress());  // no access-point list to pair with
    EXPECT_EQ(rig.cycle->InterfaceStatuses().at(0).bssListResult, DWORD{ERROR_PROC_NOT_FOUND});
}

TEST_F(ScanCycleTest, NoLibraryAtAllKeepsPolling) {
    for (std::int32_t autoRefresh : {1, 0}) {
        SCOPED_TRACE(autoRefresh);
        ScanBackendConfig config = Config();
        config.loader = LoadNothing;
        Options options;
        options.autoRefresh = autoRefresh;
        options.autoRefreshRate = 45;
        CycleRig rig(config, options);
        rig.Start();
        EXPECT_FALSE(rig.cycle->HasClient());
        ASSERT_TRUE(rig.RunUntilIdle());
        EXPECT_EQ(rig.emptyMessages, 1);
        EXPECT_EQ(rig.resultMessages, 0);
        EXPECT_EQ(rig.cycle->TimerPeriod(), 45000u);  // even with AutoRefresh off
        ASSERT_TRUE(rig.NextCycle());
        EXPECT_EQ(rig.emptyMessages, 2);
        EXPECT_EQ(rig.cycle->TimerPeriod(), 45000u);
    }
}

TEST_F(ScanCycleTest, AdapterPluggedInLaterIsFound) {
    Play(std::string("interface 1 ") + kGuid1 + " cycles=2-\nap 1 ssid=Late\n");
    Options options;
    options.updateRate = 3;
    options.autoRefreshRate = 45;
    CycleRig rig(Config(), options);
    rig.Start();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(rig.emptyMessages, 1);
    EXPECT_EQ(rig.cycle->TimerPeriod(), 45000u);  // the stored rate: no delivery changed it yet
    EXPECT_EQ(rig.options().autoRefreshRate, 45);
    ASSERT_TRUE(rig.NextCycle());
    EXPECT_EQ(rig.resultMessages, 1);
    EXPECT_NE(rig.Row(u"Late"), nullptr);
    EXPECT_EQ(rig.options().autoRefreshRate, 30);
    EXPECT_EQ(rig.cycle->TimerPeriod(), 30000u);
}

TEST_F(ScanCycleTest, RefreshRateAndTimerAfterDelivery) {
    const struct {
        std::int32_t updateRate, autoRefresh, storedRate;
        std::int32_t rateAfter;
        std::uint32_t timerAfter;
    } cases[] = {
        {1, 1, 10, 10, 10000},
        {3, 1, 10, 30, 30000},  // low: 30 s
        {0, 1, 45, 45, 45000},  // no update rate: the stored 45 s stay
        {2, 0, 10, 20, 0},      // AutoRefresh off: one cycle, no timer afterwards
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.updateRate * 100 + c.autoRefresh);
        Play(Interfaces(1) + "ap 1 ssid=X\n");
        Options options;
        options.updateRate = c.updateRate;
        options.autoRefresh = c.autoRefresh;
        options.autoRefreshRate = c.storedRate;
        CycleRig rig(Config(), options);
        rig.Start();
        ASSERT_TRUE(rig.RunUntilIdle());
        EXPECT_EQ(rig.resultMessages, 1);
        EXPECT_EQ(rig.options().autoRefreshRate, c.rateAfter);
        EXPECT_EQ(rig.cycle->TimerPeriod(), c.timerAfter);
    }
}

TEST_F(ScanCycleTest, BeepsForNewRowsButNeverForTheFirstSnapshot) {
    Play(Interfaces(2) +
         "ap 1 ssid=First bssid=00:00:00:00:00:01\n"
         "ap 2 ssid=Second bssid=00:00:00:00:00:02\n"
         "ap 1 ssid=Third bssid=00:00:00:00:00:03 cycles=3-\n");
    Options options;
    options.beepOnNewNetwork = 1;
    CycleRig rig(Config(), options);
    rig.Start();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(rig.host.beeps, 1);  // the second interface's new row
    ASSERT_TRUE(rig.NextCycle());
    EXPECT_EQ(rig.host.beeps, 1);  // nothing new
    ASSERT_TRUE(rig.NextCycle());
    EXPECT_EQ(rig.host.beeps, 2);
}

TEST_F(ScanCycleTest, AtMostOneWorkerRuns) {
    Play(Interfaces(1) + "ap 1 ssid=Slow\nfault WlanGetAvailableNetworkList block=300\n");
    CycleRig rig(Config());
    rig.cycle->OpenClient();
    EXPECT_TRUE(rig.cycle->StartScan());
    EXPECT_FALSE(rig.cycle->StartScan());  // marked running before the thread exists
    PostMessageW(rig.Window(), WM_TIMER, SCAN_TIMER_ID, 0);
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(rig.timerMessages, 1);
    EXPECT_EQ(CountCalls("WlanEnumInterfaces"), 1u);
    EXPECT_EQ(rig.resultMessages, 1);
    EXPECT_TRUE(rig.cycle->StartScan());  // and free again once it ended
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(CountCalls("WlanEnumInterfaces"), 2u);
}

TEST_F(ScanCycleTest, LocationRefusalIsKeptPerInterface) {
    Play(Interfaces(2) +
         "fault WlanGetNetworkBssList iface=1 code=access_denied\n"
         "fault WlanGetAvailableNetworkList iface=1 code=access_denied\n"
         "fault WlanScan iface=1 code=access_denied\n"
         "ap 2 ssid=Visible\n");
    CycleRig rig(Config());
    rig.Start();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(rig.resultMessages, 2);
    EXPECT_TRUE(rig.cycle->LocationAccessDenied());
    const std::vector<InterfaceStatus> statuses = rig.cycle->InterfaceStatuses();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_TRUE(statuses[0].AccessDenied());
    EXPECT_EQ(statuses[0].availableListResult, DWORD{ERROR_ACCESS_DENIED});
    EXPECT_EQ(statuses[0].bssListResult, DWORD{ERROR_ACCESS_DENIED});
    EXPECT_EQ(statuses[0].scanResult, DWORD{ERROR_ACCESS_DENIED});
    EXPECT_FALSE(statuses[1].AccessDenied());
    EXPECT_EQ(statuses[1].availableListResult, 0u);
    EXPECT_NE(rig.Row(u"Visible"), nullptr);
}

// A delivery nobody handles within the time-out is withdrawn: the worker frees its lists, and
// a handling of that delivery afterwards (the message arriving late) reads nothing.
TEST_F(ScanCycleTest, TimedOutDeliveryIsNeverReadLater) {
    Play(Interfaces(1) + "ap 1 ssid=Late bssid=00:00:00:00:00:07\n");
    ScanBackendConfig config = Config();
    config.sendTimeout = 200;
    CycleRig rig(config);
    rig.Start();
    // The user-interface thread is busy: it handles no message until the worker has ended.
    ASSERT_TRUE(test::WaitUntil([&] { return !rig.cycle->IsScanRunning(); }, 20000,
                                test::Messages::kLeave));
    EXPECT_EQ(Control::Outstanding(), 0u);
    EXPECT_EQ(CountCalls("WlanFreeMemory"), 3u);
    EXPECT_EQ(CountCalls("WlanScan"), 1u);  // the cycle went on after the time-out
    rig.Pump();
    // The late message of that delivery (its snapshot's lists now point at freed memory, here
    // at an address that faults when read).
    ScanSnapshot stale;
    stale.AvailableList = reinterpret_cast<const WLAN_AVAILABLE_NETWORK_LIST*>(16);
    stale.BssList = reinterpret_cast<const WLAN_BSS_LIST*>(16);
    SendMessageW(rig.Window(), UM_SCAN_RESULT, reinterpret_cast<WPARAM>(&stale), 1);
    EXPECT_EQ(rig.cycle->ScanResultCount(), 0u);
    EXPECT_EQ(rig.table.RowCount(), 0u);
    EXPECT_EQ(rig.host.refreshes, 0);
    EXPECT_EQ(rig.cycle->TimerPeriod(), 10000u);  // the cycle goes on all the same
}

// A delivery whose handling outlasts the time-out is waited for: nothing is freed under the
// user-interface thread's feet.
TEST_F(ScanCycleTest, DeliveryHandledPastTheTimeOutIsWaitedFor) {
    Play(Interfaces(1) + "ap 1 ssid=Slow bssid=00:00:00:00:00:08\n");
    ScanBackendConfig config = Config();
    config.sendTimeout = 100;
    CycleRig rig(config);
    DWORD outstandingInHandler = 0;
    rig.host.onRefresh = [&] {
        Sleep(500);
        outstandingInHandler = Control::Outstanding();
    };
    rig.Start();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(outstandingInHandler, 3u);  // interface, available and BSS lists still held
    EXPECT_EQ(Control::Outstanding(), 0u);
    EXPECT_EQ(rig.cycle->ScanResultCount(), 1u);
    ASSERT_NE(rig.Row(u"Slow"), nullptr);
}

// A handler left by a fault (the frame unwound without its destructors) gives the delivery up:
// the worker then frees its lists and goes on although the handler never returned normally.
TEST_F(ScanCycleTest, AbandonedDeliveryLetsTheWorkerGo) {
    Play(Interfaces(1) + "ap 1 ssid=Faulty\n");
    ScanBackendConfig config = Config();
    config.sendTimeout = 100;
    CycleRig rig(config);
    DWORD outstandingAfterAbandon = 99;
    rig.host.onRefresh = [&] {
        rig.cycle->AbandonDelivery();
        test::WaitUntil([] { return Control::Outstanding() == 0; }, 20000, test::Messages::kLeave);
        outstandingAfterAbandon = Control::Outstanding();
    };
    rig.Start();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(outstandingAfterAbandon, 0u);
    EXPECT_EQ(rig.cycle->TimerPeriod(), 10000u);
}

// Reads the log until the worker has freed the interface list (it is not waited for).
bool WaitForWorkerEnd() {
    return test::WaitUntil(
        [] { return Control::Log().find("WlanFreeMemory interfaces") != std::string::npos; }, 20000,
        test::Messages::kLeave);
}

TEST_F(ScanCycleTest, ExitDuringACycleClosesTheClientAfterTheCurrentCall) {
    Play(Interfaces(2) + "ap 1 ssid=A\nap 2 ssid=B\n" +
         "fault WlanGetAvailableNetworkList iface=1 block=400\n");
    auto rig = std::make_unique<CycleRig>(Config());
    rig->Start();
    // The worker is inside its first available-list call when the main window goes away.
    test::WaitUntil([] { return CountCalls("WlanGetNetworkBssList") != 0; }, 20000,
                    test::Messages::kLeave);
    rig.reset();
    ASSERT_TRUE(WaitForWorkerEnd());
    const std::vector<std::string> log = Control::LogLines();
    EXPECT_EQ(Control::Log().find("(closed)"), std::string::npos) << Control::Log();
    EXPECT_EQ(CountCalls("WlanCloseHandle h1 reserved=null -> 0"), 1u);
    // The close came after the call that held the handle, and nothing used it afterwards.
    const auto close = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("WlanCloseHandle", 0) == 0;
    });
    ASSERT_NE(close, log.end());
    EXPECT_EQ((close - 1)->rfind("WlanGetAvailableNetworkList h1", 0), 0u);
    for (auto line = close + 1; line != log.end(); ++line) {
        EXPECT_EQ(line->rfind("WlanFreeMemory", 0), 0u) << *line;
    }
    EXPECT_EQ(Control::Outstanding(), 0u);
}

TEST_F(ScanCycleTest, ServiceRestartDuringACycleLeavesTheOldCycleOut) {
    Play(Interfaces(2) + "ap 1 ssid=A\nap 2 ssid=B\n" +
         "fault WlanGetAvailableNetworkList iface=1 cycles=1 block=400\n");
    CycleRig rig(Config());
    rig.Start();
    test::WaitUntil([] { return CountCalls("WlanGetNetworkBssList") != 0; }, 20000,
                    test::Messages::kLeave);
    rig.cycle->CloseClient();  // the restart: close, then open again
    rig.cycle->OpenClient();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(Control::Log().find("(closed)"), std::string::npos) << Control::Log();
    EXPECT_EQ(CountCalls("WlanGetAvailableNetworkList h1"), 1u);
    EXPECT_EQ(CountCalls("WlanScan h1"), 0u);  // the rest of the old cycle is left out
    EXPECT_EQ(CountCalls("WlanGetNetworkBssList h2"), 0u);
    EXPECT_EQ(rig.resultMessages, 2);  // both interfaces still delivered
    ASSERT_TRUE(rig.NextCycle());
    EXPECT_EQ(CountCalls("WlanGetAvailableNetworkList h2"), 2u);
    EXPECT_NE(rig.Row(u"B"), nullptr);
    EXPECT_EQ(Control::Outstanding(), 0u);
}

}  // namespace
}  // namespace zembrin
