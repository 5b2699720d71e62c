// Writes the HTML report of a scenario as the program's "HTML report of all rows" command writes
// it: a main window of the program in this process scans the simulated radio playing the
// scenario for a few cycles, then runs the command; what the shell would have opened is copied
// to <folder>\report-shot.html. tools/screenshots renders it; it is a tool, not a test.
//
// Usage: report_shot <folder> <scenario file>   (Windows paths; the folder may hold oui.txt)
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <utility>

#include "app/main_window_win.h"
#include "app/startup_win.h"
#include "resources/resource_ids.h"
#include "support/command_line.h"
#include "support/language_win.h"
#include "support/text_win.h"
#include "tests/simradio/sim_radio_control.h"

namespace zembrin {
namespace {

std::wstring& ShotPath() {
    static std::wstring path;
    return path;
}

bool CopyReport(HWND, const std::u16string& target) {
    return CopyFileW(WidePtr(target), ShotPath().c_str(), FALSE) != 0;
}

void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

std::string ReadScenario(const wchar_t* path) {
    std::string text;
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return text;
    }
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        text.append(chunk, got);
    }
    CloseHandle(file);
    return text;
}

}  // namespace
}  // namespace zembrin

int wmain(int argc, wchar_t** argv) {
    using namespace zembrin;
    if (argc < 3) {
        std::fprintf(stderr, "usage: report_shot <folder> <scenario file>\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    ShotPath() = folder + L"\\report-shot.html";
    DeleteFileW(ShotPath().c_str());
    const std::string scenario = ReadScenario(argv[2]);
    if (scenario.empty() || !simradio::Control::Play(folder + L"\\radio.txt", scenario)) {
        std::fprintf(stderr, "report_shot: the scenario cannot be played\n");
        return 1;
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    Language().Load();

    StringList words;
    SplitCommandLine(words, u"/nosaveload");
    MainWindowConfig config;
    config.commandLine = &words;
    config.programFolder = ToText(folder.c_str());
    config.opener = CopyReport;
    config.className = u"ZembrinReportShot";
    MainWindow window(std::move(config));
    if (!RegisterMainWindowClass(GetModuleHandleW(nullptr), window) ||
        !CreateMainWindow(GetModuleHandleW(nullptr), window)) {
        std::fprintf(stderr, "report_shot: no main window (is there a display?)\n");
        return 1;
    }
    // A few scan cycles, so that the late networks of the scenario are there too.
    Pump(1500);
    for (int cycle = 0; cycle < 5; ++cycle) {
        SendMessageW(window.Window(), WM_COMMAND, IDM_REFRESH, 0);
        Pump(700);
    }
    SendMessageW(window.Window(), WM_COMMAND, IDM_HTML_REPORT_ALL, 0);
    DestroyWindow(window.Window());
    Pump(200);
    if (GetFileAttributesW(ShotPath().c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "report_shot: no report was opened\n");
        return 1;
    }
    return 0;
}
