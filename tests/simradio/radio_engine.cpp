// The simulated radio: plays a scenario file through the WLAN and WZC stand-ins and logs every
// call with its arguments.
#define SIMRADIO_BUILDING_ENGINE
#include "radio_engine.h"

#include <wlanapi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace simradio {
namespace {

// Default cap on the in-memory log. EnsureLoaded replaces it with SIMRADIO_LOG_LINES only when
// that value is shorter than 16 characters, and a value of 0 becomes 1.
constexpr std::size_t kLogLimit = 20000;  // lines kept unless SIMRADIO_LOG_LINES says otherwise
// Once more than this many freed lists are held decommitted, the oldest reservation is released,
// so at most this many ranges stay reserved for catching late reads.
constexpr std::size_t kGuardsKept = 256;  // freed lists kept unreadable
// A handle is this base plus its 1-based index in handles_, so the first handle is 0x5A0001 and
// the base itself never names a handle.
constexpr std::uintptr_t kHandleBase = 0x5A0000;

// The list an allocation was made for. FreeList reports it by name, so the log shows which kind
// the caller freed.
enum class Kind { Interfaces, Available, Bss };

// The trailing return is reached only for a value outside the three enumerators.
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Interfaces:
            return "interfaces";
        case Kind::Available:
            return "available";
        case Kind::Bss:
            return "bss";
    }
    return "?";
}

// base is the start of the reserved region, not the list pointer, which sits near its end. Both
// decommitting and releasing need that base.
struct Allocation {
    void* base;
    Kind kind;
};

// The one shared state of the simulated radio: scenario, log, handle table and list allocations,
// all behind one critical section. It is reached through TheEngine, normally by way of Guard,
// which locks it and loads it.
class Engine {
  public:
    // There is no destructor, so the critical section is never deleted. The engine lives as a
    // function-local static for the rest of the process.
    Engine() { InitializeCriticalSection(&lock_); }

    void Lock() { EnterCriticalSection(&lock_); }
    void Unlock() { LeaveCriticalSection(&lock_); }

    // Everything below runs with the lock held.
    void EnsureLoaded() {
        // Loading happens once per play. Reset clears loaded_ so that the environment and the
        // scenario file are read again.
        if (loaded_) {
            return;
        }
        // Set before any early return, so an unset or unreadable scenario is not retried on every
        // call. The engine then plays a default-constructed Scenario.
        loaded_ = true;
        scenario_ = Scenario();
        error_.clear();
        logLimit_ = kLogLimit;
        // A value of 16 or more characters makes GetEnvironmentVariableW return the size it needs,
        // which is at least 16. The check below rejects that and keeps the default.
        wchar_t lines[16];
        const DWORD linesLength = GetEnvironmentVariableW(L"SIMRADIO_LOG_LINES", lines, 16);
        if (linesLength > 0 && linesLength < 16) {
            const unsigned long value = std::wcstoul(lines, nullptr, 10);
            // wcstoul gives 0 for non-numeric text. Mapping 0 to 1 keeps at least the latest line.
            logLimit_ = value > 0 ? value : 1;
        }
        wchar_t path[1024];
        const DWORD length = GetEnvironmentVariableW(L"SIMRADIO_SCENARIO", path, 1024);
        // 0 means the variable is unset, and 1024 or more means the path did not fit. Both keep
        // the default scenario and log no error.
        if (length == 0 || length >= 1024) {
            return;
        }
        std::wstring name(path, length);
        // name[0] exists because length is at least 1. For example, /tmp/s.txt becomes
        // Z:/tmp/s.txt.
        if (name[0] == L'/') {
            name = L"Z:" + name;  // a Unix path: Wine's drive Z: is the root
        }
        std::string text;
        // A parse failure leaves ParseScenario's message in error_, which gets the prefix here.
        // The message is then logged so that a test can see it.
        if (!ReadFile(name, text)) {
            error_ = "scenario error: cannot read the file";
        } else if (!ParseScenario(text, scenario_, error_)) {
            error_ = "scenario error: " + error_;
        }
        if (!error_.empty()) {
            Log(error_);
        }
    }

    // Starts a new play: it clears the log, the cycle counter, the once-only crash and the handle
    // table, then reloads. Allocations and guards are kept, so Outstanding still counts lists that
    // were not freed before the reset.
    void Reset() {
        loaded_ = false;
        log_.clear();
        enumerations_ = 0;
        crashed_ = false;
        handles_.clear();
        EnsureLoaded();
    }

    // SimRadioReset returns 1 when this is true.
    bool HasError() const { return !error_.empty(); }

    // The line reaches SIMRADIO_LOG_FILE before trimming, so the file keeps every line while the
    // deque keeps only the last logLimit_. For example, with a limit of 3 and lines a, b, c,
    // logging d drops a.
    void Log(std::string line) {
        AppendToLogFile(line);
        while (log_.size() >= logLimit_) {
            log_.pop_front();
        }
        log_.push_back(std::move(line));
    }

    // Every line, including the last, is followed by a newline. An empty log gives an empty
    // string.
    std::string LogText() const {
        std::string text;
        for (const std::string& line : log_) {
            text += line;
            text += '\n';
        }
        return text;
    }

    // The number of enumerations so far in this play. It is 0 before the first WlanEnumInterfaces
    // or WZCEnumInterfaces call.
    std::uint32_t Cycle() const { return enumerations_; }
    // A crash fault strikes once per play of the scenario.
    bool TakeCrash() { return !std::exchange(crashed_, true); }
    // Both enumeration entry points advance this one counter, so a program that calls both sees
    // the cycles interleave.
    std::uint32_t NextCycle() { return ++enumerations_; }
    const Scenario& scenario() const { return scenario_; }

    // Handles are never reused: each open appends a slot, and closing only marks that slot false.
    HANDLE OpenHandle() {
        handles_.push_back(true);
        return reinterpret_cast<HANDLE>(kHandleBase + handles_.size());
    }
    // 1-based number of a handle this engine gave out, or 0.
    std::size_t HandleNumber(HANDLE handle) const {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        // Rejects the base itself and anything past the last issued handle. With two handles
        // issued, only base+1 and base+2 map to 1 and 2.
        if (value <= kHandleBase || value > kHandleBase + handles_.size()) {
            return 0;
        }
        return value - kHandleBase;
    }
    bool IsOpen(HANDLE handle) const {
        const std::size_t n = HandleNumber(handle);
        // A closed handle keeps its number but reports not open, so closing it a second time fails
        // with ERROR_INVALID_HANDLE.
        return n != 0 && handles_[n - 1];
    }
    void Close(HANDLE handle) {
        const std::size_t n = HandleNumber(handle);
        // Unknown handles are ignored, and a closed one just stays closed.
        if (n != 0) {
            handles_[n - 1] = false;
        }
    }
    std::string HandleName(HANDLE handle) const {
        const std::size_t n = HandleNumber(handle);
        if (n == 0) {
            // A handle this engine never issued is logged by its raw value.
            char text[32];
            std::snprintf(text, sizeof text, "h?%p", handle);
            return text;
        }
        // For example, the second handle, once closed, is logged as h2(closed).
        return "h" + std::to_string(n) + (handles_[n - 1] ? "" : "(closed)");
    }

    // A list placed so that it ends where the committed memory ends: a read past its end
    // faults at once. Zero-filled.
    void* AllocateList(std::size_t size, Kind kind) {
        // Rounds the size up to a multiple of 8, so the list start stays 8-byte aligned. For
        // example, 20 bytes becomes 24 and fits in 1 page, and the list starts 24 bytes before
        // that page's end.
        const std::size_t rounded = (size + 7) & ~static_cast<std::size_t>(7);
        const std::size_t pages = (rounded + 4095) / 4096;
        // One page more than needed is reserved but never committed, so the address right after
        // the list stays inaccessible.
        auto* base = static_cast<std::uint8_t*>(
            VirtualAlloc(nullptr, (pages + 1) * 4096, MEM_RESERVE, PAGE_NOACCESS));
        // On either failure, every caller answers ERROR_NOT_ENOUGH_MEMORY.
        if (base == nullptr ||
            VirtualAlloc(base, pages * 4096, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
            return nullptr;
        }
        // Freshly committed pages are zero-filled, so any field a caller leaves unset reads as
        // zero.
        void* list = base + pages * 4096 - rounded;
        // Keyed by the list pointer, which is what WlanFreeMemory receives.
        allocations_[list] = Allocation{base, kind};
        return list;
    }

    // "interfaces", "available", "bss"; "unknown" for memory this engine did not hand out.
    std::string FreeList(void* list) {
        // A pointer not in the map, including one freed already, is reported as unknown and left
        // untouched.
        const auto found = allocations_.find(list);
        if (found == allocations_.end()) {
            return "unknown";
        }
        const Allocation allocation = found->second;
        // Because the entry is erased here, a second free of the same list logs unknown.
        allocations_.erase(found);
        // Freed lists stay unreadable for a while, so that a late read faults instead of
        // finding the memory reused.
        VirtualFree(allocation.base, 0, MEM_DECOMMIT);
        // guards_ holds the bases of regions that are decommitted but still reserved.
        guards_.push_back(allocation.base);
        if (guards_.size() > kGuardsKept) {
            // MEM_RELEASE with size 0 frees the whole reservation, including the uncommitted tail
            // page.
            VirtualFree(guards_.front(), 0, MEM_RELEASE);
            guards_.pop_front();
        }
        return KindName(allocation.kind);
    }

    // Counts lists handed out and not yet freed. WZC blocks from LocalAlloc are not included.
    std::size_t Outstanding() const { return allocations_.size(); }

    // A page that can never be read (for decoy candidates).
    std::uint32_t NoAccessAddress() {
        // Reserved once and never committed. It is cut to 32 bits because the record fields it
        // fills are written with put32.
        if (noAccess_ == nullptr) {
            noAccess_ = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
        }
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(noAccess_));
    }
    std::uint32_t ReadableAddress() {
        // The address of the engine's zeroed 4096-byte readable_ buffer, used for a readable
        // decoy.
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(readable_));
    }

  private:
    // With SIMRADIO_LOG_FILE set (a Windows path), every log line is appended to that file as
    // well, so that a test can read the log of a program it started.
    static void AppendToLogFile(const std::string& line) {
        wchar_t path[1024];
        const DWORD length = GetEnvironmentVariableW(L"SIMRADIO_LOG_FILE", path, 1024);
        if (length == 0 || length >= 1024) {
            return;
        }
        // The file is opened and closed for each line with OPEN_ALWAYS and append access. It is
        // created on first use, and no handle stays open between lines.
        const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return;
        }
        const std::string text = line + "\n";
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }

    // Appends to text rather than replacing it; EnsureLoaded passes an empty string.
    static bool ReadFile(const std::wstring& path, std::string& text) {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        char buffer[4096];
        DWORD read = 0;
        bool ok = true;
        // Loops until end of file, which is a successful read of 0 bytes. ok keeps whether the
        // last read failed, and a failure makes the whole read fail.
        while ((ok = ::ReadFile(file, buffer, sizeof buffer, &read, nullptr) != 0) && read > 0) {
            text.append(buffer, read);
        }
        CloseHandle(file);
        return ok;
    }

    CRITICAL_SECTION lock_;
    bool loaded_ = false;
    Scenario scenario_;
    std::string error_;
    std::deque<std::string> log_;
    std::size_t logLimit_ = kLogLimit;
    std::uint32_t enumerations_ = 0;
    bool crashed_ = false;
    // One flag per issued handle, open or closed. Index n-1 belongs to handle number n.
    std::vector<bool> handles_;
    // Live lists keyed by the pointer given to the caller.
    std::map<const void*, Allocation> allocations_;
    std::deque<void*> guards_;
    void* noAccess_ = nullptr;
    // A zeroed buffer whose address ReadableAddress hands out as a readable decoy.
    alignas(8) std::uint8_t readable_[4096] = {};
};

// Function-local static: it is built on first use, so the critical section exists before any entry
// point locks it.
Engine& TheEngine() {
    static Engine engine;
    return engine;
}

// Scoped lock. Constructing it also loads the scenario if needed, so code holding a Guard never
// sees an unloaded engine.
class Guard {
  public:
    Guard() : engine_(TheEngine()) {
        engine_.Lock();
        engine_.EnsureLoaded();
    }
    ~Guard() { engine_.Unlock(); }
    Engine* operator->() { return &engine_; }
    Engine& operator*() { return engine_; }

  private:
    Engine& engine_;
};

// Eight upper-case hex digits. 16 characters hold 0x, the eight digits and the terminator.
std::string Hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// Logs only whether a pointer was given, so the log text does not depend on addresses.
std::string Pointer(const void* p) {
    return p == nullptr ? "null" : "set";
}

// A field-by-field copy from the Windows GUID into the scenario's GuidValue; ToGuid does the
// reverse.
GuidValue FromGuid(const GUID& guid) {
    GuidValue value;
    value.data1 = guid.Data1;
    value.data2 = guid.Data2;
    value.data3 = guid.Data3;
    std::copy(std::begin(guid.Data4), std::end(guid.Data4), value.data4.begin());
    return value;
}

GUID ToGuid(const GuidValue& value) {
    GUID guid;
    guid.Data1 = value.data1;
    guid.Data2 = value.data2;
    guid.Data3 = value.data3;
    std::copy(value.data4.begin(), value.data4.end(), std::begin(guid.Data4));
    return guid;
}

// Copies UTF-8 into a fixed UTF-16 field, cut to fit with its terminator.
void CopyUtf8(const std::string& text, wchar_t* out, int capacity) {
    // written is 0 for empty text or when the conversion fails, and std::max keeps the index from
    // going negative, so the field always ends with a terminator.
    const int written = text.empty()
                            ? 0
                            : MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                                  static_cast<int>(text.size()), out, capacity - 1);
    out[std::max(written, 0)] = L'\0';
}

void FillSsid(const AccessPointDef& ap, DOT11_SSID& ssid) {
    // An explicit ssidLength from the scenario overrides the size of the bytes actually copied.
    ssid.uSSIDLength = ap.ssidLength.value_or(static_cast<std::uint32_t>(ap.ssid.size()));
    std::memcpy(ssid.ucSSID, ap.ssid.data(), ap.ssid.size());
}

// Waits a fault's delay outside the lock.
void Block(std::uint32_t ms) {
    if (ms > 0) {
        Sleep(ms);
    }
}

// The interface of a call by its GUID, when the scenario has it in the current cycle.
const InterfaceDef* PresentInterface(const Scenario& scenario,
                                     std::uint32_t cycle,
                                     const GUID* guid) {
    // A null GUID matches no interface.
    if (guid == nullptr) {
        return nullptr;
    }
    // An interface the scenario knows but that is absent in this cycle also gives null, which
    // callers answer with ERROR_NOT_FOUND.
    const InterfaceDef* def = FindInterface(scenario, FromGuid(*guid));
    if (def == nullptr) {
        return nullptr;
    }
    const std::vector<const InterfaceDef*> present = InterfacesIn(scenario, cycle);
    return std::find(present.begin(), present.end(), def) != present.end() ? def : nullptr;
}

std::string GuidArgument(const GUID* guid) {
    return guid == nullptr ? "null" : GuidText(FromGuid(*guid));
}

// The start of a per-interface WLAN call: its fault, found with the lock held.
FaultEffect InterfaceFault(const char* entry, const GUID* guid) {
    // Locks only to look up the fault; callers wait out its delay afterwards and then lock again.
    // A null or unknown GUID looks up faults with interface number 0.
    Guard engine;
    const InterfaceDef* def = guid ? FindInterface(engine->scenario(), FromGuid(*guid)) : nullptr;
    return FaultsFor(engine->scenario(), entry, def ? def->number : 0, engine->Cycle());
}

// For example, Result(5) gives " -> 5".
std::string Result(DWORD code) {
    return " -> " + std::to_string(code);
}

}  // namespace
}  // namespace simradio

using namespace simradio;

extern "C" {

// Uses two lock scopes: it fetches the fault, waits its delay unlocked, then answers under a fresh
// lock.
DWORD SimWlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiated, PHANDLE handle) {
    FaultEffect fault;
    {
        Guard engine;
        fault = FaultsFor(engine->scenario(), "WlanOpenHandle", 0, engine->Cycle());
    }
    Block(fault.blockMs);
    Guard engine;
    std::string line = "WlanOpenHandle version=" + std::to_string(clientVersion) +
                       " reserved=" + Pointer(reserved);
    DWORD code = ERROR_SUCCESS;
    // A scripted code takes priority over the argument checks, so the fault fires even when the
    // output pointers are null.
    if (fault.code) {
        code = *fault.code;
    } else if (handle == nullptr || negotiated == nullptr ||
               (clientVersion != 1 && clientVersion != 2)) {
        code = ERROR_INVALID_PARAMETER;
    } else {
        *negotiated = clientVersion;
        *handle = engine->OpenHandle();
        // On success the log names the new handle, for example h1.
        engine->Log(line + Result(code) + " " + engine->HandleName(*handle));
        return code;
    }
    engine->Log(line + Result(code));
    return code;
}

DWORD SimWlanCloseHandle(HANDLE handle, PVOID reserved) {
    FaultEffect fault;
    {
        Guard engine;
        fault = FaultsFor(engine->scenario(), "WlanCloseHandle", 0, engine->Cycle());
        // The crash fires once per play. Later crash faults fall through to a normal close.
        fault.crash = fault.crash && engine->TakeCrash();
        if (fault.crash) {
            engine->Log("WlanCloseHandle " + engine->HandleName(handle) + " crash");
        }
    }
    if (fault.crash) {
        // Outside the lock, so that the radio goes on answering after the fault.
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    }
    Guard engine;
    const std::string line =
        "WlanCloseHandle " + engine->HandleName(handle) + " reserved=" + Pointer(reserved);
    // Closing a closed or foreign handle gives ERROR_INVALID_HANDLE, and Close then changes
    // nothing.
    const DWORD code = engine->IsOpen(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    engine->Close(handle);
    engine->Log(line + Result(code));
    return code;
}

DWORD SimWlanEnumInterfaces(HANDLE handle, PVOID reserved, void** list) {
    FaultEffect fault;
    // For a closed handle, cycle stays 0 and no fault applies.
    bool open = false;
    std::uint32_t cycle = 0;
    {
        Guard engine;
        open = engine->IsOpen(handle);
        if (open) {
            // Only an open handle advances the cycle, so calls on bad handles do not move the
            // scenario on.
            cycle = engine->NextCycle();
            fault = FaultsFor(engine->scenario(), "WlanEnumInterfaces", 0, cycle);
        }
    }
    Block(fault.blockMs);
    Guard engine;
    const std::string line =
        "WlanEnumInterfaces " + engine->HandleName(handle) + " reserved=" + Pointer(reserved);
    // The handle is checked before the output pointer. A null list on an open handle has still
    // used up a cycle.
    if (!open || list == nullptr) {
        const DWORD code = open ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
        engine->Log(line + Result(code));
        return code;
    }
    // A scripted code is returned without touching *list.
    if (fault.code) {
        engine->Log(line + Result(*fault.code));
        return *fault.code;
    }
    // nolist means success with a null list.
    if (fault.noList) {
        *list = nullptr;
        engine->Log(line + Result(0) + " nolist");
        return ERROR_SUCCESS;
    }
    const std::vector<const InterfaceDef*> present = InterfacesIn(engine->scenario(), cycle);
    // A header plus one entry per present interface. With nothing present, the list is only the
    // header.
    const std::size_t size = offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) +
                             present.size() * sizeof(WLAN_INTERFACE_INFO);
    auto* result =
        static_cast<WLAN_INTERFACE_INFO_LIST*>(engine->AllocateList(size, Kind::Interfaces));
    if (result == nullptr) {
        engine->Log(line + Result(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // overclaim makes the count larger than the number of entries written. Since the list ends at
    // the committed page's end, reading the missing entries soon faults.
    result->dwNumberOfItems = static_cast<DWORD>(present.size() + fault.overclaim);
    result->dwIndex = 0;
    for (std::size_t i = 0; i < present.size(); ++i) {
        WLAN_INTERFACE_INFO& info = result->InterfaceInfo[i];
        info.InterfaceGuid = ToGuid(present[i]->guid);
        CopyUtf8(present[i]->description, info.strInterfaceDescription, 256);
        // Every present interface is reported as connected.
        info.isState = wlan_interface_state_connected;
    }
    *list = result;
    engine->Log(line + Result(0) + " items=" + std::to_string(present.size()) +
                " cycle=" + std::to_string(cycle));
    return ERROR_SUCCESS;
}

// What a list call answers before it builds a list: an error (a closed handle, no output
// pointer, an interface not present, a scripted failure) or a scripted empty answer. Logs it.
std::optional<DWORD> AnswerBeforeList(Engine& engine,
                                      HANDLE handle,
                                      const InterfaceDef* def,
                                      const FaultEffect& fault,
                                      void** list,
                                      const std::string& line) {
    // The checks run in this order: a closed handle is reported even when the list pointer is null
    // or the interface absent, and a scripted code applies only when the call is otherwise valid.
    DWORD code = ERROR_SUCCESS;
    if (!engine.IsOpen(handle)) {
        code = ERROR_INVALID_HANDLE;
    } else if (list == nullptr) {
        code = ERROR_INVALID_PARAMETER;
    } else if (def == nullptr) {
        code = ERROR_NOT_FOUND;
    } else if (fault.code) {
        code = *fault.code;
    }
    if (code != ERROR_SUCCESS) {
        engine.Log(line + Result(code));
        return code;
    }
    if (fault.noList) {
        *list = nullptr;
        engine.Log(line + Result(0) + " nolist");
        return ERROR_SUCCESS;
    }
    // nullopt tells the caller to build the list; by then def is non-null.
    return std::nullopt;
}

DWORD SimWlanGetNetworkBssList(HANDLE handle,
                               const GUID* interfaceGuid,
                               const void* ssid,
                               int bssType,
                               BOOL securityEnabled,
                               PVOID reserved,
                               void** list) {
    // The fault is chosen by the scenario's interface even when that interface is absent in this
    // cycle.
    const FaultEffect fault = InterfaceFault("WlanGetNetworkBssList", interfaceGuid);
    Block(fault.blockMs);
    Guard engine;
    const std::string line =
        "WlanGetNetworkBssList " + engine->HandleName(handle) + " " + GuidArgument(interfaceGuid) +
        " ssid=" + Pointer(ssid) + " type=" + std::to_string(bssType) +
        " security=" + std::to_string(securityEnabled) + " reserved=" + Pointer(reserved);
    // Reads the current cycle without advancing it, so list calls see what the last enumeration
    // saw.
    const std::uint32_t cycle = engine->Cycle();
    const InterfaceDef* def = PresentInterface(engine->scenario(), cycle, interfaceGuid);
    if (const std::optional<DWORD> answer =
            AnswerBeforeList(*engine, handle, def, fault, list, line)) {
        return *answer;
    }
    std::vector<Heard> heard = HeardBy(engine->scenario(), def->number, cycle);
    // Access points whose lists value is Available are left out of the BSS list.
    std::erase_if(heard, [](const Heard& h) { return h.ap->lists == Lists::Available; });
    const std::size_t size =
        offsetof(WLAN_BSS_LIST, wlanBssEntries) + heard.size() * sizeof(WLAN_BSS_ENTRY);
    auto* result = static_cast<WLAN_BSS_LIST*>(engine->AllocateList(size, Kind::Bss));
    if (result == nullptr) {
        engine->Log(line + Result(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // dwTotalSize is the exact size requested, not the rounded allocation.
    result->dwTotalSize = static_cast<DWORD>(size);
    result->dwNumberOfItems = static_cast<DWORD>(heard.size() + fault.overclaim);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const Heard& h = heard[i];
        WLAN_BSS_ENTRY& entry = result->wlanBssEntries[i];
        FillSsid(*h.ap, entry.dot11Ssid);
        std::memcpy(entry.dot11Bssid, h.ap->bssid.data(), 6);
        entry.dot11BssType = dot11_BSS_type_infrastructure;
        entry.dot11BssPhyType = static_cast<DOT11_PHY_TYPE>(h.ap->phy);
        entry.lRssi = h.rssi;
        entry.uLinkQuality = h.linkQuality;
        entry.bInRegDomain = TRUE;
        entry.usBeaconPeriod = 100;
        // Bit 0x0001 is always set, and 0x0010 is added when the heard security flag is set.
        entry.usCapabilityInformation = static_cast<USHORT>(0x0001 | (h.security ? 0x0010 : 0));
        entry.ulChCenterFrequency = h.frequency;
        // At most 126 rates are copied. uRateSetLength counts bytes, so 3 rates give 6.
        const std::size_t rates = std::min<std::size_t>(h.ap->rates.size(), 126);
        entry.wlanRateSet.uRateSetLength = static_cast<ULONG>(rates * sizeof(USHORT));
        std::copy_n(h.ap->rates.begin(), rates, entry.wlanRateSet.usRateSet);
    }
    *list = result;
    engine->Log(line + Result(0) + " items=" + std::to_string(heard.size()));
    return ERROR_SUCCESS;
}

DWORD SimWlanGetAvailableNetworkList(HANDLE handle,
                                     const GUID* interfaceGuid,
                                     DWORD flags,
                                     PVOID reserved,
                                     void** list) {
    const FaultEffect fault = InterfaceFault("WlanGetAvailableNetworkList", interfaceGuid);
    Block(fault.blockMs);
    Guard engine;
    const std::string line = "WlanGetAvailableNetworkList " + engine->HandleName(handle) + " " +
                             GuidArgument(interfaceGuid) + " flags=" + std::to_string(flags) +
                             " reserved=" + Pointer(reserved);
    const std::uint32_t cycle = engine->Cycle();
    const InterfaceDef* def = PresentInterface(engine->scenario(), cycle, interfaceGuid);
    if (const std::optional<DWORD> answer =
            AnswerBeforeList(*engine, handle, def, fault, list, line)) {
        return *answer;
    }
    // One record per network (SSID and profile), from the first access point that names it.
    std::vector<Heard> heard = HeardBy(engine->scenario(), def->number, cycle);
    // Access points whose lists value is Bss are left out; the rest are grouped below.
    std::erase_if(heard, [](const Heard& h) { return h.ap->lists == Lists::Bss; });
    std::vector<std::pair<Heard, ULONG>> networks;
    for (const Heard& h : heard) {
        // Heard access points with the same SSID and profile merge into one network, and the count
        // becomes uNumberOfBssids. For example, three access points named home with no profile
        // give one record with 3 BSSIDs, filled from the first.
        auto same = std::find_if(networks.begin(), networks.end(), [&](const auto& n) {
            return n.first.ap->ssid == h.ap->ssid && n.first.ap->profile == h.ap->profile;
        });
        if (same != networks.end()) {
            ++same->second;
        } else {
            networks.emplace_back(h, 1);
        }
    }
    const std::size_t size = offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) +
                             networks.size() * sizeof(WLAN_AVAILABLE_NETWORK);
    auto* result =
        static_cast<WLAN_AVAILABLE_NETWORK_LIST*>(engine->AllocateList(size, Kind::Available));
    if (result == nullptr) {
        engine->Log(line + Result(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    result->dwNumberOfItems = static_cast<DWORD>(networks.size() + fault.overclaim);
    result->dwIndex = 0;
    for (std::size_t i = 0; i < networks.size(); ++i) {
        const Heard& h = networks[i].first;
        WLAN_AVAILABLE_NETWORK& network = result->Network[i];
        CopyUtf8(h.ap->profile, network.strProfileName, 256);
        FillSsid(*h.ap, network.dot11Ssid);
        network.dot11BssType = dot11_BSS_type_infrastructure;
        network.uNumberOfBssids = networks[i].second;
        network.bNetworkConnectable = h.ap->connectable ? TRUE : FALSE;
        // At most 8 phy types are copied; bMorePhyTypes marks that more exist.
        const std::size_t phys = std::min<std::size_t>(h.ap->phys.size(), 8);
        network.uNumberOfPhyTypes = static_cast<ULONG>(phys);
        for (std::size_t p = 0; p < phys; ++p) {
            network.dot11PhyTypes[p] = static_cast<DOT11_PHY_TYPE>(h.ap->phys[p]);
        }
        network.bMorePhyTypes = h.ap->phys.size() > 8 ? TRUE : FALSE;
        network.wlanSignalQuality = h.signalQuality;
        network.bSecurityEnabled = h.security ? TRUE : FALSE;
        network.dot11DefaultAuthAlgorithm = static_cast<DOT11_AUTH_ALGORITHM>(h.ap->auth);
        network.dot11DefaultCipherAlgorithm = static_cast<DOT11_CIPHER_ALGORITHM>(h.ap->cipher);
        network.dwFlags = h.ap->profile.empty() ? 0 : 0x00000002;  // has a profile
    }
    *list = result;
    engine->Log(line + Result(0) + " items=" + std::to_string(networks.size()));
    return ERROR_SUCCESS;
}

// Validates and logs but changes no state, so a scan does not alter what later list calls return.
DWORD SimWlanScan(HANDLE handle,
                  const GUID* interfaceGuid,
                  const void* ssid,
                  const void* ieData,
                  PVOID reserved) {
    const FaultEffect fault = InterfaceFault("WlanScan", interfaceGuid);
    Block(fault.blockMs);
    Guard engine;
    const std::string line = "WlanScan " + engine->HandleName(handle) + " " +
                             GuidArgument(interfaceGuid) + " ssid=" + Pointer(ssid) +
                             " ie=" + Pointer(ieData) + " reserved=" + Pointer(reserved);
    DWORD code = ERROR_SUCCESS;
    if (!engine->IsOpen(handle)) {
        code = ERROR_INVALID_HANDLE;
    } else if (PresentInterface(engine->scenario(), engine->Cycle(), interfaceGuid) == nullptr) {
        code = ERROR_NOT_FOUND;
    } else if (fault.code) {
        code = *fault.code;
    }
    engine->Log(line + Result(code));
    return code;
}

// Null is logged and ignored. Any other pointer goes through FreeList, which logs unknown for a
// foreign or repeated free.
VOID SimWlanFreeMemory(PVOID memory) {
    Guard engine;
    if (memory == nullptr) {
        engine->Log("WlanFreeMemory null");
        return;
    }
    engine->Log("WlanFreeMemory " + engine->FreeList(memory));
}

DWORD SimWZCEnumInterfaces(LPWSTR server, void* keyTable) {
    FaultEffect fault;
    std::uint32_t cycle = 0;
    {
        Guard engine;
        // Advances the same cycle counter as WlanEnumInterfaces. There is no handle here, so every
        // call moves it on.
        cycle = engine->NextCycle();
        fault = FaultsFor(engine->scenario(), "WZCEnumInterfaces", 0, cycle);
    }
    Block(fault.blockMs);
    Guard engine;
    const std::string line = "WZCEnumInterfaces server=" + Pointer(server);
    // Here the null check comes before the scripted code, unlike in WlanOpenHandle.
    if (keyTable == nullptr) {
        engine->Log(line + Result(ERROR_INVALID_PARAMETER));
        return ERROR_INVALID_PARAMETER;
    }
    if (fault.code) {
        engine->Log(line + Result(*fault.code));
        return *fault.code;
    }
    // A local view of the caller's table: a count and a pointer to an array of key strings.
    struct KeyTable {
        DWORD count;
        wchar_t** keys;
    };
    auto* table = static_cast<KeyTable*>(keyTable);
    // Cleared before any answer below, so a nolist answer reports count 0 and null keys.
    table->count = 0;
    table->keys = nullptr;
    if (fault.noList) {
        engine->Log(line + Result(0) + " nolist");
        return ERROR_SUCCESS;
    }
    // The key array and its texts in one block, released by the caller with LocalFree.
    const std::vector<const InterfaceDef*> present = InterfacesIn(engine->scenario(), cycle);
    if (!present.empty()) {
        // 39 units per key text. LPTR zero-fills the block, so a copied text shorter than 39 units
        // ends with a zero.
        constexpr std::size_t kTextUnits = 39;
        // For example, two interfaces in a 64-bit process take 2*(8+78) = 172 bytes: 16 bytes of
        // pointers, then two 78-byte texts.
        const std::size_t size = present.size() * (sizeof(wchar_t*) + kTextUnits * sizeof(wchar_t));
        auto* block = static_cast<std::uint8_t*>(LocalAlloc(LPTR, size));
        if (block == nullptr) {
            engine->Log(line + Result(ERROR_NOT_ENOUGH_MEMORY));
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        auto** keys = reinterpret_cast<wchar_t**>(block);
        auto* texts = reinterpret_cast<wchar_t*>(block + present.size() * sizeof(wchar_t*));
        for (std::size_t i = 0; i < present.size(); ++i) {
            keys[i] = texts + i * kTextUnits;
            const std::string text = GuidText(present[i]->guid);
            // Each narrow character widens to one wchar_t.
            std::copy(text.begin(), text.end(), keys[i]);
        }
        table->keys = keys;
    }
    // With overclaim, the count can be nonzero while keys is null because nothing is present.
    table->count = static_cast<DWORD>(present.size() + fault.overclaim);
    engine->Log(line + Result(0) + " items=" + std::to_string(present.size()) +
                " cycle=" + std::to_string(cycle));
    return ERROR_SUCCESS;
}

DWORD SimWZCQueryInterface(LPWSTR server, DWORD inFlags, void* record, LPDWORD outFlags) {
    // The record starts with a pointer to the interface's GUID text. Bytes 4 up to this length
    // decide whether it is logged as zeroed or dirty.
    constexpr std::size_t kRecordLength = 104;
    // The interface the record names, by its GUID text.
    std::string guidText = "null";
    bool zeroed = false;
    if (record != nullptr) {
        auto* bytes = static_cast<std::uint8_t*>(record);
        wchar_t* text = nullptr;
        std::memcpy(&text, bytes, sizeof text);
        if (text != nullptr) {
            guidText.clear();
            // Reads at most 64 units, and non-ASCII units become ?, so the logged text stays
            // readable.
            for (std::size_t i = 0; i < 64 && text[i] != L'\0'; ++i) {
                guidText.push_back(text[i] < 128 ? static_cast<char>(text[i]) : '?');
            }
        }
        zeroed =
            std::all_of(bytes + 4, bytes + kRecordLength, [](std::uint8_t b) { return b == 0; });
    }
    GuidValue guid;
    // When the text does not parse, guidKnown is false, no interface matches, and the fault lookup
    // uses number 0.
    const bool guidKnown = ParseGuid(guidText, guid);
    FaultEffect fault;
    {
        Guard engine;
        const InterfaceDef* def = guidKnown ? FindInterface(engine->scenario(), guid) : nullptr;
        fault = FaultsFor(engine->scenario(), "WZCQueryInterface", def ? def->number : 0,
                          engine->Cycle());
    }
    Block(fault.blockMs);
    Guard engine;
    std::string line = "WZCQueryInterface server=" + Pointer(server) + " flags=" + Hex32(inFlags) +
                       " guid=" + guidText + " record=" +
                       (record == nullptr ? "null"
                        : zeroed          ? "zeroed"
                                          : "dirty") +
                       " outflags=" + (outFlags == nullptr ? "null" : Hex32(*outFlags));
    const std::uint32_t cycle = engine->Cycle();
    const InterfaceDef* def = nullptr;
    if (guidKnown) {
        // Matches only interfaces present in the current cycle. A known but absent interface gets
        // ERROR_NOT_FOUND.
        for (const InterfaceDef* present : InterfacesIn(engine->scenario(), cycle)) {
            if (present->guid == guid) {
                def = present;
            }
        }
    }
    DWORD code = ERROR_SUCCESS;
    if (record == nullptr || outFlags == nullptr) {
        code = ERROR_INVALID_PARAMETER;
    } else if (def == nullptr) {
        code = ERROR_NOT_FOUND;
    } else if (fault.code) {
        code = *fault.code;
    }
    if (code != ERROR_SUCCESS) {
        engine->Log(line + Result(code));
        return code;
    }
    *outFlags = inFlags;
    // outFlags is set before the nolist answer, so even that success echoes the requested flags.
    if (fault.noList) {
        engine->Log(line + Result(0) + " nolist");
        return ERROR_SUCCESS;
    }
    std::vector<Heard> heard = HeardBy(engine->scenario(), def->number, cycle);
    std::erase_if(heard, [](const Heard& h) { return h.ap->lists == Lists::Available; });
    // An 8-byte header holds the count, and each access point adds its own wzcLength. For example,
    // two access points with wzcLength 200 give 408 bytes.
    std::size_t size = 8;
    for (const Heard& h : heard) {
        size += h.ap->wzcLength;
    }
    auto* block = static_cast<std::uint8_t*>(LocalAlloc(LPTR, size));
    if (block == nullptr) {
        engine->Log(line + Result(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    auto put32 = [](std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, 4); };
    // The count includes overclaim, so it can exceed the records written.
    put32(block, static_cast<std::uint32_t>(heard.size() + fault.overclaim));
    std::uint8_t* at = block + 8;
    for (const Heard& h : heard) {
        const AccessPointDef& ap = *h.ap;
        put32(at, ap.wzcLength);
        std::memcpy(at + 8, ap.bssid.data(), 6);
        put32(at + 16, ap.ssidLength.value_or(static_cast<std::uint32_t>(ap.ssid.size())));
        std::memcpy(at + 20, ap.ssid.data(), ap.ssid.size());
        put32(at + 52, h.privacy);
        put32(at + 56, static_cast<std::uint32_t>(h.rssi));
        put32(at + 76, h.frequency);
        for (std::size_t r = 0; r < 8 && r < ap.rates.size(); ++r) {
            const std::uint16_t rate = ap.rates[r];
            // Keeps the low 7 bits of each rate and maps bit 0x8000 to 0x80, for at most 8 rates.
            // For example, 0x8016 becomes 0x96.
            at[100 + r] = static_cast<std::uint8_t>((rate & 0x7F) | ((rate & 0x8000) ? 0x80 : 0));
        }
        put32(at + 148, h.authMode);
        // Records are packed back to back, each advanced by its access point's own wzcLength.
        at += ap.wzcLength;
    }
    // The list goes into the interface's candidate pair; the other may carry a decoy.
    auto* bytes = static_cast<std::uint8_t*>(record);
    // Slot 2 puts the list at offset 72 and the decoy at 64; any other slot swaps them.
    const std::size_t listAt = def->wzcSlot == 2 ? 72 : 64;
    const std::size_t decoyAt = def->wzcSlot == 2 ? 64 : 72;
    put32(bytes + listAt, static_cast<std::uint32_t>(size));
    // The block address is stored in 32 bits, like the decoy addresses.
    put32(bytes + listAt + 4, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block)));
    // The decoy pair gets its length and an address: a no-access page, the engine's readable
    // buffer, or the scenario's literal address.
    if (def->decoy != DecoyKind::None) {
        const std::uint32_t address = def->decoy == DecoyKind::NoAccess ? engine->NoAccessAddress()
                                      : def->decoy == DecoyKind::Readable
                                          ? engine->ReadableAddress()
                                          : def->decoyAddress;
        put32(bytes + decoyAt, def->decoyLength);
        put32(bytes + decoyAt + 4, address);
    }
    line += Result(0) + " items=" + std::to_string(heard.size()) +
            " slot=" + std::to_string(def->wzcSlot);
    engine->Log(line);
    return ERROR_SUCCESS;
}

// Locks directly instead of using Guard, which would load the scenario just before Reset loads it
// again.
DWORD SimRadioReset(void) {
    Engine& engine = TheEngine();
    engine.Lock();
    engine.Reset();
    const bool error = engine.HasError();
    engine.Unlock();
    return error ? 1 : 0;
}

// Returns the size needed, including the terminator. It copies only when capacity is enough, so a
// caller can first pass null to learn the size.
DWORD SimRadioLog(char* buffer, DWORD capacity) {
    Guard engine;
    const std::string text = engine->LogText();
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (buffer != nullptr && capacity >= needed) {
        std::memcpy(buffer, text.c_str(), needed);
    }
    return needed;
}

// Counts lists still allocated, including those left over from before a reset.
DWORD SimRadioOutstanding(void) {
    Guard engine;
    return static_cast<DWORD>(engine->Outstanding());
}
}
