#include "scan/wzc_api_win.h"

#include <cstring>

namespace zembrin {

void WzcInterfaceRecord::Prepare(const wchar_t* guidText) {
    bytes.fill(0);
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(guidText));
    std::memcpy(bytes.data(), &address, sizeof address);
}

namespace {

// Whether every page of the range is committed and readable. Some implementations of the read
// below copy from reserved or no-access pages without failing, so the pages are asked first;
// guard pages are never touched.
bool PagesAreReadable(std::uintptr_t address, std::uint32_t length) {
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const std::uintptr_t end = address + length;
    if (end < address) {
        return false;
    }
    while (address < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) == 0 ||
            info.State != MEM_COMMIT || (info.Protect & kReadable) == 0 ||
            (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) {
            return false;
        }
        const auto regionEnd = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
        if (regionEnd <= address) {
            return false;
        }
        address = regionEnd;
    }
    return true;
}

}  // namespace

bool CanReadMemory(std::uint32_t address, std::uint32_t length) {
    std::array<std::uint8_t, kWzcProbeLength> scratch;
    if (length > scratch.size() || !PagesAreReadable(address, length)) {
        return false;
    }
    SIZE_T read = 0;
    return ReadProcessMemory(GetCurrentProcess(),
                             reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)),
                             scratch.data(), length, &read) != 0 &&
           read == length;
}

std::optional<WzcBssidBlock> FindBssidList(const WzcInterfaceRecord& record) {
    const std::array<WzcCandidate, 2> candidates = ReadWzcCandidates(record.bytes);
    const std::optional<std::size_t> chosen = ChooseWzcCandidate(
        candidates, [](std::uint32_t address) { return CanReadMemory(address, kWzcProbeLength); });
    if (!chosen) {
        return std::nullopt;
    }
    const WzcCandidate& candidate = candidates[*chosen];
    return WzcBssidBlock{
        reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(candidate.address)),
        candidate.length};
}

WzcApiTable::WzcApiTable(LibraryLoader loader) : loader_(loader) {}

WzcApiTable::~WzcApiTable() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}

bool WzcApiTable::EnsureLoaded() {
    LockGuard guard(lock_);
    if (module_ == nullptr && loader_ != nullptr) {
        module_ = loader_(L"Wzcsapi.dll");
        if (module_ != nullptr) {
            enumInterfaces_ = reinterpret_cast<EnumInterfacesFn>(
                reinterpret_cast<void*>(GetProcAddress(module_, "WZCEnumInterfaces")));
            queryInterface_ = reinterpret_cast<QueryInterfaceFn>(
                reinterpret_cast<void*>(GetProcAddress(module_, "WZCQueryInterface")));
        }
    }
    return module_ != nullptr;
}

DWORD WzcApiTable::EnumInterfaces(WzcKeyTable* table) {
    EnsureLoaded();
    if (enumInterfaces_ == nullptr) {
        return kWzcCallMissing;
    }
    return enumInterfaces_(nullptr, table);
}

DWORD WzcApiTable::QueryInterface(WzcInterfaceRecord* record, DWORD* flags) {
    EnsureLoaded();
    if (queryInterface_ == nullptr) {
        return kWzcCallMissing;
    }
    *flags = kWzcQueryFlags;
    return queryInterface_(nullptr, kWzcQueryFlags, record->bytes.data(), flags);
}

}  // namespace zembrin
