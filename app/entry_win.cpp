// Program entry point: the whole run is RunProgram, in the shell library.
#include <windows.h>

#include <cstdlib>

#include "app/startup_win.h"

// The program has no console to explain a C++ exception that reaches std::terminate (none
// should: the guards of the window and dialog procedures and of the scan thread take them).
// Ending at once in place of the library's own handler keeps its message printing and its name
// demangler out of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    return zembrin::RunProgram(instance, commandLine);
}
