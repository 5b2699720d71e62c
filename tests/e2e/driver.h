// Driving the real Zembrin.exe from another process in the same Wine prefix: starting a copy of
// the program in a folder of its own with a scenario for the simulated radio, finding its
// windows, reading its list and status bar across the process boundary, sending it commands,
// clicks and keys, taking screenshots, and ending only the processes started here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Waits until done() holds, pumping this thread's messages meanwhile; false after timeoutMs.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs = 50);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& text);

// A folder of the build tree for one test, made empty, with its own copy of Zembrin.exe.
class TestFolder {
  public:
    // name: a plain folder name. The copy of the program and the simulated radio's scenario
    // live here; settings and language files appear beside the copy.
    explicit TestFolder(const std::wstring& name);
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    const std::wstring& Program() const { return program_; }
    bool Ok() const { return ok_; }

    bool WriteText(const std::wstring& name, const std::string& bytes) const;
    std::optional<std::string> ReadBytes(const std::wstring& name) const;
    bool Exists(const std::wstring& name) const;
    bool Remove(const std::wstring& name) const;

  private:
    std::wstring path_;
    std::wstring program_;
    bool ok_ = false;
};

// One run of a program started here.
class ProgramRun {
  public:
    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    // Ends the process if it still runs: WM_CLOSE first, then TerminateProcess on its handle.
    ~ProgramRun();

    // Starts exe with the arguments; scenario (a full path, may be empty) is what the simulated
    // radio plays in that process.
    bool Start(const std::wstring& exe,
               const std::wstring& arguments,
               const std::wstring& scenario);

    HANDLE Process() const { return process_; }
    DWORD Pid() const { return pid_; }
    bool Running() const;
    // The exit code once the process has ended within timeoutMs.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs);
    // The process's top-level window of the class, once it exists (and is visible, if asked).
    HWND WaitForWindow(const wchar_t* className, DWORD timeoutMs, bool visible = true);
    // Every top-level window of this process with the class (visible or not).
    std::vector<HWND> Windows(const wchar_t* className) const;
    // Ends the process: WM_CLOSE to its main windows, then the handle's TerminateProcess.
    void End();

  private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// A block of memory in another process, for the controls' messages that take pointers.
class RemoteBlock {
  public:
    RemoteBlock(HANDLE process, std::size_t size);
    ~RemoteBlock();
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    bool Ok() const { return address_ != nullptr; }
    std::uintptr_t Address(std::size_t offset = 0) const {
        return reinterpret_cast<std::uintptr_t>(address_) + offset;
    }
    bool Write(std::size_t offset, const void* data, std::size_t size);
    bool Read(std::size_t offset, void* data, std::size_t size) const;

  private:
    HANDLE process_;
    void* address_ = nullptr;
};

// Sends a message and waits for its handling; nothing when the window did not answer in time.
std::optional<LRESULT> Send(HWND window,
                            UINT message,
                            WPARAM wParam,
                            LPARAM lParam,
                            DWORD timeoutMs = 5000);
// A command as the menus send it (code 0) or as an accelerator (code 1), waited for.
bool Command(HWND window, WORD id, WORD code = 0);

// The child window with a control identifier.
HWND Child(HWND parent, int id);

// --- the list view and its header ---
int ItemCount(HWND list);
std::wstring ItemText(HANDLE process, HWND list, int item, int column);
// Every item's texts of the given columns, item by item.
std::vector<std::vector<std::wstring>> Rows(HANDLE process, HWND list, int columnCount);
// Every item's text of one column, in item order.
std::vector<std::wstring> Column(HANDLE process, HWND list, int column);
int SelectedCount(HWND list);
bool SelectItem(HANDLE process, HWND list, int item, bool selected);
std::optional<RECT> ItemRect(HANDLE process, HWND list, int item);
std::wstring HeaderText(HANDLE process, HWND header, int item);
std::optional<RECT> HeaderItemRect(HANDLE process, HWND header, int item);
// The header item's format bits (HDF_IMAGE shows the sort mark) and image.
std::optional<std::pair<int, int>> HeaderFormat(HANDLE process, HWND header, int item);
int ColumnWidth(HWND list, int column);
int ColumnOrder(HANDLE process, HWND list, int column);

// --- the status bar ---
std::wstring StatusText(HANDLE process, HWND statusBar, int part);
std::vector<int> StatusParts(HANDLE process, HWND statusBar);
std::optional<RECT> StatusPartRect(HANDLE process, HWND statusBar, int part);

// --- input ---
// A left click at a point of a window's client area, as posted mouse messages (no focus needed).
void PostClick(HWND window, POINT client);
// A left (or right) click through the system's input queue at a point of the screen.
void ClickScreen(POINT screen, bool right = false);
// Presses keys through the input queue: a chord of virtual keys, pressed in order and released
// in reverse. First, unless told otherwise, the window is brought to the foreground.
bool PressChord(HWND window, const std::vector<WORD>& keys, bool activate = true);

// --- the screen ---
// Saves the whole screen as a 24-bit bitmap file.
bool SaveScreen(const std::wstring& path);
// The colour of one pixel of the screen.
COLORREF ScreenPixel(POINT screen);

// Where the e2e tests put their folders, and the program under test.
std::wstring OutputFolder();
std::wstring ProgramUnderTest();
std::wstring VendorListSource();
std::wstring OpenLogger();
std::wstring EmptyWindowProgram();

}  // namespace e2e
