// Start-up time of Zembrin.exe against the smallest Win32 program with a window, under the same
// system: for each run, the time from CreateProcess to a visible main window whose client area
// shows on the screen (the display is black where no window has painted). The runs of the two
// programs alternate; the medians and their ratio are printed. Run it on a display of its own.
//
// Usage: startup_bench <scenario file> [runs, default 10] [vendors: put oui.txt beside the program]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// The screen under the middle of a window's client area: black (the bare display) until the
// window has been painted there.
bool Painted(HWND window) {
    RECT client{};
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) {
        return false;
    }
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(window, &middle);
    return e2e::ScreenPixel(middle) != RGB(0, 0, 0);
}

// One start: the seconds until the window is up and painted, or a negative value when it never
// came.
double TimeStart(const std::wstring& exe, const std::wstring& scenario, const wchar_t* className) {
    e2e::ProgramRun run;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!run.Start(exe, L"", scenario)) {
        return -1;
    }
    const DWORD deadline = GetTickCount() + 30000;
    while (GetTickCount() < deadline) {
        for (HWND window : run.Windows(className)) {
            if (IsWindowVisible(window) && Painted(window)) {
                LARGE_INTEGER end;
                QueryPerformanceCounter(&end);
                // Closed the way a user closes it (End closes only the program's own windows
                // and would wait for the empty window to time out).
                PostMessageW(window, WM_CLOSE, 0, 0);
                run.End();
                return Seconds(start, end);
            }
        }
        Sleep(1);
    }
    return -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench <scenario file> [runs] [vendors]\n");
        return 2;
    }
    const std::wstring scenario = argv[1];
    const int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 10;
    const bool vendors = argc > 3 && std::wstring(argv[3]) == L"vendors";

    e2e::TestFolder folder(L"startup_bench");
    if (!folder.Ok()) {
        std::fprintf(stderr, "cannot prepare the folder\n");
        return 1;
    }
    if (vendors &&
        !CopyFileW(e2e::VendorListSource().c_str(), folder.File(L"oui.txt").c_str(), FALSE)) {
        std::fprintf(stderr, "cannot copy the vendor list\n");
        return 1;
    }
    const std::wstring empty = e2e::EmptyWindowProgram();
    std::vector<double> zembrin;
    std::vector<double> window;
    // One start of each first, not counted: the system's caches warm up.
    TimeStart(folder.ProgramFile(), scenario, L"Zembrin");
    TimeStart(empty, L"", L"ZembrinEmptyWindow");
    for (int i = 0; i < runs; ++i) {
        const double a = TimeStart(folder.ProgramFile(), scenario, L"Zembrin");
        const double b = TimeStart(empty, L"", L"ZembrinEmptyWindow");
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "run %d: a window did not come up\n", i + 1);
            return 1;
        }
        zembrin.push_back(a);
        window.push_back(b);
        std::printf("run %2d: Zembrin %.3f s, empty window %.3f s\n", i + 1, a, b);
    }
    const double a = Median(zembrin);
    const double b = Median(window);
    std::printf("median: Zembrin %.3f s, empty window %.3f s, ratio %.2f\n", a, b, a / b);
    return 0;
}
