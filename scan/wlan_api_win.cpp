#include "scan/wlan_api_win.h"

#include <algorithm>
#include <utility>

namespace zembrin {

namespace {

template <typename Fn>
Fn LookUp(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

WlanApiTable::WlanApiTable(LibraryLoader loader) : loader_(loader) {}

WlanApiTable::~WlanApiTable() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}

WlanApiTable::EntryPoints WlanApiTable::Load() {
    LockGuard guard(lock_);
    if (module_ == nullptr && loader_ != nullptr) {
        module_ = loader_(L"Wlanapi.dll");
        if (module_ != nullptr) {
            entries_.openHandle = LookUp<OpenHandleFn>(module_, "WlanOpenHandle");
            entries_.closeHandle = LookUp<CloseHandleFn>(module_, "WlanCloseHandle");
            entries_.getAvailableNetworkList =
                LookUp<GetAvailableNetworkListFn>(module_, "WlanGetAvailableNetworkList");
            entries_.scan = LookUp<ScanFn>(module_, "WlanScan");
            entries_.freeMemory = LookUp<FreeMemoryFn>(module_, "WlanFreeMemory");
            entries_.enumInterfaces = LookUp<EnumInterfacesFn>(module_, "WlanEnumInterfaces");
            entries_.getNetworkBssList =
                LookUp<GetNetworkBssListFn>(module_, "WlanGetNetworkBssList");
        }
    }
    return entries_;
}

bool WlanApiTable::EnsureLoaded() {
    Load();
    LockGuard guard(lock_);
    return module_ != nullptr;
}

DWORD WlanApiTable::OpenHandle(DWORD clientVersion, HANDLE* handle) {
    const EntryPoints entries = Load();
    if (entries.openHandle == nullptr) {
        return kWlanCallMissing;
    }
    DWORD negotiated = 0;
    return entries.openHandle(clientVersion, nullptr, &negotiated, handle);
}

DWORD WlanApiTable::CloseHandle(HANDLE handle) {
    const EntryPoints entries = Load();
    if (entries.closeHandle == nullptr) {
        return kWlanCallMissing;
    }
    return entries.closeHandle(handle, nullptr);
}

DWORD WlanApiTable::EnumInterfaces(HANDLE handle, WLAN_INTERFACE_INFO_LIST** list) {
    const EntryPoints entries = Load();
    if (entries.enumInterfaces == nullptr) {
        return ERROR_PROC_NOT_FOUND;
    }
    return entries.enumInterfaces(handle, nullptr, list);
}

DWORD WlanApiTable::GetNetworkBssList(HANDLE handle,
                                      const GUID& interfaceGuid,
                                      WLAN_BSS_LIST** list) {
    const EntryPoints entries = Load();
    if (entries.getNetworkBssList == nullptr) {
        return ERROR_PROC_NOT_FOUND;
    }
    return entries.getNetworkBssList(handle, &interfaceGuid, nullptr, dot11_BSS_type_any, FALSE,
                                     nullptr, list);
}

DWORD WlanApiTable::GetAvailableNetworkList(HANDLE handle,
                                            const GUID& interfaceGuid,
                                            WLAN_AVAILABLE_NETWORK_LIST** list) {
    const EntryPoints entries = Load();
    if (entries.getAvailableNetworkList == nullptr) {
        return ERROR_PROC_NOT_FOUND;
    }
    // Include all ad hoc profiles (1) and all manually added hidden profiles (2).
    constexpr DWORD kAllAdhocAndHiddenProfiles = 0x00000001 | 0x00000002;
    return entries.getAvailableNetworkList(handle, &interfaceGuid, kAllAdhocAndHiddenProfiles,
                                           nullptr, list);
}

DWORD WlanApiTable::Scan(HANDLE handle, const GUID& interfaceGuid) {
    const EntryPoints entries = Load();
    if (entries.scan == nullptr) {
        return ERROR_PROC_NOT_FOUND;
    }
    return entries.scan(handle, &interfaceGuid, nullptr, nullptr, nullptr);
}

void WlanApiTable::FreeMemory(void* memory) {
    if (memory == nullptr) {
        return;
    }
    const EntryPoints entries = Load();
    if (entries.freeMemory != nullptr) {
        entries.freeMemory(memory);
    }
}

WlanClient::WlanClient(WlanApiTable& api, bool (*isVistaOrLater)())
    : api_(api), isVistaOrLater_(isVistaOrLater) {}

WlanClient::~WlanClient() {
    // Nobody borrows any more: whatever is still open is closed now.
    std::vector<HANDLE> open;
    if (current_ != nullptr) {
        open.push_back(current_);
    }
    for (const Held& held : held_) {
        if (held.retired) {
            open.push_back(held.handle);
        }
    }
    for (HANDLE handle : open) {
        CloseNow(handle);
    }
}

void WlanClient::Open() {
    {
        LockGuard guard(lock_);
        if (current_ != nullptr) {
            return;
        }
    }
    const DWORD version = (isVistaOrLater_ != nullptr && isVistaOrLater_()) ? 2 : 1;
    HANDLE handle = nullptr;
    if (api_.OpenHandle(version, &handle) != ERROR_SUCCESS || handle == nullptr) {
        return;
    }
    bool extra = false;
    {
        LockGuard guard(lock_);
        if (current_ == nullptr) {
            current_ = handle;
            ++generation_;
        } else {
            extra = true;
        }
    }
    if (extra) {
        CloseNow(handle);
    }
}

void WlanClient::Close() {
    HANDLE closeNow = nullptr;
    {
        LockGuard guard(lock_);
        if (current_ == nullptr) {
            return;
        }
        auto held = std::find_if(held_.begin(), held_.end(),
                                 [this](const Held& h) { return h.handle == current_; });
        if (held != held_.end()) {
            held->retired = true;
        } else {
            closeNow = current_;
        }
        current_ = nullptr;
        ++generation_;
    }
    if (closeNow != nullptr) {
        CloseNow(closeNow);
    }
}

bool WlanClient::IsOpen() {
    LockGuard guard(lock_);
    return current_ != nullptr;
}

unsigned WlanClient::Generation(bool* open) {
    LockGuard guard(lock_);
    if (open != nullptr) {
        *open = current_ != nullptr;
    }
    return generation_;
}

WlanClient::Borrow WlanClient::Use(unsigned generation) {
    LockGuard guard(lock_);
    if (current_ == nullptr || generation != generation_) {
        return Borrow();
    }
    auto held = std::find_if(held_.begin(), held_.end(),
                             [this](const Held& h) { return h.handle == current_; });
    if (held != held_.end()) {
        ++held->users;
    } else {
        held_.push_back(Held{current_, 1, false});
    }
    return Borrow(this, current_);
}

void WlanClient::Return(HANDLE handle) {
    bool closeNow = false;
    {
        LockGuard guard(lock_);
        auto held = std::find_if(held_.begin(), held_.end(),
                                 [handle](const Held& h) { return h.handle == handle; });
        if (held == held_.end()) {
            return;
        }
        if (--held->users == 0) {
            closeNow = held->retired;
            held_.erase(held);
        }
    }
    if (closeNow) {
        CloseNow(handle);
    }
}

void WlanClient::CloseNow(HANDLE handle) {
    api_.CloseHandle(handle);
}

WlanClient::Borrow::Borrow(Borrow&& other) noexcept
    : client_(std::exchange(other.client_, nullptr)),
      handle_(std::exchange(other.handle_, nullptr)) {}

WlanClient::Borrow::~Borrow() {
    if (client_ != nullptr && handle_ != nullptr) {
        client_->Return(handle_);
    }
}

}  // namespace zembrin
