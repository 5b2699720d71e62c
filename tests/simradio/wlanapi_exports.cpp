// The WLAN client functions of the stand-in Wlanapi.dll, forwarded to the engine. The .def file
// exports them under their plain names, as the system's library does.
#include "radio_engine.h"

extern "C" {

DWORD WINAPI WlanOpenHandle(DWORD clientVersion,
                            PVOID reserved,
                            PDWORD negotiated,
                            PHANDLE handle) {
    return SimWlanOpenHandle(clientVersion, reserved, negotiated, handle);
}

DWORD WINAPI WlanCloseHandle(HANDLE handle, PVOID reserved) {
    return SimWlanCloseHandle(handle, reserved);
}

DWORD WINAPI WlanEnumInterfaces(HANDLE handle, PVOID reserved, void** list) {
    return SimWlanEnumInterfaces(handle, reserved, list);
}

DWORD WINAPI WlanGetAvailableNetworkList(HANDLE handle,
                                         const GUID* interfaceGuid,
                                         DWORD flags,
                                         PVOID reserved,
                                         void** list) {
    return SimWlanGetAvailableNetworkList(handle, interfaceGuid, flags, reserved, list);
}

DWORD WINAPI WlanGetNetworkBssList(HANDLE handle,
                                   const GUID* interfaceGuid,
                                   const void* ssid,
                                   int bssType,
                                   BOOL securityEnabled,
                                   PVOID reserved,
                                   void** list) {
    return SimWlanGetNetworkBssList(handle, interfaceGuid, ssid, bssType, securityEnabled, reserved,
                                    list);
}

DWORD WINAPI WlanScan(HANDLE handle,
                      const GUID* interfaceGuid,
                      const void* ssid,
                      const void* ieData,
                      PVOID reserved) {
    return SimWlanScan(handle, interfaceGuid, ssid, ieData, reserved);
}

VOID WINAPI WlanFreeMemory(PVOID memory) {
    SimWlanFreeMemory(memory);
}
}
