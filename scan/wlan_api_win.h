// The WLAN service's client interface (Wlanapi.dll), loaded at run time with its entry points
// looked up by name, and the program's client handle.
#pragma once

#include <windows.h>
#include <wlanapi.h>

#include <vector>

#include "scan/wireless_library_win.h"
#include "support/system_win.h"

namespace zembrin {

// What an operation reports when its entry point is missing and the call is not made: the open
// and close operations -1, the others ERROR_PROC_NOT_FOUND (their output stays null).
constexpr DWORD kWlanCallMissing = static_cast<DWORD>(-1);

// The run-time table of the WLAN entry points. Every operation first makes sure the library is
// loaded (a failed load is tried again at the next use); the library stays loaded until the
// table is destroyed. Safe to use from several threads.
class WlanApiTable {
  public:
    explicit WlanApiTable(LibraryLoader loader = LoadSystemLibrary);
    ~WlanApiTable();
    WlanApiTable(const WlanApiTable&) = delete;
    WlanApiTable& operator=(const WlanApiTable&) = delete;

    // Loads the library and looks the entry points up, unless done already. True when loaded.
    bool EnsureLoaded();

    // WlanOpenHandle(clientVersion, null, &negotiated, handle).
    DWORD OpenHandle(DWORD clientVersion, HANDLE* handle);
    // WlanCloseHandle(handle, null).
    DWORD CloseHandle(HANDLE handle);
    // WlanEnumInterfaces(handle, null, list).
    DWORD EnumInterfaces(HANDLE handle, WLAN_INTERFACE_INFO_LIST** list);
    // WlanGetNetworkBssList(handle, interface, null SSID, any BSS type (3), security 0, null,
    // list).
    DWORD GetNetworkBssList(HANDLE handle, const GUID& interfaceGuid, WLAN_BSS_LIST** list);
    // WlanGetAvailableNetworkList(handle, interface, flags 3 (all ad hoc and all manually added
    // hidden profiles), null, list).
    DWORD GetAvailableNetworkList(HANDLE handle,
                                  const GUID& interfaceGuid,
                                  WLAN_AVAILABLE_NETWORK_LIST** list);
    // WlanScan(handle, interface, null, null, null).
    DWORD Scan(HANDLE handle, const GUID& interfaceGuid);
    // WlanFreeMemory(memory), for a non-null memory.
    void FreeMemory(void* memory);

  private:
    using OpenHandleFn = DWORD(WINAPI*)(DWORD, PVOID, PDWORD, PHANDLE);
    using CloseHandleFn = DWORD(WINAPI*)(HANDLE, PVOID);
    using EnumInterfacesFn = DWORD(WINAPI*)(HANDLE, PVOID, PWLAN_INTERFACE_INFO_LIST*);
    using GetAvailableNetworkListFn =
        DWORD(WINAPI*)(HANDLE, const GUID*, DWORD, PVOID, PWLAN_AVAILABLE_NETWORK_LIST*);
    using GetNetworkBssListFn = DWORD(WINAPI*)(HANDLE,
                                               const GUID*,
                                               const DOT11_SSID*,
                                               DOT11_BSS_TYPE,
                                               BOOL,
                                               PVOID,
                                               PWLAN_BSS_LIST*);
    using ScanFn =
        DWORD(WINAPI*)(HANDLE, const GUID*, const DOT11_SSID*, const WLAN_RAW_DATA*, PVOID);
    using FreeMemoryFn = VOID(WINAPI*)(PVOID);

    struct EntryPoints {
        OpenHandleFn openHandle = nullptr;
        CloseHandleFn closeHandle = nullptr;
        GetAvailableNetworkListFn getAvailableNetworkList = nullptr;
        GetNetworkBssListFn getNetworkBssList = nullptr;
        ScanFn scan = nullptr;
        FreeMemoryFn freeMemory = nullptr;
        EnumInterfacesFn enumInterfaces = nullptr;
    };

    // The entry points after loading; all null when the library is missing.
    EntryPoints Load();

    LibraryLoader loader_;
    CriticalLock lock_;
    HMODULE module_ = nullptr;
    EntryPoints entries_;
};

// The program's WLAN client handle. The user-interface thread opens and closes it (at start, at
// exit, around a restart of the wireless service); the scan worker borrows it for each call. A
// close while the worker is inside a call only retires the handle: the worker's call finishes
// with it and the handle is closed when that call returns. Each open starts a new generation,
// and a borrow for an older generation fails, so a worker never calls with a closed handle and
// never mixes the interfaces of one client with another.
class WlanClient {
  public:
    // isVistaOrLater chooses the client version asked for: 2 when it holds, else 1.
    WlanClient(WlanApiTable& api, bool (*isVistaOrLater)());
    ~WlanClient();
    WlanClient(const WlanClient&) = delete;
    WlanClient& operator=(const WlanClient&) = delete;

    // Opens a client when none is open; on failure there stays none.
    void Open();
    // Closes the client, at once or when the call borrowing it returns.
    void Close();
    bool IsOpen();
    // The current generation: changes with every successful open and every close. open, when
    // given, receives whether a client is open in that generation.
    unsigned Generation(bool* open = nullptr);

    // A borrowed handle, valid until the borrow ends; empty when the generation asked for is no
    // longer current.
    class Borrow {
      public:
        Borrow() = default;
        Borrow(Borrow&& other) noexcept;
        Borrow& operator=(Borrow&&) = delete;
        Borrow(const Borrow&) = delete;
        ~Borrow();
        explicit operator bool() const { return handle_ != nullptr; }
        HANDLE Handle() const { return handle_; }

      private:
        friend class WlanClient;
        Borrow(WlanClient* client, HANDLE handle) : client_(client), handle_(handle) {}
        WlanClient* client_ = nullptr;
        HANDLE handle_ = nullptr;
    };
    Borrow Use(unsigned generation);

  private:
    struct Held {
        HANDLE handle;
        unsigned users;
        bool retired;
    };
    void Return(HANDLE handle);
    void CloseNow(HANDLE handle);

    WlanApiTable& api_;
    bool (*isVistaOrLater_)();
    CriticalLock lock_;
    HANDLE current_ = nullptr;
    unsigned generation_ = 0;
    std::vector<Held> held_;
};

}  // namespace zembrin
