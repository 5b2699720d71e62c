// The simulated radio's engine (simradio.dll): the state shared by the WLAN and WZC stand-ins,
// and the control functions tests call. The stand-ins' exports forward to the Sim* functions.
#pragma once

#include <windows.h>

#ifdef SIMRADIO_BUILDING_ENGINE
#define SIMRADIO_API __declspec(dllexport)
#else
#define SIMRADIO_API __declspec(dllimport)
#endif

extern "C" {

// The WLAN client functions, with the arguments of the system's.
SIMRADIO_API DWORD SimWlanOpenHandle(DWORD clientVersion,
                                     PVOID reserved,
                                     PDWORD negotiated,
                                     PHANDLE handle);
SIMRADIO_API DWORD SimWlanCloseHandle(HANDLE handle, PVOID reserved);
SIMRADIO_API DWORD SimWlanEnumInterfaces(HANDLE handle, PVOID reserved, void** list);
SIMRADIO_API DWORD SimWlanGetAvailableNetworkList(HANDLE handle,
                                                  const GUID* interfaceGuid,
                                                  DWORD flags,
                                                  PVOID reserved,
                                                  void** list);
SIMRADIO_API DWORD SimWlanGetNetworkBssList(HANDLE handle,
                                            const GUID* interfaceGuid,
                                            const void* ssid,
                                            int bssType,
                                            BOOL securityEnabled,
                                            PVOID reserved,
                                            void** list);
SIMRADIO_API DWORD SimWlanScan(HANDLE handle,
                               const GUID* interfaceGuid,
                               const void* ssid,
                               const void* ieData,
                               PVOID reserved);
SIMRADIO_API VOID SimWlanFreeMemory(PVOID memory);

// The WZC functions.
SIMRADIO_API DWORD SimWZCEnumInterfaces(LPWSTR server, void* keyTable);
SIMRADIO_API DWORD SimWZCQueryInterface(LPWSTR server,
                                        DWORD inFlags,
                                        void* record,
                                        LPDWORD outFlags);

// Control, for tests (looked up by name): forget every handle, the call log and the cycle
// count, and read the scenario named by SIMRADIO_SCENARIO again. 0 when it was read (or none is
// named), 1 when it has an error (the log says which).
SIMRADIO_API DWORD SimRadioReset(void);
// The call log, one call a line ("\n" after each). Returns the length the text needs with its
// terminator; copies it when capacity allows.
SIMRADIO_API DWORD SimRadioLog(char* buffer, DWORD capacity);
// WLAN lists handed out and not yet freed.
SIMRADIO_API DWORD SimRadioOutstanding(void);
}
