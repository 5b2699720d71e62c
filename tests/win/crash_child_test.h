// Child cases: behaviour that ends or kills its process (unhandled faults, the terminate choice)
// runs in a second copy of this test program, and the test checks its exit code.
//
// A child case is a function registered at namespace scope with ZEMBRIN_CHILD_CASE. When the
// program is started with --zembrin-child=<name>, that function runs while the program is
// being initialised, before any test, and its result is the process's exit code. Child cases
// are no tests of their own, so the test list holds only real tests.
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace zembrin::test {

// The exit code of a child case that ran to its end with every check passed (0 could also come
// from a process the system ended).
inline constexpr DWORD kChildSurvived = 42;
// The exit code of a child case with a failed check.
inline constexpr DWORD kChildFailed = 2;

using ChildBody = DWORD (*)();

// Runs body and ends the process with its result when the command line names the case.
class ChildCase {
  public:
    ChildCase(const wchar_t* name, ChildBody body) {
        const std::wstring_view commandLine = GetCommandLineW();
        const std::wstring wanted = std::wstring(L"--zembrin-child=") + name;
        const std::size_t at = commandLine.find(wanted);
        if (at == std::wstring_view::npos) {
            return;
        }
        const std::size_t end = at + wanted.size();
        if (end < commandLine.size() && commandLine[end] != L' ') {
            return;  // a longer name that starts with this one
        }
        ExitProcess(body());
    }
};

#define ZEMBRIN_CHILD_CASE(name, body) \
    const ::zembrin::test::ChildCase name##ChildCase(L## #name, body)

// Checks inside a child case: a failed one is printed and makes ChildResult() kChildFailed.
inline int& ChildFailures() {
    static int failures = 0;
    return failures;
}
inline bool ChildCheck(bool ok, const char* what) {
    if (!ok) {
        ++ChildFailures();
        std::fprintf(stderr, "child check failed: %s\n", what);
    }
    return ok;
}
inline DWORD ChildResult() {
    return ChildFailures() == 0 ? kChildSurvived : kChildFailed;
}

// The full path of this test program.
inline std::wstring OwnPath() {
    wchar_t exe[MAX_PATH]{};
    const DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(exe, length) : std::wstring();
}

// Runs child case name in exe (this test program or a copy of it) and returns its exit code;
// nothing when it could not be started or did not end within a minute (it is then terminated).
inline std::optional<DWORD> RunChildCase(const std::wstring& name,
                                         const std::wstring& exe = OwnPath()) {
    if (exe.empty()) {
        return std::nullopt;
    }
    std::wstring commandLine = L"\"" + exe + L"\" --zembrin-child=" + name;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return std::nullopt;
    }
    CloseHandle(process.hThread);
    std::optional<DWORD> result;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) {
            result = code;
        }
    } else {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hProcess);
    return result;
}

// In a child: a fault nobody handles ends the process with the fault's code, without the
// system's error box or debugger (the top-level filter answers "execute handler", which ends
// the process).
inline LONG WINAPI EndWithTheFaultCode(EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER;
}
inline void QuietUnhandledFaults() {
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    SetUnhandledExceptionFilter(EndWithTheFaultCode);
}

}  // namespace zembrin::test
