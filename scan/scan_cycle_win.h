// The user-interface side of the scan cycle, owned by the main window: starting workers, the
// refresh timer, and what happens when a worker delivers (hand the lists to the table, merge,
// refresh the views, sort, beep, re-arm the timer).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "scan/network_table.h"
#include "scan/scan_snapshot_win.h"
#include "scan/scan_worker_win.h"

namespace zembrin {

// What the main window does around a merge.
class ScanHost {
  public:
    virtual ~ScanHost() = default;
    // Brings the views up to date after a merge: the list, the status bar, the notification
    // tip and the command states (views that do not exist yet are skipped).
    virtual void RefreshViews() {}
    // Sorts the list again by its current sort column, keeping the direction.
    virtual void SortAgain() {}
    // The new-network beep.
    virtual void Beep() { MessageBeep(MB_ICONASTERISK); }
};

// The options the cycle reads, and AutoRefreshRate, which it also writes: the main window's
// settings record, referred to field by field.
struct ScanOptions {
    const std::int32_t& updateRate;
    const std::int32_t& autoRefresh;
    std::int32_t& autoRefreshRate;
    const std::int32_t& sortOnEveryUpdate;
    const std::int32_t& beepOnNewNetwork;
};

class ScanCycle {
  public:
    ScanCycle(NetworkTable& table,
              ScanHost& host,
              ScanOptions options,
              const ScanBackendConfig& config = {});
    // The main window's part ends here: the client is closed and a worker still running sends
    // nothing more; it keeps what it uses alive until it ends. Nobody waits for it.
    ~ScanCycle();
    ScanCycle(const ScanCycle&) = delete;
    ScanCycle& operator=(const ScanCycle&) = delete;

    // The window that receives UM_SCAN_RESULT and UM_SCAN_EMPTY and owns SCAN_TIMER_ID.
    void AttachWindow(HWND window);

    // The WLAN client: opened at window creation and after a wireless-service restart, closed
    // at exit and before that re-open. Closing never waits for a running worker.
    void OpenClient();
    void CloseClient();
    bool HasClient();

    // StartScan: starts a worker for one cycle unless one runs. True when started.
    bool StartScan();
    bool IsScanRunning() const;

    // WM_TIMER: unless a worker runs, stops the timer and starts a cycle (when no thread can be
    // made, the timer is armed again as after an empty cycle); otherwise the timer stays armed.
    // Does nothing before AttachWindow.
    void OnTimer();
    // UM_SCAN_RESULT: hand the delivered lists to the table and merge them, refresh the views,
    // sort, beep for new rows, re-arm the timer. A delivery the worker withdrew (its send timed
    // out before the handling began) is not read; the timer is re-armed all the same.
    void OnScanResult(WPARAM wParam, LPARAM lParam);
    // After a fault left OnScanResult without unwinding it: the delivery being read is ended,
    // so the worker frees its lists and goes on, and the timer is re-armed.
    void AbandonDelivery();
    // UM_SCAN_EMPTY: arm the timer with the stored AutoRefreshRate.
    void OnScanEmpty();

    // Snapshots merged since start.
    std::uint32_t ScanResultCount() const { return resultCount_; }
    // The period the scan timer was last armed with, in milliseconds; 0 while it is stopped.
    std::uint32_t TimerPeriod() const { return timerPeriod_; }
    // What the WLAN calls answered per interface in the latest cycle.
    std::vector<InterfaceStatus> InterfaceStatuses() const;
    // Whether some interface was refused for want of location access.
    bool LocationAccessDenied() const;

  private:
    void ArmTimer(std::uint32_t period);
    void StopTimer();
    // Steps after a merge, and for a delivery withdrawn after its send timed out: the rate
    // follows UpdateRate and the timer is re-armed, so the cycle goes on.
    void RearmAfterDelivery();

    NetworkTable& table_;
    ScanHost& host_;
    ScanOptions options_;
    std::shared_ptr<ScanShared> shared_;
    HWND window_ = nullptr;
    std::uint32_t resultCount_ = 0;
    std::uint32_t timerPeriod_ = 0;
};

}  // namespace zembrin
