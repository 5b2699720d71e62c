// What one scan cycle delivers for one wireless interface: up to three lists in the wireless
// services' own memory, owned by the scan worker and valid only while the user-interface thread
// handles the delivery.
#pragma once

#include <windows.h>
#include <wlanapi.h>

#include <cstdint>

namespace zembrin {

struct ScanSnapshot {
    const WLAN_AVAILABLE_NETWORK_LIST* AvailableList = nullptr;  // WlanFreeMemory after delivery
    const WLAN_BSS_LIST* BssList = nullptr;                      // WlanFreeMemory after delivery
    const std::uint8_t* WzcList = nullptr;  // WZC BSSID list block; LocalFree after delivery
    std::uint32_t WzcListLength = 0;        // bytes of WzcList that may be read
};

}  // namespace zembrin
