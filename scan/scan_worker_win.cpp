#include "scan/scan_worker_win.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "support/hex.h"
#include "support/system_win.h"
#include "support/text_win.h"

namespace zembrin {

namespace {

bool RunningSystemIsVistaOrLater() {
    return IsVistaOrLater();
}

}  // namespace

ScanShared::ScanShared(const ScanBackendConfig& config)
    : wlan_(config.loader),
      wzc_(config.loader),
      client_(wlan_, config.isVistaOrLater ? config.isVistaOrLater : RunningSystemIsVistaOrLater),
      isVistaOrLater_(config.isVistaOrLater ? config.isVistaOrLater : RunningSystemIsVistaOrLater),
      sendTimeout_(config.sendTimeout),
      readDone_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

ScanShared::~ScanShared() {
    if (readDone_ != nullptr) {
        CloseHandle(readDone_);
    }
}

bool ScanShared::IsVistaOrLater() const {
    return isVistaOrLater_();
}

void ScanShared::SetWindow(HWND window) {
    LockGuard guard(lock_);
    if (!shutDown_) {
        window_ = window;
    }
}

HWND ScanShared::Window() {
    LockGuard guard(lock_);
    return window_;
}

void ScanShared::Shutdown() {
    {
        LockGuard guard(lock_);
        shutDown_ = true;
        window_ = nullptr;
    }
    client_.Close();
}

void ScanShared::Deliver(const ScanSnapshot& snapshot) {
    HWND window = nullptr;
    LPARAM serial = 0;
    {
        LockGuard guard(lock_);
        if (window_ == nullptr || readDone_ == nullptr) {
            return;
        }
        window = window_;
        serial = ++lastSerial_;
        pending_ = &snapshot;
        pendingSerial_ = serial;
        state_ = DeliveryState::Pending;
    }
    DWORD_PTR reply = 0;
    SendMessageTimeoutW(window, UM_SCAN_RESULT, reinterpret_cast<WPARAM>(&snapshot), serial,
                        SMTO_BLOCK, sendTimeout_, &reply);
    // The send has returned, handled or timed out. A delivery not yet begun is withdrawn; one
    // the user-interface thread is reading is waited for, since the lists are freed after this.
    LockGuard guard(lock_);
    while (state_ == DeliveryState::Reading) {
        lock_.Unlock();
        WaitForSingleObject(readDone_, INFINITE);
        lock_.Lock();
    }
    pending_ = nullptr;
    pendingSerial_ = 0;
    state_ = DeliveryState::Idle;
}

void ScanShared::DeliverEmpty() {
    const HWND window = Window();
    if (window == nullptr) {
        return;
    }
    DWORD_PTR reply = 0;
    SendMessageTimeoutW(window, UM_SCAN_EMPTY, 0, 0, SMTO_BLOCK, sendTimeout_, &reply);
}

const ScanSnapshot* ScanShared::BeginRead(WPARAM wParam, LPARAM lParam) {
    LockGuard guard(lock_);
    if (shutDown_ || state_ != DeliveryState::Pending || pending_ == nullptr ||
        reinterpret_cast<WPARAM>(pending_) != wParam || pendingSerial_ != lParam) {
        return nullptr;
    }
    state_ = DeliveryState::Reading;
    return pending_;
}

void ScanShared::EndRead() {
    LockGuard guard(lock_);
    if (state_ == DeliveryState::Reading) {
        state_ = DeliveryState::Done;
        SetEvent(readDone_);
    }
}

void ScanShared::PublishStatus(const InterfaceStatus& status) {
    LockGuard guard(lock_);
    auto known = std::find_if(statuses_.begin(), statuses_.end(), [&](const InterfaceStatus& s) {
        return IsEqualGUID(s.guid, status.guid);
    });
    if (known != statuses_.end()) {
        *known = status;
    } else {
        statuses_.push_back(status);
    }
}

void ScanShared::KeepStatusesOf(const std::vector<GUID>& interfaces) {
    LockGuard guard(lock_);
    std::erase_if(statuses_, [&](const InterfaceStatus& s) {
        return std::none_of(interfaces.begin(), interfaces.end(),
                            [&](const GUID& guid) { return IsEqualGUID(guid, s.guid); });
    });
}

std::vector<InterfaceStatus> ScanShared::Statuses() {
    LockGuard guard(lock_);
    return statuses_;
}

namespace {

// The interface's GUID as the WZC service names it.
std::u16string GuidText(const GUID& guid) {
    Guid value;
    value.data1 = guid.Data1;
    value.data2 = guid.Data2;
    value.data3 = guid.Data3;
    std::copy(std::begin(guid.Data4), std::end(guid.Data4), value.data4.begin());
    return FormatGuidText(value);
}

// Queries one interface through WZC with the worker's record and flags; the located block, or
// none when the query fails or no candidate qualifies.
std::optional<WzcBssidBlock> QueryWzcBlock(WzcApiTable& wzc,
                                           WzcInterfaceRecord& record,
                                           DWORD& flags,
                                           const wchar_t* guidText) {
    record.Prepare(guidText);
    if (wzc.QueryInterface(&record, &flags) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return FindBssidList(record);
}

void FreeWzcBlock(const std::optional<WzcBssidBlock>& block) {
    if (block && block->data != nullptr) {
        LocalFree(reinterpret_cast<HLOCAL>(const_cast<std::uint8_t*>(block->data)));
    }
}

// The route for systems without a WLAN client: every WZC interface in turn.
bool RunWzcCycle(ScanShared& shared) {
    WzcApiTable& wzc = shared.Wzc();
    WzcKeyTable keys;
    wzc.EnumInterfaces(&keys);
    bool delivered = false;
    if (keys.count > 0 && keys.keys != nullptr) {
        delivered = true;
        WzcInterfaceRecord record;
        DWORD flags = 0;
        for (DWORD i = 0; i < keys.count; ++i) {
            const std::optional<WzcBssidBlock> block =
                QueryWzcBlock(wzc, record, flags, keys.keys[i]);
            ScanSnapshot snapshot;
            if (block) {
                snapshot.WzcList = block->data;
                snapshot.WzcListLength = block->length;
            }
            shared.Deliver(snapshot);
            FreeWzcBlock(block);
        }
    }
    if (keys.keys != nullptr) {
        LocalFree(reinterpret_cast<HLOCAL>(keys.keys));
    }
    return delivered;
}

// The route through the WLAN client: each interface's BSS list (newer systems), its available
// networks and, on older systems, its WZC block; then a scan request for the next cycle. Every
// call borrows the client for the generation the cycle began with, so a close or a re-open on
// the user-interface thread ends the cycle's use of the client.
bool RunWlanCycle(ScanShared& shared, unsigned generation) {
    WlanApiTable& wlan = shared.Wlan();
    WlanClient& client = shared.Client();
    WLAN_INTERFACE_INFO_LIST* interfaces = nullptr;
    if (auto borrow = client.Use(generation)) {
        wlan.EnumInterfaces(borrow.Handle(), &interfaces);
    }
    if (interfaces == nullptr) {
        return false;
    }
    const bool vista = shared.IsVistaOrLater();
    const bool delivered = interfaces->dwNumberOfItems > 0;
    std::vector<GUID> seen;
    WzcInterfaceRecord record;
    DWORD flags = 0;
    for (DWORD i = 0; i < interfaces->dwNumberOfItems; ++i) {
        InterfaceStatus status;
        status.guid = interfaces->InterfaceInfo[i].InterfaceGuid;
        seen.push_back(status.guid);

        WLAN_BSS_LIST* bssList = nullptr;
        WLAN_AVAILABLE_NETWORK_LIST* availableList = nullptr;
        std::optional<WzcBssidBlock> block;
        if (vista) {
            if (auto borrow = client.Use(generation)) {
                status.bssListResult =
                    wlan.GetNetworkBssList(borrow.Handle(), status.guid, &bssList);
            }
        }
        if (auto borrow = client.Use(generation)) {
            status.availableListResult =
                wlan.GetAvailableNetworkList(borrow.Handle(), status.guid, &availableList);
        }
        if (status.availableListResult == ERROR_SUCCESS && !vista) {
            const std::u16string guidText = GuidText(status.guid);
            block = QueryWzcBlock(shared.Wzc(), record, flags, WidePtr(guidText));
        }

        ScanSnapshot snapshot;
        snapshot.AvailableList = availableList;
        snapshot.BssList = bssList;
        if (block) {
            snapshot.WzcList = block->data;
            snapshot.WzcListLength = block->length;
        }
        // The answers of the list calls are known now: the window shows them with this delivery.
        shared.PublishStatus(status);
        shared.Deliver(snapshot);

        if (auto borrow = client.Use(generation)) {
            status.scanResult = wlan.Scan(borrow.Handle(), status.guid);
        }
        wlan.FreeMemory(availableList);
        wlan.FreeMemory(bssList);
        FreeWzcBlock(block);
        shared.PublishStatus(status);
    }
    wlan.FreeMemory(interfaces);
    shared.KeepStatusesOf(seen);
    return delivered;
}

DWORD WINAPI ScanThread(void* parameter) {
    const std::unique_ptr<std::shared_ptr<ScanShared>> owner(
        static_cast<std::shared_ptr<ScanShared>*>(parameter));
    ScanShared& shared = **owner;
    try {
        RunScanCycle(shared);
    } catch (...) {
        // A cycle that ran out of memory ends like any other; the timer starts the next.
    }
    shared.running = false;
    return 0;
}

}  // namespace

void RunScanCycle(ScanShared& shared) {
    WlanClient& client = shared.Client();
    bool open = false;
    const unsigned generation = client.Generation(&open);
    bool delivered = false;
    if (open) {
        delivered = RunWlanCycle(shared, generation);
    } else {
        delivered = RunWzcCycle(shared);
    }
    if (!delivered) {
        shared.DeliverEmpty();
    }
}

bool StartScanThread(const std::shared_ptr<ScanShared>& shared) {
    if (shared->running.exchange(true)) {
        return false;
    }
    auto parameter = std::make_unique<std::shared_ptr<ScanShared>>(shared);
    const HANDLE thread = CreateThread(nullptr, 0, ScanThread, parameter.get(), 0, nullptr);
    if (thread == nullptr) {
        shared->running = false;
        return false;
    }
    parameter.release();
    CloseHandle(thread);
    return true;
}

}  // namespace zembrin
