#include "driver.h"

#include <commctrl.h>
#include <dlgs.h>

#include "../common/screen_capture_win.h"
#include "../common/test_files_win.h"
#include "../common/test_text.h"
#include "resource_ids.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace e2e {

namespace {

constexpr std::size_t kTextCount = 1024;  // characters read of one text
constexpr int kMaxStatusParts = 16;

// The program's window class and its children's identifiers.
constexpr const wchar_t* kMainWindowClass = L"Zembrin";
constexpr int kStatusBarId = 257;
constexpr int kListId = 259;
// The system's classes of menu windows and dialog boxes.
constexpr const wchar_t* kMenuWindowClass = L"#32768";
constexpr const wchar_t* kDialogWindowClass = L"#32770";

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

std::wstring Widen(const std::string& utf8) {
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), count);
    return text;
}

std::string Narrow(const std::wstring& text) {
    return zembrin::test::Narrow(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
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
    return zembrin::test::WriteFileBytes(File(name).c_str(), bytes);
}

std::optional<std::string> TestFolder::ReadBytes(const std::wstring& name) const {
    return zembrin::test::ReadFileBytes(File(name).c_str());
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
                       const std::wstring& scenario,
                       const std::wstring& errorFile) {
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
    // The error output, when asked for, goes to a file of its own. Processes that Wine starts
    // for the child (its desktop) may keep the handle after the child has ended: the file is
    // shared, and best named anew for every run.
    HANDLE error = nullptr;
    if (!errorFile.empty()) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        error = CreateFileW(errorFile.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (error == INVALID_HANDLE_VALUE) {
            return false;
        }
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = error;
    }
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, error != nullptr, 0,
                       nullptr, folder.c_str(), &startup, &info);
    if (error != nullptr) {
        CloseHandle(error);
    }
    if (!started) {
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
        for (HWND window : Windows(kMainWindowClass)) {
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

// --- remote reads ---

namespace {

// A block of memory in another process, released when dropped.
class RemoteBlock {
  public:
    RemoteBlock(HANDLE process, std::size_t size) : process_(process) {
        address_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBlock() {
        if (address_ != nullptr) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    bool Ok() const { return address_ != nullptr; }
    std::uintptr_t Address() const { return reinterpret_cast<std::uintptr_t>(address_); }
    bool Write(const void* data, std::size_t size) {
        SIZE_T done = 0;
        return WriteProcessMemory(process_, address_, data, size, &done) && done == size;
    }
    bool Read(void* data, std::size_t size) const {
        SIZE_T done = 0;
        return ReadProcessMemory(process_, address_, data, size, &done) && done == size;
    }

  private:
    HANDLE process_;
    void* address_ = nullptr;
};

// A record followed by room for its text, exchanged in one block: the record's text pointer and
// count are pointed at the room.
template <typename Record>
struct WithText {
    Record record;
    wchar_t text[kTextCount];
};

template <typename Record>
std::optional<LRESULT> ExchangeWithText(HANDLE process,
                                        HWND window,
                                        UINT message,
                                        WPARAM wParam,
                                        WithText<Record>& block) {
    return RemoteExchange(
        process, window, message, wParam, &block, sizeof block, [&](std::uintptr_t address) {
            block.record.pszText =
                reinterpret_cast<wchar_t*>(address + offsetof(WithText<Record>, text));
            block.record.cchTextMax = static_cast<int>(kTextCount);
        });
}

// The first count characters of a text read back, or up to its first zero.
std::wstring TextOf(const wchar_t (&text)[kTextCount], std::size_t count) {
    const std::size_t limit = std::min(count, kTextCount - 1);
    return std::wstring(text, std::find(text, text + limit, L'\0'));
}

}  // namespace

std::optional<LRESULT> RemoteExchange(HANDLE process,
                                      HWND window,
                                      UINT message,
                                      WPARAM wParam,
                                      void* data,
                                      std::size_t size,
                                      const std::function<void(std::uintptr_t)>& locate) {
    RemoteBlock block(process, size);
    if (!block.Ok()) {
        return std::nullopt;
    }
    if (locate) {
        locate(block.Address());
    }
    if (!block.Write(data, size)) {
        return std::nullopt;
    }
    const std::optional<LRESULT> answer =
        Send(window, message, wParam, static_cast<LPARAM>(block.Address()));
    if (!answer || !block.Read(data, size)) {
        return std::nullopt;
    }
    return answer;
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

void ChooseInSaveDialog(HWND dialog, int type, const std::wstring& path) {
    const HWND types = GetDlgItem(dialog, cmb1);
    SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(type - 1), 0);
    for (const WORD notification : {CBN_SELCHANGE, CBN_SELENDOK}) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification),
                     reinterpret_cast<LPARAM>(types));
    }
    SetDlgItemTextW(dialog, edt1, path.c_str());
    if (HWND combo = GetDlgItem(dialog, cmb13)) {
        SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    }
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

bool Command(HWND window, WORD id, WORD code) {
    return Send(window, WM_COMMAND, MAKEWPARAM(id, code), 0, 15000).has_value();
}

HWND Child(HWND parent, int id) {
    return GetDlgItem(parent, id);
}

std::wstring WindowText(HWND window) {
    wchar_t text[4096] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000,
                        nullptr);
    return text;
}

// --- Program ---

bool Program::Start(const std::wstring& exe,
                    const std::wstring& arguments,
                    const std::wstring& scenario,
                    const std::wstring& errorFile) {
    return run_.Start(exe, arguments, scenario, errorFile);
}

bool Program::WaitForWindow(DWORD timeoutMs) {
    if (main_ == nullptr) {
        main_ = run_.WaitForWindow(kMainWindowClass, timeoutMs);
        if (main_ != nullptr) {
            list_ = Child(main_, kListId);
            status_ = Child(main_, kStatusBarId);
            header_ = reinterpret_cast<HWND>(Send(list_, LVM_GETHEADER, 0, 0).value_or(0));
        }
    }
    return main_ != nullptr;
}

bool Program::WaitForRows(int count, DWORD timeoutMs) {
    return WaitForWindow() && WaitUntil([&] { return RowCount() == count; }, timeoutMs);
}

bool Program::Command(WORD id, WORD code) const {
    return e2e::Command(main_, id, code);
}

bool Program::NextCycle(int expectedRows) {
    return Command(IDM_REFRESH) && WaitForRows(expectedRows);
}

std::optional<DWORD> Program::Close() {
    PostMessageW(main_, WM_CLOSE, 0, 0);
    return run_.WaitForExit(20000);
}

std::vector<HWND> Program::MainWindows() const {
    return run_.Windows(kMainWindowClass);
}

HWND Program::WaitForMenu(DWORD timeoutMs) const {
    HWND menu = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : run_.Windows(kMenuWindowClass)) {
                if (IsWindowVisible(window)) {
                    menu = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return menu;
}

HWND Program::WaitForDialog(const std::wstring& title, DWORD timeoutMs) const {
    HWND dialog = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : run_.Windows(kDialogWindowClass)) {
                wchar_t text[256] = {};
                GetWindowTextW(window, text, 256);
                if (title == text && IsWindowVisible(window)) {
                    dialog = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return dialog;
}

bool Program::UseMenu(WORD menuKey, const std::vector<WORD>& keys) {
    // A menu that opens under the pointer selects the item there as soon as it shows, in a race
    // with the keys: the pointer goes out of the way first.
    MovePointer(POINT{GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1});
    if (!PressChord(main_, {VK_MENU, menuKey})) {
        return false;
    }
    // Each key goes to the innermost open menu: after a key that opens a submenu, the next one
    // waits until that submenu shows, or it would reach the menu above it.
    std::size_t open = 1;
    for (WORD key : keys) {
        const bool shown = WaitUntil(
            [&] {
                const std::vector<HWND> menus = run_.Windows(kMenuWindowClass);
                return static_cast<std::size_t>(std::count_if(
                           menus.begin(), menus.end(),
                           [](HWND menu) { return IsWindowVisible(menu) != FALSE; })) >= open;
            },
            kChangeTimeoutMs);
        if (!shown || !PressChord(main_, {key}, false)) {
            return false;
        }
        if (key == VK_RIGHT) {
            ++open;
        }
    }
    // The menu posts its command before its windows go.
    return WaitUntil(
        [&] {
            const std::vector<HWND> menus = run_.Windows(kMenuWindowClass);
            return std::none_of(menus.begin(), menus.end(),
                                [](HWND menu) { return IsWindowVisible(menu) != FALSE; });
        },
        kChangeTimeoutMs);
}

int Program::RowCount() const {
    return static_cast<int>(Send(list_, LVM_GETITEMCOUNT, 0, 0).value_or(-1));
}

std::wstring Program::Cell(int item, int column) const {
    WithText<LVITEMW> block{};
    block.record.iSubItem = column;
    const std::optional<LRESULT> length =
        ExchangeWithText(Process(), list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), block);
    if (!length) {
        return L"<no answer>";
    }
    return TextOf(block.text, static_cast<std::size_t>(*length));
}

std::vector<std::wstring> Program::Column(int column) const {
    std::vector<std::wstring> texts;
    const int count = RowCount();
    for (int item = 0; item < count; ++item) {
        texts.push_back(Cell(item, column));
    }
    return texts;
}

int Program::FindRow(int column, const std::wstring& text) const {
    const std::vector<std::wstring> texts = Column(column);
    const auto found = std::find(texts.begin(), texts.end(), text);
    return found == texts.end() ? -1 : static_cast<int>(found - texts.begin());
}

int Program::SelectedCount() const {
    return static_cast<int>(Send(list_, LVM_GETSELECTEDCOUNT, 0, 0).value_or(-1));
}

bool Program::SelectItem(int item, bool selected) const {
    LVITEMW record{};
    record.stateMask = LVIS_SELECTED;
    record.state = selected ? LVIS_SELECTED : 0;
    return Exchange(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), record).value_or(0) != 0;
}

DWORD Program::ListStyle() const {
    return static_cast<DWORD>(Send(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0).value_or(0));
}

std::optional<RECT> Program::ItemRect(int item) const {
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    if (Exchange(list_, LVM_GETITEMRECT, static_cast<WPARAM>(item), rect).value_or(0) == 0) {
        return std::nullopt;
    }
    return rect;
}

std::optional<RECT> Program::SubItemRect(int item, int column) const {
    RECT rect{};
    rect.top = column;
    rect.left = LVIR_BOUNDS;
    if (Exchange(list_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), rect).value_or(0) == 0) {
        return std::nullopt;
    }
    return rect;
}

int Program::ColumnWidth(int column) const {
    return static_cast<int>(
        Send(list_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0).value_or(-1));
}

int Program::ColumnOrder(int column) const {
    LVCOLUMNW record{};
    record.mask = LVCF_ORDER;
    if (Exchange(list_, LVM_GETCOLUMNW, static_cast<WPARAM>(column), record).value_or(0) == 0) {
        return -1;
    }
    return record.iOrder;
}

std::wstring Program::HeaderText(int item) const {
    WithText<HDITEMW> block{};
    block.record.mask = HDI_TEXT;
    if (ExchangeWithText(Process(), header_, HDM_GETITEMW, static_cast<WPARAM>(item), block)
            .value_or(0) == 0) {
        return L"<none>";
    }
    return TextOf(block.text, kTextCount);
}

std::optional<RECT> Program::HeaderItemRect(int item) const {
    RECT rect{};
    if (Exchange(header_, HDM_GETITEMRECT, static_cast<WPARAM>(item), rect).value_or(0) == 0) {
        return std::nullopt;
    }
    return rect;
}

std::optional<std::pair<int, int>> Program::HeaderFormat(int item) const {
    HDITEMW record{};
    record.mask = HDI_FORMAT | HDI_IMAGE;
    if (Exchange(header_, HDM_GETITEMW, static_cast<WPARAM>(item), record).value_or(0) == 0) {
        return std::nullopt;
    }
    return std::make_pair(record.fmt, record.iImage);
}

std::wstring Program::StatusText(int part) const {
    wchar_t text[kTextCount] = {};
    const std::optional<LRESULT> length =
        Exchange(status_, SB_GETTEXTW, static_cast<WPARAM>(part), text);
    if (!length) {
        return L"<no answer>";
    }
    return TextOf(text, LOWORD(*length));
}

std::vector<int> Program::StatusParts() const {
    int parts[kMaxStatusParts] = {};
    const std::optional<LRESULT> count = Exchange(status_, SB_GETPARTS, kMaxStatusParts, parts);
    if (!count || *count <= 0) {
        return {};
    }
    return std::vector<int>(parts, parts + std::min<LRESULT>(*count, kMaxStatusParts));
}

std::optional<RECT> Program::StatusPartRect(int part) const {
    RECT rect{};
    if (Exchange(status_, SB_GETRECT, static_cast<WPARAM>(part), rect).value_or(0) == 0) {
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

namespace {

// A mouse input at a point of the screen (absolute positions run from 0 to 65535 across the
// primary screen).
INPUT MouseAt(POINT screen, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    return input;
}

}  // namespace

void MovePointer(POINT screen) {
    INPUT input = MouseAt(screen, 0);
    SendInput(1, &input, sizeof(INPUT));
}

void ClickScreen(POINT screen, bool right) {
    INPUT inputs[3] = {MouseAt(screen, 0), MouseAt(screen, 0), MouseAt(screen, 0)};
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
    return zembrin::test::SaveScreenRect(screen, path);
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
