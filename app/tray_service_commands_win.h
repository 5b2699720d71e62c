// The commands of the notification icon and of the wireless service restart, and what the main
// window does when a restart has ended.
#pragma once

#include <windows.h>

namespace zembrin {

class MainWindow;

// The restart's result, posted by its worker to the main window: wParam is the error code.
constexpr UINT UM_SERVICE_RESTARTED = WM_USER + 90;  // 1114

// 40025: flips TrayIcon, updates the check marks and adds or removes the icon.
void FlipTrayIcon(MainWindow& window, UINT command);

// 40033 (Options menu, Ctrl+R): asks, then stops and starts the wireless service on a worker
// thread. Meanwhile the command is disabled, the window shows the wait cursor and goes on
// scanning; UM_SERVICE_RESTARTED ends it with OnServiceRestarted.
void RestartWirelessService(MainWindow& window, UINT command);

// On UM_SERVICE_RESTARTED: the result box, and after a success the WLAN client reopened with the
// start-up version; the command is enabled again.
void OnServiceRestarted(MainWindow& window);

}  // namespace zembrin
