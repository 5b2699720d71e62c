/*
 * Shows a fault's report in a modal dialog, records the user's answer and, on Terminate, ends the
 * process. All state sits in one file-scope CrashState that only the user-interface thread
 * touches. ShowCrashDialog saves the snapshot and builds the report from it. It then runs either
 * the installed runner or the real dialog, whose procedure gets the report through lParam.
 * HandleGuardedFault chains the dialog and the termination. TerminateAfterFault raises the
 * terminating flag before it runs the hook, so the hook already sees TerminationRequested as true.
 */
#include "app/crash_dialog_win.h"

#include "resources/resource_ids.h"
#include "support/crash_report_win.h"
#include "support/text_win.h"
#include "support/window_util_win.h"

namespace zembrin {
namespace {

INT_PTR CALLBACK CrashDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            CenterWindow(dialog);
            // lParam is the address that RunCrashDialog passed to DialogBoxParamW. The caller's
            // string is alive for the whole modal run.
            const auto* report = reinterpret_cast<const std::u16string*>(lParam);
            SetDlgItemTextW(dialog, IDC_CRASH_REPORT, WidePtr(*report));
            SetFocus(GetDlgItem(dialog, IDC_CRASH_REPORT));
            // Returning TRUE would let the dialog manager move the focus to its default control.
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_CRASH_COPY: {
                    HWND edit = GetDlgItem(dialog, IDC_CRASH_REPORT);
                    // Selecting characters 0 to 65535 covers the report, so WM_COPY puts all of it
                    // on the clipboard.
                    SendMessageW(edit, EM_SETSEL, 0, 65535);
                    SendMessageW(edit, WM_COPY, 0, 0);
                    // A start of -1 removes the selection again after the copy.
                    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
                    return TRUE;
                }
                case IDOK:
                    EndDialog(dialog, kCrashContinue);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, kCrashTerminate);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

// The state of the crash dialog and of the ending after a fault. Only the user-interface thread
// shows the dialog.
struct CrashState {
    FaultSnapshot saved;  // the fault the last dialog reported
    bool showing = false;
    INT_PTR lastResult = 0;
    CrashDialogRunner runner = nullptr;
    void* runnerContext = nullptr;
    TerminationHook terminationHook = nullptr;
    void* terminationContext = nullptr;
    volatile LONG terminating = 0;
};

CrashState crashState;

}  // namespace

INT_PTR RunCrashDialog(const std::u16string& report, HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CRASH), owner,
                           CrashDialogProc, reinterpret_cast<LPARAM>(&report));
}

void SetCrashDialogRunner(CrashDialogRunner runner, void* context) {
    crashState.runner = runner;
    crashState.runnerContext = context;
}

INT_PTR ShowCrashDialog(const FaultSnapshot& snapshot, HWND owner) {
    // A fault raised while the dialog's own message loop runs arrives here. It gets the previous
    // dialog's answer, or 0 before any dialog, instead of a second dialog.
    if (crashState.showing) {
        return crashState.lastResult;
    }
    // The report is composed from this saved copy, which SavedCrashSnapshot also hands out while
    // the dialog is open.
    crashState.saved = snapshot;
    crashState.showing = true;
    INT_PTR result = -1;
    try {
        const std::u16string report = ComposeCrashReport(crashState.saved);
        result = crashState.runner ? crashState.runner(report, owner, crashState.runnerContext)
                                   : RunCrashDialog(report, owner);
    } catch (...) {
        result = -1;  // no memory for the report: as if the dialog could not be created
    }
    // The flag is cleared on every path, including a failed report, so a later fault can show the
    // dialog again.
    crashState.showing = false;
    crashState.lastResult = result;
    return result;
}

bool IsCrashDialogShowing() {
    return crashState.showing;
}

INT_PTR LastCrashResult() {
    return crashState.lastResult;
}

const FaultSnapshot& SavedCrashSnapshot() {
    return crashState.saved;
}

void HandleGuardedFault(const FaultSnapshot& snapshot, HWND owner) {
    ShowCrashDialog(snapshot, owner);
    // This is the same value ShowCrashDialog returned; on re-entry the earlier answer decides.
    if (LastCrashResult() == kCrashTerminate) {
        TerminateAfterFault();
    }
}

void SetTerminationHook(TerminationHook hook, void* context) {
    crashState.terminationHook = hook;
    crashState.terminationContext = context;
}

bool TerminationRequested() {
    return crashState.terminating != 0;
}

void TerminateAfterFault() {
    // Raised before the hook runs, so TerminationRequested is already true inside the hook and
    // nothing saves.
    InterlockedExchange(&crashState.terminating, 1);
    if (crashState.terminationHook != nullptr) {
        auto hook = [] { crashState.terminationHook(crashState.terminationContext); };
        FaultSnapshot ignored;
        // A fault inside the hook is caught by the guard, and its snapshot is dropped, so the exit
        // code stays 1.
        RunGuardedCall(hook, ignored);
    }
    TerminateProcess(GetCurrentProcess(), 1);
    // Reached only if TerminateProcess returned.
    ExitProcess(1);
}

}  // namespace zembrin
