#include "app/startup_win.h"

#include <commctrl.h>

#include <utility>

#include "app/export_run_win.h"
#include "app/export_switches.h"
#include "app/main_window_win.h"
#include "resources/resource_ids.h"
#include "support/command_line.h"
#include "support/language_win.h"
#include "support/language_writer_win.h"
#include "support/text_win.h"

namespace zembrin {

namespace {

constexpr DWORD kAllControlClasses = 0xFF;

}  // namespace

Switches ReadSwitches(const StringList& words) {
    Switches switches;
    switches.saveLanguageFile = FindArgument(words, kSaveLanguageFileSwitch) >= 0;
    switches.deleteRegKey = FindArgument(words, kDeleteRegKeySwitch) >= 0;
    switches.noSaveLoad = FindArgument(words, kNoSaveLoadSwitch) >= 0;
    return switches;
}

bool PrepareCommonControls() {
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // comctl32 is linked into the program already; this only takes another reference.
    HMODULE library = LoadLibraryW(L"comctl32.dll");
    InitFunction init = nullptr;
    if (library != nullptr) {
        init = reinterpret_cast<InitFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControlsEx")));
    }
    bool prepared = true;
    if (init != nullptr) {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof(controls);
        controls.dwICC = kAllControlClasses;
        prepared = init(&controls) != FALSE;
    } else {
        InitCommonControls();
    }
    if (library != nullptr) {
        FreeLibrary(library);
    }
    return prepared;
}

bool HandOverToHiddenInstance(const wchar_t* className) {
    HWND earlier = FindWindowW(className, nullptr);
    if (earlier == nullptr || IsWindowVisible(earlier)) {
        return false;
    }
    // This process may bring a window to the front, the earlier one may not: it is given the
    // right, so that its window comes up in front rather than behind the others.
    DWORD earlierProcess = 0;
    if (GetWindowThreadProcessId(earlier, &earlierProcess) != 0) {
        AllowSetForegroundWindow(earlierProcess);
    }
    PostMessageW(earlier, UM_SHOW_WINDOW, 0, 0);
    return true;
}

bool RegisterMainWindowClass(HINSTANCE instance, const MainWindow& window) {
    WNDCLASSW windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = WindowProcThunk;
    windowClass.hInstance = instance;
    windowClass.hIcon = window.LargeIcon();
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = WidePtr(window.ClassName());
    return RegisterClassW(&windowClass) != 0;
}

bool CreateMainWindow(HINSTANCE instance, MainWindow& window) {
    // The menu bar goes in with the window: attached afterwards, it would make the system frame
    // the new window a second time.
    HMENU menu = Language().LoadTranslatedMenu(IDR_MAIN_MENU);
    HWND handle =
        CreateWindowExW(0, WidePtr(window.ClassName()), kMainWindowClass, WS_OVERLAPPEDWINDOW, 0, 0,
                        640, 480, nullptr, menu, instance, &window);
    if (handle == nullptr) {
        // A window that got as far as existing took its menu with it.
        if (menu != nullptr && IsMenu(menu)) {
            DestroyMenu(menu);
        }
        return false;
    }
    // The caller's show command is not used: the saved placement decides.
    ShowWindow(handle, window.SavedShowState() == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOW);
    UpdateWindow(handle);
    window.LoadAcceleratorTable(instance);
    window.ScheduleScanningStart();
    return true;
}

int RunMessageLoop(MainWindow& window) {
    MSG message{};
    while (true) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            return static_cast<int>(message.wParam);
        }
        if (got == -1) {
            return kExitSuccess;
        }
        HWND main = window.Window();
        if (main != nullptr && window.Accelerators() != nullptr &&
            TranslateAcceleratorW(main, window.Accelerators(), &message)) {
            continue;
        }
        HWND find = window.FindDialog();
        if (find != nullptr && IsDialogMessageW(find, &message)) {
            continue;
        }
        if (main != nullptr && IsDialogMessageW(main, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int RunProgram(HINSTANCE instance, const wchar_t* commandLine) {
    if (!PrepareCommonControls()) {
        MessageBoxW(nullptr, L"Error: Cannot load the common control classes.", L"Error",
                    MB_ICONWARNING);
        return kExitFailure;
    }
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    StringList words;
    MainWindowConfig config;
    config.commandLine = &words;
    MainWindow window(std::move(config));
    SplitCommandLine(words, commandLine != nullptr ? AsText(commandLine) : std::u16string_view());
    const Switches switches = ReadSwitches(words);
    if (switches.saveLanguageFile) {
        return SaveLanguageTemplate(Language().Module(), Language().Path()) ? kExitSuccess
                                                                            : kExitFailure;
    }
    Language().Load();
    if (switches.deleteRegKey) {
        return kExitSuccess;
    }
    // Before the hand-over: a hidden earlier instance must not take an export run's place.
    const ExportSwitches exportSwitches = ReadExportSwitches(words);
    if (exportSwitches.requested) {
        return RunExportCommand(exportSwitches, switches.noSaveLoad);
    }
    if (HandOverToHiddenInstance()) {
        return kExitSuccess;
    }
    RegisterMainWindowClass(instance, window);
    if (!CreateMainWindow(instance, window)) {
        return kExitFailure;
    }
    RunMessageLoop(window);
    // Whatever the quit message carried, a run that got here ends normally.
    return kExitSuccess;
}

}  // namespace zembrin
