// Start-up and the message loop: the common controls, the three switches, the run without a
// window ("/export", app/export_run_win.h), the hand-over to a hidden earlier instance, the main
// window and the loop that runs until the exit sequence posts the quit message.
#pragma once

#include <windows.h>

#include <string_view>

#include "support/containers.h"

namespace zembrin {

class MainWindow;

// Exit codes of the program.
constexpr int kExitSuccess = 0;
// The common controls could not be prepared, the main window could not be made, or
// "/savelangfile" could not write the language file; a fault that the user chose to end the
// program at also ends it with this code.
constexpr int kExitFailure = 1;

// The command-line switches, whole words in any case.
inline constexpr std::u16string_view kSaveLanguageFileSwitch = u"/savelangfile";
inline constexpr std::u16string_view kDeleteRegKeySwitch = u"/deleteregkey";
inline constexpr std::u16string_view kNoSaveLoadSwitch = u"/nosaveload";

struct Switches {
    bool saveLanguageFile = false;  // write the language file and end; wins over deleteRegKey
    bool deleteRegKey = false;      // load the language file and end
    bool noSaveLoad = false;        // neither read nor write the settings file
};
Switches ReadSwitches(const StringList& words);

// Loads InitCommonControlsEx from comctl32 and asks for every class of that version; without
// the library or the entry point, InitCommonControls stands in and counts as success. False
// only when InitCommonControlsEx answered false.
bool PrepareCommonControls();

// An earlier instance's main window that sits hidden in the notification area is shown (posted
// UM_SHOW_WINDOW) and true is returned: this start ends there. A visible earlier instance, or
// none, lets this start go on.
bool HandOverToHiddenInstance(const wchar_t* className = L"Zembrin");

// Registers the main window's class: the window thunk, the program's icon, the button-face
// background, no cursor and no menu.
bool RegisterMainWindowClass(HINSTANCE instance, const MainWindow& window);

// Creates the main window (all of its creation runs inside), shows it (maximized when its
// saved placement says so) and loads the accelerators. False when it could not be created.
bool CreateMainWindow(HINSTANCE instance, MainWindow& window);

// Runs the loop until the quit message: accelerators first (for the main window, also while the
// find dialog has the focus), then the find dialog, then the main window's dialog keys, then the
// usual translation and dispatch. The quit message's code, or kExitSuccess when GetMessageW fails.
int RunMessageLoop(MainWindow& window);

// The whole run: commandLine holds the arguments without the program's name. The exit code (an
// export run's are in app/export_run.h).
int RunProgram(HINSTANCE instance, const wchar_t* commandLine);

}  // namespace zembrin
