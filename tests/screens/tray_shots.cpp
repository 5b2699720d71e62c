// Starts a copy of the program with its notification icon switched on, saves its window once
// the first scans have filled the list (main_window.bmp), hides it as the close box does, and
// saves what a user sees of the icon: Wine's system tray window with the icon and its tip
// (tray_icon.bmp), and with the icon's menu open (tray_menu.bmp).
//
// Usage: tray_shots <program> <scenario> <folder>
// The copy, its settings and its scenario go to <folder>\tray; the pictures to <folder>.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "../common/screen_capture_win.h"
#include "resource_ids.h"

namespace {

// Without a desktop tray on the display, Wine shows the notification area as a window of its
// own, with one child window per icon.
constexpr wchar_t kWineTrayClass[] = L"__winex11_standalone_tray";
constexpr wchar_t kWineTrayIconClass[] = L"__winex11_tray_icon";

template <typename Found>
bool WaitFor(Found found, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!found()) {
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        Sleep(50);
    }
    return true;
}

struct Search {
    DWORD pid;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if ((search->pid == 0 || pid == search->pid) && std::wstring(name) == search->className &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the class (of the process, when pid is not 0).
HWND FindShown(const wchar_t* className, DWORD pid = 0) {
    Search search{pid, className, nullptr};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

RECT Around(HWND a, HWND b) {
    RECT first{};
    RECT second{};
    GetWindowRect(a, &first);
    RECT all = first;
    if (b != nullptr && GetWindowRect(b, &second)) {
        UnionRect(&all, &first, &second);
    }
    constexpr LONG kMargin = 8;
    all.left = std::max(0L, all.left - kMargin);
    all.top = std::max(0L, all.top - kMargin);
    all.right += kMargin;
    all.bottom += kMargin;
    return all;
}

bool Save(const RECT& rect, const std::wstring& folder, const wchar_t* name) {
    const std::wstring path = folder + L"\\" + name;
    if (!zembrin::test::SaveScreenRect(rect, path)) {
        std::fwprintf(stderr, L"tray_shots: cannot save %ls\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteFileText(const std::wstring& path, const std::string& text) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE;
    CloseHandle(file);
    return ok;
}

int Fail(const char* what) {
    std::fprintf(stderr, "tray_shots: %s\n", what);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        return Fail("usage: tray_shots <program> <scenario> <folder>");
    }
    const std::wstring folder = argv[3];
    const std::wstring work = folder + L"\\tray";
    CreateDirectoryW(work.c_str(), nullptr);
    const std::wstring program = work + L"\\Zembrin.exe";
    if (!CopyFileW(argv[1], program.c_str(), FALSE) ||
        !WriteFileText(work + L"\\Zembrin.cfg", "[General]\r\nTrayIcon=1\r\n")) {
        return Fail("cannot prepare the program's folder");
    }
    SetEnvironmentVariableW(L"SIMRADIO_SCENARIO", argv[2]);

    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        work.c_str(), &startup, &process)) {
        return Fail("cannot start the program");
    }
    CloseHandle(process.hThread);
    const DWORD pid = process.dwProcessId;

    int result = 0;
    HWND main = nullptr;
    HWND tray = nullptr;
    HWND icon = nullptr;
    if (!WaitFor([&] { return (main = FindShown(L"Zembrin", pid)) != nullptr; }, 30000) ||
        !WaitFor(
            [&] {
                tray = FindShown(kWineTrayClass);
                icon = tray != nullptr ? FindWindowExW(tray, nullptr, kWineTrayIconClass, nullptr)
                                       : nullptr;
                return icon != nullptr;
            },
            10000)) {
        result = Fail("the icon did not show in the tray window");
    } else {
        // The window with the rows of the first scans, one of them clicked.
        Sleep(3000);
        if (HWND list = FindWindowExW(main, nullptr, L"SysListView32", nullptr)) {
            const LPARAM point = MAKELPARAM(60, 40);
            PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
            PostMessageW(list, WM_LBUTTONUP, 0, point);
        }
        SetForegroundWindow(main);
        Sleep(500);
        RECT mainRect{};
        GetWindowRect(main, &mainRect);
        if (!Save(mainRect, folder, L"main_window.bmp")) {
            result = 1;
        }

        // The close box hides the window into the icon; the scans fill the tip meanwhile.
        PostMessageW(main, WM_CLOSE, 0, 0);
        WaitFor([&] { return !IsWindowVisible(main); }, 10000);
        Sleep(3000);

        // The tip shows while the mouse rests on the icon.
        RECT iconRect{};
        GetWindowRect(icon, &iconRect);
        const POINT middle{(iconRect.left + iconRect.right) / 2,
                           (iconRect.top + iconRect.bottom) / 2};
        SetCursorPos(middle.x, middle.y);
        HWND tip = nullptr;
        WaitFor([&] { return (tip = FindShown(L"tooltips_class32")) != nullptr; }, 5000);
        Sleep(300);
        if (!Save(Around(tray, tip), folder, L"tray_icon.bmp")) {
            result = 1;
        }

        // The right button opens the icon's menu at the cursor.
        const LPARAM point = MAKELPARAM(4, 4);
        PostMessageW(icon, WM_RBUTTONDOWN, MK_RBUTTON, point);
        PostMessageW(icon, WM_RBUTTONUP, 0, point);
        HWND menu = nullptr;
        if (WaitFor([&] { return (menu = FindShown(L"#32768", pid)) != nullptr; }, 5000)) {
            Sleep(300);
            if (!Save(Around(tray, menu), folder, L"tray_menu.bmp")) {
                result = 1;
            }
            PostMessageW(main, WM_CANCELMODE, 0, 0);
            PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        } else {
            result = Fail("the icon's menu did not open");
        }
    }

    // The menu's exit item ends the program and takes the icon away.
    if (main != nullptr) {
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
    }
    if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hProcess);
    return result;
}
