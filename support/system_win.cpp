#include "support/system_win.h"

#include "support/text_win.h"

#include <vector>

namespace zembrin {

namespace {

// Paths of the system may exceed MAX_PATH; the buffer grows until the answer fits.
constexpr DWORD kLongestPath = 32768;

bool IsPlainFileName(const wchar_t* name) {
    if (!name || !*name) {
        return false;
    }
    for (const wchar_t* c = name; *c; ++c) {
        if (*c == L'\\' || *c == L'/' || *c == L':') {
            return false;
        }
    }
    return true;
}

bool SystemSupportsSearchFlags() {
    static const bool supported = [] {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        return kernel && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
    }();
    return supported;
}

}  // namespace

std::u16string GetExePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD count = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (count == 0) {
            return {};
        }
        if (count < size) {
            return ToText(buffer.data(), count);
        }
        if (size >= kLongestPath) {
            return {};
        }
        buffer.resize(size * 2);
    }
}

std::u16string GetExeFolder() {
    std::u16string path = GetExePath();
    const std::size_t slash = path.rfind(u'\\');
    if (slash != std::u16string::npos) {
        path.resize(slash);
    }
    return path;
}

const std::u16string& GetWindowsFolder() {
    static const std::u16string folder = [] {
        wchar_t buffer[MAX_PATH];
        const UINT count = GetWindowsDirectoryW(buffer, MAX_PATH);
        if (count == 0) {
            return std::u16string();
        }
        if (count < MAX_PATH) {
            return ToText(buffer, count);
        }
        std::vector<wchar_t> large(count);
        const UINT again = GetWindowsDirectoryW(large.data(), count);
        return again > 0 && again < count ? ToText(large.data(), again) : std::u16string();
    }();
    return folder;
}

std::u16string GetSystemFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT count = GetSystemDirectoryW(buffer, MAX_PATH);
    if (count == 0) {
        return {};
    }
    if (count < MAX_PATH) {
        return ToText(buffer, count);
    }
    std::vector<wchar_t> large(count);
    const UINT again = GetSystemDirectoryW(large.data(), count);
    return again > 0 && again < count ? ToText(large.data(), again) : std::u16string();
}

OsVersion QueryOsVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    OsVersion version;
    if (GetVersionExW(&info)) {
        version.platformId = info.dwPlatformId;
        version.major = info.dwMajorVersion;
        version.minor = info.dwMinorVersion;
        version.build = info.dwBuildNumber;
    }
    return version;
}

const OsVersion& CachedOsVersion() {
    static const OsVersion version = QueryOsVersion();
    return version;
}

std::u16string SystemLibraryPath(const wchar_t* name) {
    if (!IsPlainFileName(name)) {
        return {};
    }
    std::u16string path = GetSystemFolder();
    if (path.empty()) {
        return {};
    }
    if (path.back() != u'\\') {
        path += u'\\';
    }
    path += ToText(name);
    return path;
}

HMODULE LoadSystemLibraryVia(const wchar_t* name, bool searchFlag) {
    if (!IsPlainFileName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (searchFlag) {
        return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    const std::u16string path = SystemLibraryPath(name);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    return LoadLibraryExW(WidePtr(path), nullptr, 0);
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    return LoadSystemLibraryVia(name, SystemSupportsSearchFlags());
}

FARPROC LoadSystemFunction(const wchar_t* library, const char* name) {
    // The reference taken here is never given back: a function pointer taken from the library
    // may be called at any time until the process ends.
    HMODULE module = LoadSystemLibrary(library);
    return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

HMODULE LoadSystemDataFile(const wchar_t* name) {
    const std::u16string path = SystemLibraryPath(name);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(WidePtr(path), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

}  // namespace zembrin
