// The running program's paths, the Windows version, and loading optional system libraries from
// the system folder only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace zembrin {

// The full path of the running executable.
std::u16string GetExePath();
// The executable's folder without a trailing backslash (the path unchanged if it has none).
std::u16string GetExeFolder();
// The Windows folder, asked once and then served from a cache.
const std::u16string& GetWindowsFolder();
// The system folder ("...\system32"), where optional system libraries are taken from.
std::u16string GetSystemFolder();

// The parts of the system's version record the program looks at.
struct OsVersion {
    DWORD platformId = 0;  // 2 for the NT family
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
};

// The version record as the system reports it to this program. (Newer systems report at most
// 6.2 to a program whose manifest does not name them; the tests below only ask for "above 5".)
OsVersion QueryOsVersion();
// QueryOsVersion's answer, asked on the first call and cached for the rest of the run.
const OsVersion& CachedOsVersion();

inline bool IsWindowsNT(const OsVersion& version) {
    return version.platformId == VER_PLATFORM_WIN32_NT;
}
inline bool IsVistaOrLater(const OsVersion& version) {
    return version.major > 5;
}
inline bool IsWindowsNT() {
    return IsWindowsNT(CachedOsVersion());
}
inline bool IsVistaOrLater() {
    return IsVistaOrLater(CachedOsVersion());
}

// Loads an optional system library ("wlanapi.dll") from the system folder only, never from the
// program's folder or the current directory: with LOAD_LIBRARY_SEARCH_SYSTEM32 where the system
// supports it (AddDllDirectory exists), otherwise by its full path in the system folder. name must
// be a plain file name; anything with a folder or drive part is refused (ERROR_INVALID_PARAMETER).
// Returns null on failure (the last error says why); the caller frees the module.
HMODULE LoadSystemLibrary(const wchar_t* name);
// The same through a chosen route: searchFlag true uses LOAD_LIBRARY_SEARCH_SYSTEM32, false the
// full path. LoadSystemLibrary picks the route from the system's abilities.
HMODULE LoadSystemLibraryVia(const wchar_t* name, bool searchFlag);
// Loads a system library as data only (message tables, resources) by its full path in the
// system folder.
HMODULE LoadSystemDataFile(const wchar_t* name);
// The full path of name in the system folder; empty when name is not a plain file name.
std::u16string SystemLibraryPath(const wchar_t* name);

// The address of a function in a system library the program needs only now and then (the
// shell's open verb, the save dialog): the library is loaded from the system folder when first
// asked for, so that start-up does not pay for loading and starting it, and it stays loaded for
// the rest of the run. Null when the library or the function cannot be had (the last error says
// why).
FARPROC LoadSystemFunction(const wchar_t* library, const char* name);

// LoadSystemFunction with the function's own type: SystemFunction<decltype(&ShellExecuteW)>(...).
template <typename FunctionPointer>
FunctionPointer SystemFunction(const wchar_t* library, const char* name) {
    static_assert(std::is_pointer_v<FunctionPointer> &&
                  std::is_function_v<std::remove_pointer_t<FunctionPointer>>);
    return reinterpret_cast<FunctionPointer>(
        reinterpret_cast<void*>(LoadSystemFunction(library, name)));
}

struct ModuleDeleter {
    void operator()(HMODULE module) const {
        if (module) {
            FreeLibrary(module);
        }
    }
};
// Owns a loaded module.
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

}  // namespace zembrin
