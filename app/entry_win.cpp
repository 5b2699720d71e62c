// Program entry point: the whole run is RunProgram, in the shell library.
#include <windows.h>

#include "app/startup_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    return zembrin::RunProgram(instance, commandLine);
}
