// Runs one disabled case of this test program in a child process and reports its exit code, for
// behaviour that ends or kills the process (unhandled faults, the terminate choice).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace zembrin::test {

// The full path of this test program.
inline std::wstring OwnPath() {
    wchar_t exe[MAX_PATH]{};
    const DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(exe, length) : std::wstring();
}

// The child's exit code, or nothing when it could not be started or did not end within a minute
// (it is then terminated). The case is named "Suite.DISABLED_Case"; exe is this test program or
// a copy of it.
inline std::optional<DWORD> RunChildCase(const std::wstring& caseName,
                                         const std::wstring& exe = OwnPath()) {
    if (exe.empty()) {
        return std::nullopt;
    }
    std::wstring commandLine =
        L"\"" + exe + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + caseName;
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

// The exit code of a child case that ran to its end without a failure (gtest's own 0 could also
// come from a process the system ended).
inline constexpr DWORD kChildSurvived = 42;

// In a child case: ends the process with kChildSurvived, or 2 after a failed expectation.
inline void EndChild() {
    ExitProcess(::testing::Test::HasFailure() ? 2 : kChildSurvived);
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
