// The report of a fault that a guard of a window or dialog procedure took over: the module that
// holds the fault's address and the composed report text, as the crash dialog shows it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "support/crash_report.h"
#include "support/exception_guard_win.h"

namespace zembrin {

// --- finding the module of an address ---

// The two ways of listing the process's modules: the process-status functions of psapi.dll
// (the NT family) and the tool-help functions of kernel32.dll.
enum class ModuleRoute { kProcessStatus, kToolHelp };

// Loads the route's entry points (psapi.dll from the system folder only) unless that already
// succeeded once; true when all five resolved. A route that failed is tried again next time.
bool MakeRouteAvailable(ModuleRoute route);

// The first module of the process whose image holds address, listed through the route (which
// must be available); nothing when none does or the list cannot be read.
std::optional<ModuleInfo> FindModuleVia(ModuleRoute route, std::uint32_t address);

// The file name (without folder) of the module holding address, through this platform's route
// (the other route when that one is missing); kUnknownModuleName when no module holds it.
std::u16string FindModuleName(std::uint32_t address);

// The report of a fault: its code and address, the module, the registers and the two dumps.
std::u16string ComposeCrashReport(const FaultSnapshot& snapshot);

}  // namespace zembrin
