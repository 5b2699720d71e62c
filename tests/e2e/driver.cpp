#include "driver.h"

#include <commctrl.h>

#include "../common/screen_capture_win.h"

#include <algorithm>
#include <cstring>

namespace e2e {

namespace {

constexpr std::size_t kTextCount = 1024;  // characters read of one text

struct WindowSearch {
    DWORD pid;
    const wchar_t* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (pid == search->pid && std::wcscmp(name, search->className) == 0) {
        search->found.push_back(window);
    }
    return TRUE;
}

bool MakeFolder(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Removes every file of a folder (the test folders hold no subfolders).
void EmptyFolder(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            const std::wstring file = path + L"\\" + data.cFileName;
            SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(file.c_str());
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs) {
    const DWORD start = GetTickCount();
    while (true) {
        if (done()) {
            return true;
        }
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        Sleep(stepMs);
    }
}

std::wstring Widen(const std::string& utf8) {
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), count);
    return text;
}

std::string Narrow(const std::wstring& text) {
    const int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), count,
                        nullptr, nullptr);
    return bytes;
}

// --- TestFolder ---

TestFolder::TestFolder(const std::wstring& name) {
    const std::wstring root = OutputFolder();
    path_ = root + L"\\" + name;
    program_ = path_ + L"\\Zembrin.exe";
    ok_ = MakeFolder(root) && MakeFolder(path_);
    if (ok_) {
        EmptyFolder(path_);
        ok_ = CopyFileW(ProgramUnderTest().c_str(), program_.c_str(), FALSE) != 0;
    }
}

bool TestFolder::WriteText(const std::wstring& name, const std::string& bytes) const {
    HANDLE file = CreateFileW(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::optional<std::string> TestFolder::ReadBytes(const std::wstring& name) const {
    HANDLE file = CreateFileW(File(name).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

bool TestFolder::Exists(const std::wstring& name) const {
    return GetFileAttributesW(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool TestFolder::Remove(const std::wstring& name) const {
    return DeleteFileW(File(name).c_str()) != 0;
}

// --- Run ---

ProgramRun::~ProgramRun() {
    End();
}

bool ProgramRun::Start(const std::wstring& exe,
                       const std::wstring& arguments,
                       const std::wstring& scenario) {
    // The child inherits this process's environment: the simulated radio reads its scenario
    // from it.
    SetEnvironmentVariableW(L"SIMRADIO_SCENARIO", scenario.empty() ? nullptr : scenario.c_str());
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    return true;
}

bool ProgramRun::Running() const {
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ProgramRun::WaitForExit(DWORD timeoutMs) {
    if (process_ == nullptr) {
        return std::nullopt;
    }
    // Pump while waiting: the program may send this process's windows nothing, but a driver
    // that owns no window must not hold up broadcasts either.
    if (!WaitUntil([&] { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }, timeoutMs)) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

std::vector<HWND> ProgramRun::Windows(const wchar_t* className) const {
    WindowSearch search{pid_, className, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ProgramRun::WaitForWindow(const wchar_t* className, DWORD timeoutMs, bool visible) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : Windows(className)) {
                if (!visible || IsWindowVisible(window)) {
                    found = window;
                    return true;
                }
            }
            return !Running();
        },
        timeoutMs);
    return found;
}

void ProgramRun::End() {
    if (process_ == nullptr) {
        return;
    }
    if (Running()) {
        for (HWND window : Windows(L"Zembrin")) {
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        if (!WaitForExit(8000)) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 5000);
        }
    }
    CloseHandle(process_);
    process_ = nullptr;
}

// --- RemoteBlock ---

RemoteBlock::RemoteBlock(HANDLE process, std::size_t size) : process_(process) {
    address_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteBlock::~RemoteBlock() {
    if (address_ != nullptr) {
        VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
}

bool RemoteBlock::Write(std::size_t offset, const void* data, std::size_t size) {
    SIZE_T done = 0;
    return WriteProcessMemory(process_, reinterpret_cast<void*>(Address(offset)), data, size,
                              &done) &&
           done == size;
}

bool RemoteBlock::Read(std::size_t offset, void* data, std::size_t size) const {
    SIZE_T done = 0;
    return ReadProcessMemory(process_, reinterpret_cast<const void*>(Address(offset)), data, size,
                             &done) &&
           done == size;
}

// --- messages ---

std::optional<LRESULT> Send(HWND window,
                            UINT message,
                            WPARAM wParam,
                            LPARAM lParam,
                            DWORD timeoutMs) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result)) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

bool Command(HWND window, WORD id, WORD code) {
    return Send(window, WM_COMMAND, MAKEWPARAM(id, code), 0, 15000).has_value();
}

HWND Child(HWND parent, int id) {
    return GetDlgItem(parent, id);
}

// --- list view ---

int ItemCount(HWND list) {
    return static_cast<int>(Send(list, LVM_GETITEMCOUNT, 0, 0).value_or(-1));
}

std::wstring ItemText(HANDLE process, HWND list, int item, int column) {
    RemoteBlock block(process, sizeof(LVITEMW) + kTextCount * sizeof(wchar_t));
    if (!block.Ok()) {
        return L"<no memory>";
    }
    LVITEMW record{};
    record.iSubItem = column;
    record.pszText = reinterpret_cast<wchar_t*>(block.Address(sizeof(LVITEMW)));
    record.cchTextMax = static_cast<int>(kTextCount);
    block.Write(0, &record, sizeof record);
    const auto length = Send(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                             static_cast<LPARAM>(block.Address()));
    if (!length) {
        return L"<no answer>";
    }
    std::wstring text(std::min<std::size_t>(static_cast<std::size_t>(*length), kTextCount - 1),
                      L'\0');
    block.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t));
    return text;
}

std::vector<std::vector<std::wstring>> Rows(HANDLE process, HWND list, int columnCount) {
    std::vector<std::vector<std::wstring>> rows;
    const int count = ItemCount(list);
    for (int item = 0; item < count; ++item) {
        std::vector<std::wstring> row;
        for (int column = 0; column < columnCount; ++column) {
            row.push_back(ItemText(process, list, item, column));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::wstring> Column(HANDLE process, HWND list, int column) {
    std::vector<std::wstring> texts;
    const int count = ItemCount(list);
    for (int item = 0; item < count; ++item) {
        texts.push_back(ItemText(process, list, item, column));
    }
    return texts;
}

int SelectedCount(HWND list) {
    return static_cast<int>(Send(list, LVM_GETSELECTEDCOUNT, 0, 0).value_or(-1));
}

bool SelectItem(HANDLE process, HWND list, int item, bool selected) {
    RemoteBlock block(process, sizeof(LVITEMW));
    LVITEMW record{};
    record.stateMask = LVIS_SELECTED;
    record.state = selected ? LVIS_SELECTED : 0;
    return block.Ok() && block.Write(0, &record, sizeof record) &&
           Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                static_cast<LPARAM>(block.Address()))
                   .value_or(0) != 0;
}

std::optional<RECT> ItemRect(HANDLE process, HWND list, int item) {
    RemoteBlock block(process, sizeof(RECT));
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    if (!block.Ok() || !block.Write(0, &rect, sizeof rect) ||
        Send(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), static_cast<LPARAM>(block.Address()))
                .value_or(0) == 0 ||
        !block.Read(0, &rect, sizeof rect)) {
        return std::nullopt;
    }
    return rect;
}

std::wstring HeaderText(HANDLE process, HWND header, int item) {
    RemoteBlock block(process, sizeof(HDITEMW) + kTextCount * sizeof(wchar_t));
    HDITEMW record{};
    record.mask = HDI_TEXT;
    record.pszText = reinterpret_cast<wchar_t*>(block.Address(sizeof(HDITEMW)));
    record.cchTextMax = static_cast<int>(kTextCount);
    if (!block.Ok() || !block.Write(0, &record, sizeof record) ||
        Send(header, HDM_GETITEMW, static_cast<WPARAM>(item), static_cast<LPARAM>(block.Address()))
                .value_or(0) == 0) {
        return L"<none>";
    }
    std::wstring text(kTextCount, L'\0');
    block.Read(sizeof(HDITEMW), text.data(), text.size() * sizeof(wchar_t));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

std::optional<RECT> HeaderItemRect(HANDLE process, HWND header, int item) {
    RemoteBlock block(process, sizeof(RECT));
    RECT rect{};
    if (!block.Ok() ||
        Send(header, HDM_GETITEMRECT, static_cast<WPARAM>(item),
             static_cast<LPARAM>(block.Address()))
                .value_or(0) == 0 ||
        !block.Read(0, &rect, sizeof rect)) {
        return std::nullopt;
    }
    return rect;
}

std::optional<std::pair<int, int>> HeaderFormat(HANDLE process, HWND header, int item) {
    RemoteBlock block(process, sizeof(HDITEMW));
    HDITEMW record{};
    record.mask = HDI_FORMAT | HDI_IMAGE;
    if (!block.Ok() || !block.Write(0, &record, sizeof record) ||
        Send(header, HDM_GETITEMW, static_cast<WPARAM>(item), static_cast<LPARAM>(block.Address()))
                .value_or(0) == 0 ||
        !block.Read(0, &record, sizeof record)) {
        return std::nullopt;
    }
    return std::make_pair(record.fmt, record.iImage);
}

int ColumnWidth(HWND list, int column) {
    return static_cast<int>(
        Send(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0).value_or(-1));
}

int ColumnOrder(HANDLE process, HWND list, int column) {
    RemoteBlock block(process, sizeof(LVCOLUMNW));
    LVCOLUMNW record{};
    record.mask = LVCF_ORDER;
    if (!block.Ok() || !block.Write(0, &record, sizeof record) ||
        Send(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
             static_cast<LPARAM>(block.Address()))
                .value_or(0) == 0 ||
        !block.Read(0, &record, sizeof record)) {
        return -1;
    }
    return record.iOrder;
}

// --- status bar ---

std::wstring StatusText(HANDLE process, HWND statusBar, int part) {
    RemoteBlock block(process, kTextCount * sizeof(wchar_t));
    if (!block.Ok()) {
        return L"<no memory>";
    }
    const auto length = Send(statusBar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0);
    if (!length) {
        return L"<no answer>";
    }
    const std::size_t count = std::min<std::size_t>(LOWORD(*length), kTextCount - 1);
    Send(statusBar, SB_GETTEXTW, static_cast<WPARAM>(part), static_cast<LPARAM>(block.Address()));
    std::wstring text(count, L'\0');
    block.Read(0, text.data(), count * sizeof(wchar_t));
    return text;
}

std::vector<int> StatusParts(HANDLE process, HWND statusBar) {
    RemoteBlock block(process, 16 * sizeof(int));
    const auto count = Send(statusBar, SB_GETPARTS, 16, static_cast<LPARAM>(block.Address()));
    if (!block.Ok() || !count || *count <= 0) {
        return {};
    }
    std::vector<int> parts(static_cast<std::size_t>(*count));
    block.Read(0, parts.data(), parts.size() * sizeof(int));
    return parts;
}

std::optional<RECT> StatusPartRect(HANDLE process, HWND statusBar, int part) {
    RemoteBlock block(process, sizeof(RECT));
    RECT rect{};
    if (!block.Ok() ||
        Send(statusBar, SB_GETRECT, static_cast<WPARAM>(part), static_cast<LPARAM>(block.Address()))
                .value_or(0) == 0 ||
        !block.Read(0, &rect, sizeof rect)) {
        return std::nullopt;
    }
    return rect;
}

// --- input ---

void PostClick(HWND window, POINT client) {
    const LPARAM at = MAKELPARAM(client.x, client.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

void ClickScreen(POINT screen, bool right) {
    // Absolute positions run from 0 to 65535 across the primary screen.
    const LONG x = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    const LONG y = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = x;
        input.mi.dy = y;
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    inputs[1].mi.dwFlags |= right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(1, &inputs[0], sizeof(INPUT));
    Sleep(50);
    SendInput(1, &inputs[1], sizeof(INPUT));
    Sleep(50);
    SendInput(1, &inputs[2], sizeof(INPUT));
}

bool PressChord(HWND window, const std::vector<WORD>& keys, bool activate) {
    if (activate) {
        SetForegroundWindow(window);
        if (!WaitUntil([&] { return GetForegroundWindow() == window; }, 3000)) {
            return false;
        }
    }
    const auto keyInput = [](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        const bool extended = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN ||
                              key == VK_HOME || key == VK_END || key == VK_PRIOR || key == VK_NEXT;
        input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
        return input;
    };
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        inputs.push_back(keyInput(key, false));
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        inputs.push_back(keyInput(*key, true));
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

// --- screen ---

bool SaveScreen(const std::wstring& path) {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return zembrin::testing::SaveScreenRect(screen, path);
}

COLORREF ScreenPixel(POINT screen) {
    HDC dc = GetDC(nullptr);
    const COLORREF color = GetPixel(dc, screen.x, screen.y);
    ReleaseDC(nullptr, dc);
    return color;
}

// --- paths ---

namespace {
std::wstring WindowsPath(const char* path) {
    std::wstring text = Widen(path);
    std::replace(text.begin(), text.end(), L'/', L'\\');
    return text;
}
}  // namespace

std::wstring OutputFolder() {
    return WindowsPath(ZEMBRIN_E2E_OUT);
}

std::wstring ProgramUnderTest() {
    return WindowsPath(ZEMBRIN_E2E_PROGRAM);
}

std::wstring VendorListSource() {
    return WindowsPath(ZEMBRIN_E2E_VENDORS);
}

std::wstring OpenLogger() {
    return WindowsPath(ZEMBRIN_E2E_LOGGER);
}

std::wstring EmptyWindowProgram() {
    return WindowsPath(ZEMBRIN_E2E_EMPTY_WINDOW);
}

}  // namespace e2e
