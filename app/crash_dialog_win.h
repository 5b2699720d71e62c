// The crash dialog: what the guards of the window and dialog procedures do with a fault they
// took over. It shows the fault's report (support/crash_report_win.h) in dialog IDD_CRASH (Copy,
// Continue, Terminate) and ends the process with exit code 1 when the user chooses Terminate.
#pragma once

#include <windows.h>

#include <string>

#include "support/exception_guard_win.h"

namespace zembrin {

// --- the dialog ---

// The identifiers that end the crash dialog.
inline constexpr INT_PTR kCrashContinue = IDOK;       // 1
inline constexpr INT_PTR kCrashTerminate = IDCANCEL;  // 2: also the Esc key and the close box

// Runs dialog IDD_CRASH of the executable modally with the report in its text box; its end value
// (-1 when it could not be created).
INT_PTR RunCrashDialog(const std::u16string& report, HWND owner);

// Stands in for RunCrashDialog (tests answer without a modal dialog); null restores the dialog.
using CrashDialogRunner = INT_PTR (*)(const std::u16string& report, HWND owner, void* context);
void SetCrashDialogRunner(CrashDialogRunner runner, void* context);

// Shows the report of a fault, owned by the window whose handler faulted, unless a crash dialog
// is already open: then nothing is shown and the earlier answer stands. Keeps a copy of the
// snapshot and stores the dialog's answer as the last result, which it returns.
INT_PTR ShowCrashDialog(const FaultSnapshot& snapshot, HWND owner);
// True while a crash dialog is open.
bool IsCrashDialogShowing();
// The answer of the last crash dialog; 0 before any.
INT_PTR LastCrashResult();
// The copy of the fault the last crash dialog reported.
const FaultSnapshot& SavedCrashSnapshot();

// What a thunk does after its guard took a fault: ShowCrashDialog, then, when the last result
// is kCrashTerminate, TerminateAfterFault. Otherwise it returns and the thunk goes on.
void HandleGuardedFault(const FaultSnapshot& snapshot, HWND owner);

// --- ending the process after a fault ---

// Runs just before the process ends after the Terminate choice, for what must not be left
// behind (such as the notification-area icon). It must not save settings. It runs guarded: a
// fault in it does not change the exit code.
using TerminationHook = void (*)(void* context);
void SetTerminationHook(TerminationHook hook, void* context);

// True once the process is ending after a fault: nothing may be saved any more.
bool TerminationRequested();

// Ends the process at once with exit code 1, after the termination hook; no settings are
// written, no destructors or exit routines run.
[[noreturn]] void TerminateAfterFault();

}  // namespace zembrin
