#include "scan/scan_worker_win.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <memory>
#include <string>
#include <utility>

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

// Releases memory of the WZC service.
struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

// A located WZC BSSID list block, released with LocalFree when its owner lets it go.
class WzcBlock {
  public:
    WzcBlock() = default;
    explicit WzcBlock(const WzcBssidBlock& block) : block_(block) {}
    WzcBlock(WzcBlock&& other) noexcept : block_(std::exchange(other.block_, {})) {}
    WzcBlock& operator=(WzcBlock&& other) noexcept {
        if (this != &other) {
            Release();
            block_ = std::exchange(other.block_, {});
        }
        return *this;
    }
    ~WzcBlock() { Release(); }
    const std::uint8_t* Data() const { return block_.data; }
    std::uint32_t Length() const { return block_.data ? block_.length : 0; }

  private:
    void Release() {
        if (block_.data != nullptr) {
            LocalFree(reinterpret_cast<HLOCAL>(const_cast<std::uint8_t*>(block_.data)));
            block_ = {};
        }
    }
    WzcBssidBlock block_;
};

// Queries one interface through WZC with the worker's record and flags; the located block, or
// none when the query fails or no candidate qualifies.
WzcBlock QueryWzcBlock(WzcApiTable& wzc,
                       WzcInterfaceRecord& record,
                       DWORD& flags,
                       const wchar_t* guidText) {
    record.Prepare(guidText);
    if (wzc.QueryInterface(&record, &flags) != ERROR_SUCCESS) {
        return WzcBlock();
    }
    const std::optional<WzcBssidBlock> located = FindBssidList(record);
    return located ? WzcBlock(*located) : WzcBlock();
}

// The route for systems without a WLAN client: every WZC interface in turn.
bool RunWzcCycle(ScanShared& shared) {
    WzcApiTable& wzc = shared.Wzc();
    WzcKeyTable keys;
    wzc.EnumInterfaces(&keys);
    // The key array is the caller's, released with LocalFree after the last interface.
    const std::unique_ptr<wchar_t*, LocalFreer> keyArray(keys.keys);
    if (keys.count == 0 || keys.keys == nullptr) {
        return false;
    }
    WzcInterfaceRecord record;
    DWORD flags = 0;
    for (DWORD i = 0; i < keys.count; ++i) {
        WzcBlock block = QueryWzcBlock(wzc, record, flags, keys.keys[i]);
        ScanSnapshot snapshot;
        snapshot.WzcList = block.Data();
        snapshot.WzcListLength = block.Length();
        shared.Deliver(snapshot);
    }
    return true;
}

// The route through the WLAN client: each interface's BSS list (newer systems), its available
// networks and, on older systems, its WZC block; then a scan request for the next cycle. Every
// call borrows the client for the generation the cycle began with, so a close or a re-open on
// the user-interface thread ends the cycle's use of the client.
bool RunWlanCycle(ScanShared& shared, unsigned generation) {
    WlanApiTable& wlan = shared.Wlan();
    WlanClient& client = shared.Client();
    // Each list is freed with WlanFreeMemory, at its step or, when something throws, on the way
    // out.
    const auto freeWlan = [&wlan](void* memory) { wlan.FreeMemory(memory); };
    using InterfaceList = std::unique_ptr<WLAN_INTERFACE_INFO_LIST, decltype(freeWlan)>;
    using AvailableList = std::unique_ptr<WLAN_AVAILABLE_NETWORK_LIST, decltype(freeWlan)>;
    using BssList = std::unique_ptr<WLAN_BSS_LIST, decltype(freeWlan)>;

    InterfaceList interfaces(nullptr, freeWlan);
    if (auto borrow = client.Use(generation)) {
        WLAN_INTERFACE_INFO_LIST* list = nullptr;
        wlan.EnumInterfaces(borrow.Handle(), &list);
        interfaces.reset(list);
    }
    if (!interfaces) {
        return false;
    }
    const bool vista = shared.IsVistaOrLater();
    const DWORD count = interfaces->dwNumberOfItems;
    std::vector<GUID> seen;
    seen.reserve(count);
    WzcInterfaceRecord record;
    DWORD flags = 0;
    for (DWORD i = 0; i < count; ++i) {
        InterfaceStatus status;
        status.guid = interfaces->InterfaceInfo[i].InterfaceGuid;
        seen.push_back(status.guid);

        BssList bssList(nullptr, freeWlan);
        AvailableList availableList(nullptr, freeWlan);
        WzcBlock block;
        if (vista) {
            if (auto borrow = client.Use(generation)) {
                WLAN_BSS_LIST* list = nullptr;
                status.bssListResult = wlan.GetNetworkBssList(borrow.Handle(), status.guid, &list);
                bssList.reset(list);
            }
        }
        if (auto borrow = client.Use(generation)) {
            WLAN_AVAILABLE_NETWORK_LIST* list = nullptr;
            status.availableListResult =
                wlan.GetAvailableNetworkList(borrow.Handle(), status.guid, &list);
            availableList.reset(list);
        }
        if (status.availableListResult == ERROR_SUCCESS && !vista) {
            const std::u16string guidText = GuidText(status.guid);
            block = QueryWzcBlock(shared.Wzc(), record, flags, WidePtr(guidText));
        }

        ScanSnapshot snapshot;
        snapshot.AvailableList = availableList.get();
        snapshot.BssList = bssList.get();
        snapshot.WzcList = block.Data();
        snapshot.WzcListLength = block.Length();
        // The answers of the list calls are known now: the window shows them with this delivery.
        shared.PublishStatus(status);
        shared.Deliver(snapshot);

        if (auto borrow = client.Use(generation)) {
            status.scanResult = wlan.Scan(borrow.Handle(), status.guid);
        }
        availableList.reset();
        bssList.reset();
        block = WzcBlock();
        shared.PublishStatus(status);
    }
    interfaces.reset();
    shared.KeepStatusesOf(seen);
    return count > 0;
}

DWORD WINAPI ScanThread(void* parameter) {
    const std::unique_ptr<std::shared_ptr<ScanShared>> owner(
        static_cast<std::shared_ptr<ScanShared>*>(parameter));
    ScanShared& shared = **owner;
    try {
        RunScanCycle(shared);
    } catch (...) {
        // A cycle that ran out of memory has freed what it held; the empty message arms the
        // timer so that the next cycle comes all the same.
        shared.DeliverEmpty();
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
