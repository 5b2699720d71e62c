#include "app/tray_service_commands_win.h"

#include <string>
#include <utility>

#include "app/main_window_win.h"
#include "app/service_restart.h"
#include "app/service_restart_win.h"
#include "resources/resource_ids.h"
#include "support/error_win.h"
#include "support/language_win.h"
#include "support/system_win.h"
#include "support/text_win.h"

namespace zembrin {

namespace {

// The caption of the program's own questions and results.
constexpr wchar_t kCaption[] = L"Zembrin";
// The Options popup of the main menu, which holds the restart command.
constexpr int kOptionsPopup = 3;

void EnableRestartCommand(MainWindow& window, bool enabled) {
    if (HMENU menu = GetMenu(window.Window())) {
        EnableMenuItem(GetSubMenu(menu, kOptionsPopup), IDM_RESTART_SERVICE,
                       MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

void ShowRestartFailure(HWND owner, DWORD code) {
    const std::u16string text =
        ComposeRestartFailure(Language().LoadText(IDS_RESTART_FAILED),
                              static_cast<std::int32_t>(code), FormatErrorText(code));
    MessageBoxW(owner, WidePtr(text), kCaption, MB_ICONWARNING);
}

// The wait cursor at once when the mouse is over the window; WM_SETCURSOR keeps it there.
void ShowWaitCursor(HWND window) {
    POINT cursor{};
    RECT area{};
    if (GetCursorPos(&cursor) && GetWindowRect(window, &area) && PtInRect(&area, cursor)) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
}

}  // namespace

void FlipTrayIcon(MainWindow& window, UINT) {
    window.Options().TrayIcon ^= 1;
    window.UpdateCommandStates(nullptr);
    window.ApplyTrayOption();
}

void RestartWirelessService(MainWindow& window, UINT) {
    ServiceRestart& restart = window.Restart();
    if (restart.Running()) {
        return;
    }
    HWND owner = window.Window();
    if (MessageBoxW(owner,
                    reinterpret_cast<const wchar_t*>(Language().LoadText(IDS_RESTART_QUESTION)),
                    kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    const std::u16string name(WirelessServiceName(IsVistaOrLater()));
    ServiceFunctions functions;
    if (!LoadServiceFunctions(functions)) {
        return;  // without the service functions the command ends silently
    }
    if (!restart.Start(std::move(functions), name, owner, UM_SERVICE_RESTARTED)) {
        ShowRestartFailure(owner, GetLastError());
        return;
    }
    EnableRestartCommand(window, false);
    ShowWaitCursor(owner);
}

void OnServiceRestarted(MainWindow& window) {
    ServiceRestart& restart = window.Restart();
    if (!restart.Running()) {
        return;
    }
    // The worker has ended; the service functions are released here.
    const DWORD result = restart.Finish();
    EnableRestartCommand(window, true);
    HWND owner = window.Window();
    if (result != ERROR_SUCCESS) {
        ShowRestartFailure(owner, result);
        return;
    }
    MessageBoxW(owner, reinterpret_cast<const wchar_t*>(Language().LoadText(IDS_RESTART_DONE)),
                kCaption, MB_ICONINFORMATION);
    // The old client belongs to the service that was stopped. After the exit sequence there is
    // none to renew.
    if (window.Scan() != nullptr) {
        window.Scan()->CloseClient();
        window.Scan()->OpenClient();
    }
}

}  // namespace zembrin
