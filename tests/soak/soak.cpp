// Runs the real scan cycle for many cycles against the simulated radio: a hidden window receives
// the worker's messages, merges into a network table and brings a real list view up to date,
// sorting after each result. The radio plays a churning scenario (access points and a second
// adapter come and go, signals move) with periodic faults: blocked, refused and failing calls,
// missing lists, an invalid handle, and a client closed and opened again as a service restart
// does. The scan timer is shortened to nothing: each cycle starts as soon as the previous one is
// handled. The window stays hidden, so that painting does not set the pace.
//
// After the warm-up (100 cycles, or half of a shorter run) and at the end it samples the
// process's private bytes, handles, GDI and USER objects. It fails when a cycle is lost (the
// cycle does not end, or scanning is left without its timer), when a list is not freed, or when
// a resource grows beyond a small fixed allowance.
//
// Usage: soak [cycles]   (default 10000)
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "report/list_view_win.h"
#include "report/report_columns.h"
#include "scan/network_table.h"
#include "scan/scan_cycle_win.h"
#include "support/language_win.h"
#include "support/system_services_win.h"
#include "tests/simradio/sim_radio_control.h"

namespace zembrin {
namespace {

// Growth allowed between the two samples.
constexpr long long kPrivateAllowanceKb = 1024;
constexpr long long kHandleAllowance = 8;
constexpr long long kGdiAllowance = 4;
constexpr long long kUserAllowance = 4;
// A cycle that takes longer than this is taken as hung.
constexpr ULONGLONG kCycleDeadline = 30000;

// 40 cycles that repeat: two adapters (the second comes and goes), access points that come and
// go with moving signals, and faults in every round.
constexpr char kScenario[] = R"(loop 40
interface 1 {5C0A7E10-1D2B-4C3D-8E4F-A0B1C2D3E4F5} description="Soak adapter"
interface 2 {6D1B8F21-2E3C-4D4E-9F50-B1C2D3E4F506} description="Soak stick" cycles=5-12,20-21,30-38
ap 1 ssid=Steady bssid=00:1A:1E:00:00:01 channel=1 rssi=-40/-45/-50 auth=wpa2-psk cipher=ccmp
ap 1 ssid=Steady-5G bssid=00:1A:1E:00:00:02 channel=36 rssi=-55/-60 auth=wpa2-psk cipher=ccmp phy=ac
ap 1 ssid=Open bssid=00:0C:42:00:00:03 channel=6 rssi=-58/-70/-84/-70
ap 1 ssid="\xE4\xB8\xAD\xE6\x96\x87" bssid=8C:A6:DF:00:00:04 channel=11 rssi=-69/-71 auth=wpa2-psk cipher=ccmp
ap 1 ssid="\xCE\xD2\xB5\xC4" bssid=8C:A6:DF:00:00:05 channel=13 rssi=-72 auth=wpa2-psk cipher=ccmp
ap 1 ssid=Channel14 bssid=00:1A:1E:00:00:06 channel=14 rssi=-80/-82
ap 1 ssidhex="" bssid=00:24:A5:00:00:07 channel=4 rssi=-79/-81 auth=wpa2-psk cipher=ccmp lists=bss
ap 1 ssid=Hotspot bssid=DA:A1:19:00:00:08 channel=6 rssi=-55/-60/-66 auth=wpa2-psk cipher=ccmp cycles=2-4,8-9,25-33
ap 1 ssid=Fading bssid=00:1A:1E:00:00:09 channel=11 rssi=-70/-76/-82/-88/-92 cycles=1-5,21-26
ap 1 ssid=Late bssid=24:0A:C4:00:00:0A channel=1 rssi=-88/-86 cycles=15-
ap 1 ssid=Half bssid=00:14:BF:00:00:0B khz=4942500 rssi=-60 auth=shared cipher=wep cycles=10-30
ap 1 ssid=Profiled profile=Profiled lists=available auth=wpa2 cipher=ccmp
ap 2 ssid=Steady bssid=00:1A:1E:00:00:01 channel=1 rssi=-62
ap 2 ssid=Stick-Only bssid=00:1A:1E:00:00:0C channel=149 rssi=-50/-70 auth=wpa3-sae cipher=ccmp phy=ax
ap 2 ssid=Stick-Late bssid=00:1A:1E:00:00:0D channel=3 rssi=-77 cycles=31-
fault WlanGetNetworkBssList iface=1 cycles=3,17 block=40
fault WlanGetAvailableNetworkList iface=1 cycles=7 block=25
fault WlanGetAvailableNetworkList iface=1 cycles=11,29 nolist
fault WlanGetNetworkBssList iface=2 cycles=9,36 nolist
fault WlanGetNetworkBssList iface=1 cycles=13 code=access_denied
fault WlanGetAvailableNetworkList iface=2 cycles=10 code=access_denied
fault WlanScan iface=1 cycles=19 code=service_not_active
fault WlanEnumInterfaces cycles=23 code=invalid_handle
fault WlanEnumInterfaces cycles=27 nolist
fault WlanGetNetworkBssList iface=1 cycles=34 code=not_enough_memory
)";

// Services restarts: the client is closed and opened again this often (in cycles).
constexpr int kRestartEvery = 97;

struct Resources {
    long long privateKb = 0;
    long long handles = 0;
    long long gdi = 0;
    long long user = 0;
};

// Private bytes: committed memory of this process alone, from the system's counters or, where
// they are missing (Wine), by walking the address space.
long long PrivateKb() {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory)) &&
        memory.PrivateUsage != 0) {
        return static_cast<long long>(memory.PrivateUsage / 1024);
    }
    unsigned long long total = 0;
    const char* at = nullptr;
    MEMORY_BASIC_INFORMATION region;
    while (VirtualQuery(at, &region, sizeof(region)) == sizeof(region)) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            total += region.RegionSize;
        }
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) {
            break;
        }
        at = next;
    }
    return static_cast<long long>(total / 1024);
}

// Kernel handles, from the system's count or by probing every handle value of the range the
// handle table uses.
long long HandleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) {
        return count;
    }
    long long found = 0;
    for (std::uintptr_t value = 4; value < 0x40000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++found;
        }
    }
    return found;
}

// GDI objects, from the system's count or by probing the handle table's indexes (a handle
// without its upper word names the object at that index).
long long GdiCount() {
    if (const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); count != 0) {
        return count;
    }
    long long found = 0;
    for (std::uintptr_t value = 1; value < 0x10000; ++value) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(value)) != 0) {
            ++found;
        }
    }
    return found;
}

// USER objects, from the system's count or by probing the handle table's indexes for this
// process's windows and menus.
long long UserCount() {
    if (const DWORD count = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); count != 0) {
        return count;
    }
    const DWORD self = GetCurrentProcessId();
    long long found = 0;
    for (std::uintptr_t value = 2; value < 0x10000; value += 2) {
        const HWND window = reinterpret_cast<HWND>(value);
        DWORD owner = 0;
        if (IsWindow(window) && GetWindowThreadProcessId(window, &owner) != 0 && owner == self) {
            ++found;
        } else if (IsMenu(reinterpret_cast<HMENU>(value))) {
            ++found;
        }
    }
    return found;
}

Resources Sample() {
    return Resources{PrivateKb(), HandleCount(), GdiCount(), UserCount()};
}

class SoakHost final : public ScanHost {
  public:
    explicit SoakHost(ReportListView& view) : view_(view) {}
    void RefreshViews() override { view_.SyncListView(); }
    void SortAgain() override { view_.Sort(kSortBySavedKey, true); }
    void Beep() override { ++beeps; }
    long long beeps = 0;

  private:
    ReportListView& view_;
};

ScanCycle* g_cycle = nullptr;

LRESULT CALLBACK SoakProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_cycle != nullptr) {
        switch (message) {
            case UM_SCAN_RESULT:
                g_cycle->OnScanResult(wParam, lParam);
                return 0;
            case UM_SCAN_EMPTY:
                g_cycle->OnScanEmpty();
                return 0;
            case WM_TIMER:
                if (wParam == SCAN_TIMER_ID) {
                    g_cycle->OnTimer();
                    return 0;
                }
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Handles messages until the running cycle has ended and scanning waits on its timer again.
// False when that does not happen in time.
bool FinishCycle(ScanCycle& cycle) {
    const ULONGLONG deadline = GetTickCount64() + kCycleDeadline;
    while (GetTickCount64() < deadline) {
        Pump();
        if (!cycle.IsScanRunning()) {
            Pump();
            return cycle.TimerPeriod() != 0;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return false;
}

std::string ScenarioPath() {
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    std::string path = length > 0 && length < MAX_PATH ? std::string(folder, length) : ".\\";
    return path + "zembrin-soak.scenario";
}

int Run(long cycles) {
    if (!simradio::Control::Available()) {
        std::printf("soak: the simulated radio is not installed in the system folder\n");
        return 2;
    }
    // The soak does not read the radio's call log; keeping it short keeps the radio's own memory
    // out of the figures.
    SetEnvironmentVariableW(L"SIMRADIO_LOG_LINES", L"64");
    const std::string scenarioPath = ScenarioPath();
    if (!simradio::Control::Play(std::wstring(scenarioPath.begin(), scenarioPath.end()),
                                 kScenario)) {
        std::printf("soak: the scenario was refused: %s\n", simradio::Control::Log().c_str());
        return 2;
    }

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = SoakProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZembrinSoak";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, L"ZembrinSoak", L"Soak", WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                        600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HWND listView = CreateWindowExW(
        0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 780,
        560, window, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr || listView == nullptr) {
        std::printf("soak: no window (is there a display?)\n");
        return 2;
    }

    const SystemServices services;
    const Platform platform = services.Get();
    NetworkTable table(platform);
    ReportListView view(table);
    if (!view.Attach(listView, MakeColumnTable(kNetworkColumns)) || !view.InsertColumns() ||
        !view.CreateImageLists(GetModuleHandleW(nullptr))) {
        std::printf("soak: the list view could not be set up\n");
        return 2;
    }
    view.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, true);

    SoakHost host(view);
    std::int32_t updateRate = 1;
    std::int32_t autoRefresh = 1;
    std::int32_t autoRefreshRate = 10;
    std::int32_t sortOnEveryUpdate = 1;
    std::int32_t beepOnNewNetwork = 1;
    int status = 0;
    Resources start;
    Resources end;
    long long startRows = 0;
    double seconds = 0;
    long done = 0;
    {
        ScanCycle cycle(table, host,
                        ScanOptions{updateRate, autoRefresh, autoRefreshRate, sortOnEveryUpdate,
                                    beepOnNewNetwork});
        g_cycle = &cycle;
        cycle.AttachWindow(window);
        cycle.OpenClient();
        const long warmUp = cycles >= 200 ? 100 : cycles / 2;
        ULONGLONG startTick = GetTickCount64();
        for (long i = 1; i <= cycles; ++i) {
            if (i % kRestartEvery == 0) {
                cycle.CloseClient();
                cycle.OpenClient();
            }
            // The shortened timer: the cycle's own timer handler starts the next cycle at once.
            SendMessageW(window, WM_TIMER, SCAN_TIMER_ID, 0);
            if (!cycle.IsScanRunning() && cycle.TimerPeriod() == 0) {
                std::printf("soak: cycle %ld did not start and left no timer\n", i);
                status = 1;
                break;
            }
            if (!FinishCycle(cycle)) {
                std::printf("soak: cycle %ld was lost (no end, or no timer after it)\n", i);
                status = 1;
                break;
            }
            done = i;
            if (i == warmUp) {
                start = Sample();
                startRows = static_cast<long long>(table.RowCount());
                startTick = GetTickCount64();
                std::printf(
                    "soak: start after %ld cycles: private %lld KB, handles %lld, gdi %lld,"
                    " user %lld, rows %lld\n",
                    i, start.privateKb, start.handles, start.gdi, start.user, startRows);
            }
        }
        seconds = static_cast<double>(GetTickCount64() - startTick) / 1000.0;
        if (simradio::Control::Outstanding() != 0) {
            std::printf("soak: %lu lists were not freed\n",
                        static_cast<unsigned long>(simradio::Control::Outstanding()));
            status = 1;
        }
        end = Sample();
        const long measured = done - (cycles >= 200 ? 100 : cycles / 2);
        std::printf(
            "soak: end after %ld cycles: private %lld KB, handles %lld, gdi %lld, user %lld,"
            " rows %lld (list items %d), %.1f cycles per second, %lld new-network beeps\n",
            done, end.privateKb, end.handles, end.gdi, end.user,
            static_cast<long long>(table.RowCount()), view.ItemCount(),
            seconds > 0 ? static_cast<double>(measured) / seconds : 0.0, host.beeps);
        cycle.CloseClient();
        g_cycle = nullptr;
    }
    if (status == 0 && view.ItemCount() != static_cast<int>(table.RowCount())) {
        std::printf("soak: the list shows %d items for %zu rows\n", view.ItemCount(),
                    table.RowCount());
        status = 1;
    }
    const struct {
        const char* name;
        long long growth;
        long long allowance;
    } checks[] = {
        {"private KB", end.privateKb - start.privateKb, kPrivateAllowanceKb},
        {"handles", end.handles - start.handles, kHandleAllowance},
        {"gdi objects", end.gdi - start.gdi, kGdiAllowance},
        {"user objects", end.user - start.user, kUserAllowance},
    };
    for (const auto& check : checks) {
        if (check.growth > check.allowance) {
            std::printf("soak: %s grew by %lld (allowed %lld)\n", check.name, check.growth,
                        check.allowance);
            status = 1;
        }
    }
    DestroyWindow(window);
    std::printf(
        "soak: %ld cycles, private %lld->%lld KB, handles %lld->%lld, gdi %lld->%lld, "
        "user %lld->%lld\n",
        done, start.privateKb, end.privateKb, start.handles, end.handles, start.gdi, end.gdi,
        start.user, end.user);
    return status;
}

}  // namespace
}  // namespace zembrin

int main(int argc, char** argv) {
    long cycles = 10000;
    if (argc > 1) {
        cycles = std::strtol(argv[1], nullptr, 10);
    }
    if (cycles < 2) {
        std::printf("usage: soak [cycles]   (at least 2)\n");
        return 2;
    }
    std::fflush(stdout);
    const int status = zembrin::Run(cycles);
    std::fflush(stdout);
    return status;
}
