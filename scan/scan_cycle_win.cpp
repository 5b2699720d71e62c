#include "scan/scan_cycle_win.h"

#include <algorithm>
#include <optional>

#include "scan/network_table_win.h"
#include "scan/scan_timing.h"

namespace zembrin {

namespace {

// Ends the user-interface thread's reading of a delivery however the handler is left.
class DeliveryRead {
  public:
    DeliveryRead(ScanShared& shared, WPARAM wParam, LPARAM lParam)
        : shared_(shared), snapshot_(shared.BeginRead(wParam, lParam)) {}
    ~DeliveryRead() {
        if (snapshot_ != nullptr) {
            shared_.EndRead();
        }
    }
    DeliveryRead(const DeliveryRead&) = delete;
    DeliveryRead& operator=(const DeliveryRead&) = delete;
    const ScanSnapshot* Snapshot() const { return snapshot_; }

  private:
    ScanShared& shared_;
    const ScanSnapshot* snapshot_;
};

}  // namespace

ScanCycle::ScanCycle(NetworkTable& table,
                     ScanHost& host,
                     ScanOptions options,
                     const ScanBackendConfig& config)
    : table_(table),
      host_(host),
      options_(options),
      shared_(std::make_shared<ScanShared>(config)) {}

ScanCycle::~ScanCycle() {
    StopTimer();
    shared_->Shutdown();
}

void ScanCycle::AttachWindow(HWND window) {
    window_ = window;
    shared_->SetWindow(window);
}

void ScanCycle::OpenClient() {
    shared_->Client().Open();
}

void ScanCycle::CloseClient() {
    shared_->Client().Close();
}

bool ScanCycle::HasClient() {
    return shared_->Client().IsOpen();
}

bool ScanCycle::StartScan() {
    return StartScanThread(shared_);
}

bool ScanCycle::IsScanRunning() const {
    return shared_->running;
}

void ScanCycle::OnTimer() {
    // Before a window is attached a cycle's deliveries would reach nobody; the start of scanning
    // (AttachWindow, then OnTimer) comes soon enough.
    if (shared_->running || window_ == nullptr) {
        return;
    }
    StopTimer();
    if (!StartScan() && !shared_->running) {
        // No thread could be made: try again later rather than never.
        ArmTimer(TimerAfterEmptyCycle(options_.autoRefreshRate));
    }
}

void ScanCycle::OnScanResult(WPARAM wParam, LPARAM lParam) {
    {
        DeliveryRead read(*shared_, wParam, lParam);
        if (const ScanSnapshot* snapshot = read.Snapshot()) {
            ++resultCount_;
            MergeScanSnapshot(table_, *snapshot);
            const auto added = static_cast<std::uint32_t>(table_.NewEntryCount());
            host_.RefreshViews();
            if (options_.sortOnEveryUpdate != 0) {
                host_.SortAgain();
            }
            if (ShouldBeepAfterMerge(options_.beepOnNewNetwork, added, resultCount_)) {
                host_.Beep();
            }
        }
    }
    RearmAfterDelivery();
}

void ScanCycle::AbandonDelivery() {
    shared_->EndRead();
    RearmAfterDelivery();
}

void ScanCycle::OnScanEmpty() {
    ArmTimer(TimerAfterEmptyCycle(options_.autoRefreshRate));
}

void ScanCycle::RearmAfterDelivery() {
    options_.autoRefreshRate =
        RefreshRateAfterDelivery(options_.updateRate, options_.autoRefreshRate);
    if (const std::optional<std::uint32_t> period =
            TimerAfterDelivery(options_.autoRefresh, options_.autoRefreshRate)) {
        ArmTimer(*period);
    }
}

std::vector<InterfaceStatus> ScanCycle::InterfaceStatuses() const {
    return shared_->Statuses();
}

bool ScanCycle::LocationAccessDenied() const {
    const std::vector<InterfaceStatus> statuses = shared_->Statuses();
    return std::any_of(statuses.begin(), statuses.end(),
                       [](const InterfaceStatus& s) { return s.AccessDenied(); });
}

void ScanCycle::ArmTimer(std::uint32_t period) {
    if (window_ != nullptr && SetTimer(window_, SCAN_TIMER_ID, period, nullptr) != 0) {
        timerPeriod_ = period;
    }
}

void ScanCycle::StopTimer() {
    if (window_ != nullptr) {
        KillTimer(window_, SCAN_TIMER_ID);
    }
    timerPeriod_ = 0;
}

}  // namespace zembrin
