#include "support/crash_report_win.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

#include "support/system_win.h"
#include "support/text_util.h"
#include "support/text_win.h"

namespace zembrin {
namespace {

// A resolved entry point, converted to its own type.
template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& out) {
    const FARPROC address = GetProcAddress(module, name);
    if (address == nullptr) {
        return false;
    }
    out = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    return true;
}

// The process-status route: psapi.dll, loaded from the system folder and kept once complete.
struct ProcessStatusRoute {
    ModuleHandle library;
    DWORD(WINAPI* getModuleBaseName)(HANDLE, HMODULE, LPWSTR, DWORD) = nullptr;
    BOOL(WINAPI* enumProcessModules)(HANDLE, HMODULE*, DWORD, LPDWORD) = nullptr;
    DWORD(WINAPI* getModuleFileNameEx)(HANDLE, HMODULE, LPWSTR, DWORD) = nullptr;
    BOOL(WINAPI* enumProcesses)(DWORD*, DWORD, LPDWORD) = nullptr;
    BOOL(WINAPI* getModuleInformation)(HANDLE, HMODULE, LPMODULEINFO, DWORD) = nullptr;
    bool available = false;

    bool MakeAvailable() {
        if (available) {
            return true;
        }
        ModuleHandle loaded(LoadSystemLibrary(L"psapi.dll"));
        if (!loaded) {
            return false;
        }
        HMODULE module = loaded.get();
        if (!Resolve(module, "GetModuleBaseNameW", getModuleBaseName) ||
            !Resolve(module, "EnumProcessModules", enumProcessModules) ||
            !Resolve(module, "GetModuleFileNameExW", getModuleFileNameEx) ||
            !Resolve(module, "EnumProcesses", enumProcesses) ||
            !Resolve(module, "GetModuleInformation", getModuleInformation)) {
            return false;  // the library is released again
        }
        library = std::move(loaded);
        available = true;
        return true;
    }
};

// The tool-help route: entry points of the kernel32.dll that is loaded anyway. The module and
// process walks are the wide-character forms (the entries carry wide paths).
struct ToolHelpRoute {
    HANDLE(WINAPI* createSnapshot)(DWORD, DWORD) = nullptr;
    BOOL(WINAPI* moduleFirst)(HANDLE, LPMODULEENTRY32W) = nullptr;
    BOOL(WINAPI* moduleNext)(HANDLE, LPMODULEENTRY32W) = nullptr;
    BOOL(WINAPI* processFirst)(HANDLE, LPPROCESSENTRY32W) = nullptr;
    BOOL(WINAPI* processNext)(HANDLE, LPPROCESSENTRY32W) = nullptr;
    bool available = false;

    bool MakeAvailable() {
        if (available) {
            return true;
        }
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        available = kernel != nullptr &&
                    Resolve(kernel, "CreateToolhelp32Snapshot", createSnapshot) &&
                    Resolve(kernel, "Module32FirstW", moduleFirst) &&
                    Resolve(kernel, "Module32NextW", moduleNext) &&
                    Resolve(kernel, "Process32FirstW", processFirst) &&
                    Resolve(kernel, "Process32NextW", processNext);
        return available;
    }
};

// Both routes, each loaded on first use and kept.
struct ModuleRoutes {
    ProcessStatusRoute processStatus;
    ToolHelpRoute toolHelp;
};

ModuleRoutes routes;

// At most this many module handles are examined.
constexpr std::size_t kMaxModuleHandles = 4096;

std::optional<ModuleInfo> FindViaProcessStatus(std::uint32_t address) {
    const DWORD processId = GetCurrentProcessId();
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process == nullptr) {
        return std::nullopt;
    }
    std::optional<ModuleInfo> found;
    std::vector<HMODULE> handles(kMaxModuleHandles);
    DWORD needed = 0;
    if (routes.processStatus.enumProcessModules(
            process, handles.data(), static_cast<DWORD>(handles.size() * sizeof(HMODULE)),
            &needed)) {
        const std::size_t count = std::min<std::size_t>(needed / sizeof(HMODULE), handles.size());
        for (std::size_t i = 0; i < count && !found; ++i) {
            ModuleInfo module;
            module.processId = processId;
            module.handle =
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handles[i]));
            wchar_t path[MAX_PATH]{};
            const DWORD length =
                routes.processStatus.getModuleFileNameEx(process, handles[i], path, MAX_PATH);
            module.path = ToText(path, std::min<DWORD>(length, MAX_PATH - 1));
            MODULEINFO information{};
            if (routes.processStatus.getModuleInformation(process, handles[i], &information,
                                                          sizeof(information))) {
                module.base = static_cast<std::uint32_t>(
                    reinterpret_cast<std::uintptr_t>(information.lpBaseOfDll));
                module.imageSize = information.SizeOfImage;
            }
            if (ModuleContains(module, address)) {
                found = std::move(module);
            }
        }
    }
    CloseHandle(process);
    return found;
}

std::optional<ModuleInfo> FindViaToolHelp(std::uint32_t address) {
    HANDLE snapshot = routes.toolHelp.createSnapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<ModuleInfo> found;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = routes.toolHelp.moduleFirst(snapshot, &entry); more && !found;
         more = routes.toolHelp.moduleNext(snapshot, &entry)) {
        ModuleInfo module;
        module.processId = entry.th32ProcessID;
        module.handle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(entry.hModule));
        entry.szExePath[MAX_PATH - 1] = L'\0';
        module.path = ToText(entry.szExePath);
        module.imageSize = entry.modBaseSize;
        module.base =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(entry.modBaseAddr));
        if (ModuleContains(module, address)) {
            found = std::move(module);
        }
        entry.dwSize = sizeof(entry);
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

bool MakeRouteAvailable(ModuleRoute route) {
    return route == ModuleRoute::kProcessStatus ? routes.processStatus.MakeAvailable()
                                                : routes.toolHelp.MakeAvailable();
}

std::optional<ModuleInfo> FindModuleVia(ModuleRoute route, std::uint32_t address) {
    if (route == ModuleRoute::kProcessStatus) {
        return routes.processStatus.available ? FindViaProcessStatus(address) : std::nullopt;
    }
    return routes.toolHelp.available ? FindViaToolHelp(address) : std::nullopt;
}

std::u16string FindModuleName(std::uint32_t address) {
    const ModuleRoute preferred =
        IsWindowsNT() ? ModuleRoute::kProcessStatus : ModuleRoute::kToolHelp;
    const ModuleRoute other = preferred == ModuleRoute::kProcessStatus
                                  ? ModuleRoute::kToolHelp
                                  : ModuleRoute::kProcessStatus;
    std::optional<ModuleInfo> module;
    if (MakeRouteAvailable(preferred)) {
        module = FindModuleVia(preferred, address);
    } else if (MakeRouteAvailable(other)) {
        module = FindModuleVia(other, address);
    }
    if (!module) {
        return std::u16string(kUnknownModuleName);
    }
    return std::u16string(GetFileNamePart(module->path));
}

std::u16string ComposeCrashReport(const FaultSnapshot& snapshot) {
    const CONTEXT& context = snapshot.context;
    CrashFacts facts;
    facts.exceptionCode = snapshot.record.ExceptionCode;
    facts.exceptionAddress = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(snapshot.record.ExceptionAddress));
    facts.moduleName = FindModuleName(facts.exceptionAddress);
    facts.eax = context.Eax;
    facts.ebx = context.Ebx;
    facts.ecx = context.Ecx;
    facts.edx = context.Edx;
    facts.esi = context.Esi;
    facts.edi = context.Edi;
    facts.ebp = context.Ebp;
    facts.esp = context.Esp;
    facts.eip = context.Eip;
    if (snapshot.stackRead) {
        facts.stackBytes = snapshot.stack;
    }
    if (snapshot.codeRead) {
        facts.codeBytes = snapshot.code;
    }
    return FormatCrashReport(facts);
}

}  // namespace zembrin
