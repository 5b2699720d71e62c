// The worker side of a scan cycle: what the worker and the user-interface thread share, and the
// cycle itself. The worker fetches each interface's lists, delivers them to the main window with
// a blocking message, frees them, and ends; it never touches the table or a window's state.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "scan/scan_snapshot_win.h"
#include "scan/wlan_api_win.h"
#include "scan/wzc_api_win.h"

namespace zembrin {

// The main window's private messages of the scan cycle.
constexpr UINT UM_SCAN_RESULT = WM_USER + 20;  // wParam: the ScanSnapshot; lParam: its serial
constexpr UINT UM_SCAN_EMPTY = WM_USER + 56;   // the cycle found no interface
// The main window's timer that starts each cycle after the first.
constexpr UINT_PTR SCAN_TIMER_ID = 10;
// How long the worker waits for a delivery to be handled, in milliseconds.
constexpr UINT kScanSendTimeout = 10000;

// The answer recorded for a call that was not made.
constexpr DWORD kScanCallNotMade = static_cast<DWORD>(-2);

// Where the cycle's services come from. The program uses the defaults; tests choose another
// loader or version test.
struct ScanBackendConfig {
    LibraryLoader loader = LoadSystemLibrary;
    // The version test that picks the WLAN-only route (true) or the WLAN-and-WZC route.
    bool (*isVistaOrLater)() = nullptr;  // null: the running system's
    UINT sendTimeout = kScanSendTimeout;
};

// What the WLAN calls of the latest cycle answered for one interface. Newer systems answer
// ERROR_ACCESS_DENIED while the program is not allowed to use the location.
struct InterfaceStatus {
    GUID guid{};
    DWORD bssListResult = kScanCallNotMade;
    DWORD availableListResult = kScanCallNotMade;
    DWORD scanResult = kScanCallNotMade;

    bool AccessDenied() const {
        return bssListResult == ERROR_ACCESS_DENIED || availableListResult == ERROR_ACCESS_DENIED ||
               scanResult == ERROR_ACCESS_DENIED;
    }
};

// What the user-interface side and the workers share; each holds it by shared_ptr, so a worker
// still running when the main window is gone finds everything it uses alive.
class ScanShared {
  public:
    explicit ScanShared(const ScanBackendConfig& config);
    ~ScanShared();
    ScanShared(const ScanShared&) = delete;
    ScanShared& operator=(const ScanShared&) = delete;

    WlanApiTable& Wlan() { return wlan_; }
    WzcApiTable& Wzc() { return wzc_; }
    WlanClient& Client() { return client_; }
    bool IsVistaOrLater() const;

    // Set while a worker runs; StartScanThread sets it before the thread exists.
    std::atomic<bool> running{false};

    // The window that receives the deliveries; none after Shutdown.
    void SetWindow(HWND window);
    HWND Window();
    // The user-interface side is going away: no further delivery is sent or read, and the
    // client is closed (when the worker's current call returns, if it is inside one).
    void Shutdown();

    // Worker: sends UM_SCAN_RESULT for the snapshot and returns when the user-interface thread
    // has finished with it or will never read it (the send timed out before it began).
    void Deliver(const ScanSnapshot& snapshot);
    // Worker: sends UM_SCAN_EMPTY.
    void DeliverEmpty();

    // User-interface thread: the snapshot of a UM_SCAN_RESULT, when it is the delivery the
    // worker is waiting on; null for a delivery that was withdrawn after its send timed out. A
    // non-null answer must be followed by EndRead.
    const ScanSnapshot* BeginRead(WPARAM wParam, LPARAM lParam);
    void EndRead();

    // The per-interface answers of the latest cycle.
    void PublishStatus(const InterfaceStatus& status);
    void KeepStatusesOf(const std::vector<GUID>& interfaces);
    std::vector<InterfaceStatus> Statuses();

  private:
    enum class DeliveryState { Idle, Pending, Reading, Done };

    WlanApiTable wlan_;
    WzcApiTable wzc_;
    WlanClient client_;
    bool (*isVistaOrLater_)();
    const UINT sendTimeout_;

    CriticalLock lock_;
    HWND window_ = nullptr;
    bool shutDown_ = false;
    const ScanSnapshot* pending_ = nullptr;
    LPARAM pendingSerial_ = 0;
    LPARAM lastSerial_ = 0;
    DeliveryState state_ = DeliveryState::Idle;
    HANDLE readDone_ = nullptr;
    std::vector<InterfaceStatus> statuses_;
};

// One scan cycle on the calling thread: every interface's lists delivered one by one, or
// UM_SCAN_EMPTY when there is no interface.
void RunScanCycle(ScanShared& shared);

// StartScan: unless a worker runs, marks one as running and starts a thread for one cycle,
// which clears the mark as its last action. Nobody waits for the thread. True when started.
bool StartScanThread(const std::shared_ptr<ScanShared>& shared);

}  // namespace zembrin
