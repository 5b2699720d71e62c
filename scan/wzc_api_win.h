// The Wireless Zero Configuration service's interface (Wzcsapi.dll) of older systems, loaded at
// run time with its entry points looked up by name, and the interface record it fills in.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>

#include "scan/wireless_library_win.h"
#include "scan/wzc_candidate.h"
#include "support/system_win.h"

namespace zembrin {

static_assert(sizeof(void*) == 4, "the WZC record layout is that of the 32-bit interface");

// The flags of a query: the BSSID list and a list scan.
constexpr DWORD kWzcQueryFlags = 0x0C000000;
// What a query reports when its entry point is missing and the call is not made.
constexpr DWORD kWzcCallMissing = static_cast<DWORD>(-1);

// The interface key table WZCEnumInterfaces fills in: a count and an array of that many
// pointers to GUID texts. The array is the caller's, released with LocalFree.
struct WzcKeyTable {
    DWORD count = 0;
    wchar_t** keys = nullptr;
};

// The 104-byte interface record of a query.
struct WzcInterfaceRecord {
    alignas(4) std::array<std::uint8_t, kWzcRecordLength> bytes{};

    // Zero-fills the record and puts the address of the GUID text into its first field. The
    // text must outlive the query.
    void Prepare(const wchar_t* guidText);
};

// A located BSSID list block: its address and the length the record gives for it.
struct WzcBssidBlock {
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
};

// Answers whether length bytes (at most 100) can be read at address: the pages are committed and
// readable, and a read of the program's own memory through ReadProcessMemory, which fails
// instead of faulting, succeeds.
bool CanReadMemory(std::uint32_t address, std::uint32_t length);

// The BSSID list block of a queried record: the first of its two candidates that is longer than
// 100 bytes, lies above the first 4096 bytes of the address space and whose first 100 bytes can
// be read; none when neither qualifies.
std::optional<WzcBssidBlock> FindBssidList(const WzcInterfaceRecord& record);

// The run-time table of the WZC entry points. Used by the scan worker only; each operation first
// makes sure the library is loaded (a failed load is tried again at the next use).
class WzcApiTable {
  public:
    explicit WzcApiTable(LibraryLoader loader = LoadSystemLibrary);
    ~WzcApiTable();
    WzcApiTable(const WzcApiTable&) = delete;
    WzcApiTable& operator=(const WzcApiTable&) = delete;

    bool EnsureLoaded();

    // WZCEnumInterfaces(null server, table). Without the entry point the table stays empty and
    // the result is kWzcCallMissing.
    DWORD EnumInterfaces(WzcKeyTable* table);
    // Sets flags to kWzcQueryFlags, then WZCQueryInterface(null server, kWzcQueryFlags, record,
    // flags). Without the entry point the record stays as it was and the result is
    // kWzcCallMissing.
    DWORD QueryInterface(WzcInterfaceRecord* record, DWORD* flags);

  private:
    using EnumInterfacesFn = DWORD(WINAPI*)(LPWSTR, WzcKeyTable*);
    using QueryInterfaceFn = DWORD(WINAPI*)(LPWSTR, DWORD, void*, LPDWORD);

    LibraryLoader loader_;
    CriticalLock lock_;
    HMODULE module_ = nullptr;
    EnumInterfacesFn enumInterfaces_ = nullptr;
    QueryInterfaceFn queryInterface_ = nullptr;
};

}  // namespace zembrin
