// Driving the real Zembrin.exe from another process in the same Wine prefix: starting a copy of
// the program in a folder of its own with a scenario for the simulated radio, finding its
// windows, reading its list and status bar across the process boundary, sending it commands,
// clicks and keys, taking screenshots, and ending only the processes started here.
//
// The pieces, from the bottom up:
// - TestFolder: an empty folder of the build tree with a copy of the program.
// - ProgramRun: one process started here, its windows by class, its exit; ends it when dropped.
// - RemoteExchange: one message to a control of another process with a record in its memory.
// - Program: a started copy bound with its main window, list, header and status bar; the reads,
//   commands, menus and waits of the cases (program_test.h gives each case its copies).
// - Input and screen helpers: clicks and keys through the system's input, screenshots, pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../common/wait_win.h"

namespace e2e {

// Waiting handles this process's messages meanwhile (see wait_win.h).
using zembrin::test::WaitUntil;

std::wstring Widen(const std::string& utf8);
// UTF-8 for messages and for comparing with files.
std::string Narrow(const std::wstring& text);

// A folder of the build tree for one test, made empty, with its own copy of Zembrin.exe.
class TestFolder {
  public:
    // name: a plain folder name. The copy of the program and the simulated radio's scenario
    // live here; settings and language files appear beside the copy.
    explicit TestFolder(const std::wstring& name);
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    const std::wstring& ProgramFile() const { return program_; }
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
    // radio plays in that process. errorFile (a full path, may be empty) is made anew to receive
    // the process's error output (name it anew for every run: see Start).
    bool Start(const std::wstring& exe,
               const std::wstring& arguments,
               const std::wstring& scenario,
               const std::wstring& errorFile = {});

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

// One remote read: a control of another process answers messages whose lParam points into that
// process. `size` bytes of `data` are copied into a block of the process's memory, the message is
// sent with the block's address, and the block is copied back into `data`. Before the copy,
// locate (when given) learns the block's address, so that a record can point at room further on
// in the same block. The message's answer; nothing when the memory could not be had, a copy
// failed or the window did not answer in time.
std::optional<LRESULT> RemoteExchange(HANDLE process,
                                      HWND window,
                                      UINT message,
                                      WPARAM wParam,
                                      void* data,
                                      std::size_t size,
                                      const std::function<void(std::uintptr_t)>& locate = {});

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
// A window's text (a control of another process, too), read with WM_GETTEXT.
std::wstring WindowText(HWND window);

// A started copy of Zembrin.exe bound with its windows: the main window, its list, the list's
// header and the status bar. Everything a case asks of the running program goes through here:
//
//     Program& app = Start();              // the fixture's (program_test.h): a copy in the
//                                          // case's folder, with the case's scenario
//     ASSERT_TRUE(app.WaitForRows(4));     // its window is up and the list holds four rows
//     EXPECT_EQ(app.Cell(0, kSsid), L"CafeOpen");
//     ASSERT_TRUE(app.UseMenu('V', {'G'}));
//     EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
//
// The windows are bound once the main window shows (WaitForWindow, or WaitForRows, which waits
// for it first); until then the window handles are null and the reads answer nothing. The
// process is ended when the object goes, if it still runs.
class Program {
  public:
    static constexpr DWORD kStartTimeoutMs = 30000;
    static constexpr DWORD kRowTimeoutMs = 20000;
    static constexpr DWORD kChangeTimeoutMs = 5000;

    // Starts exe with the arguments; scenario (a full path, may be empty) is what the simulated
    // radio plays in that process; errorFile (may be empty) receives its error output. Waits for
    // nothing.
    bool Start(const std::wstring& exe,
               const std::wstring& arguments,
               const std::wstring& scenario,
               const std::wstring& errorFile = {});
    // Waits until the main window shows and binds the windows; true once bound.
    bool WaitForWindow(DWORD timeoutMs = kStartTimeoutMs);
    // Waits for the main window (see WaitForWindow), then until the list holds count rows.
    bool WaitForRows(int count, DWORD timeoutMs = kRowTimeoutMs);

    ProgramRun& Run() { return run_; }
    HANDLE Process() const { return run_.Process(); }
    bool Running() const { return run_.Running(); }
    // The exit code once the process has ended within timeoutMs.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs) { return run_.WaitForExit(timeoutMs); }
    // Every top-level window of the process with the class of the program's main window.
    std::vector<HWND> MainWindows() const;
    // Every top-level window of the process with the class.
    std::vector<HWND> Windows(const wchar_t* className) const { return run_.Windows(className); }

    HWND Main() const { return main_; }
    HWND List() const { return list_; }
    HWND Header() const { return header_; }
    HWND StatusBar() const { return status_; }

    // A menu or accelerator command to the main window, waited for.
    bool Command(WORD id, WORD code = 0) const;
    // The next scan cycle now (the list's refresh command), and the list's rows after it.
    bool NextCycle(int expectedRows);
    // Closes the main window as the user does; the exit code once the process has ended.
    std::optional<DWORD> Close();

    // Picks a menu item with the keyboard: Alt and the menu's key, then further keys (arrows, an
    // item's key, Enter), each once a menu of the program shows; true once the menus are closed
    // again (the chosen command has been posted by then). The menus of another process cannot be
    // read here, only used.
    bool UseMenu(WORD menuKey, const std::vector<WORD>& keys);
    // A shown menu window (a menu bar's popup or a context menu) of the program, once there.
    HWND WaitForMenu(DWORD timeoutMs = kChangeTimeoutMs) const;
    // A shown dialog box of the program with the title, once there.
    HWND WaitForDialog(const std::wstring& title, DWORD timeoutMs = kChangeTimeoutMs) const;

    // --- the list view and its header ---
    int RowCount() const;
    std::wstring Cell(int item, int column) const;
    // Every item's text of one column, in item order.
    std::vector<std::wstring> Column(int column) const;
    // The first item whose column shows the text; -1 when none does.
    int FindRow(int column, const std::wstring& text) const;
    int SelectedCount() const;
    bool SelectItem(int item, bool selected) const;
    DWORD ListStyle() const;
    std::optional<RECT> ItemRect(int item) const;
    std::optional<RECT> SubItemRect(int item, int column) const;
    int ColumnWidth(int column) const;
    int ColumnOrder(int column) const;
    std::wstring HeaderText(int item) const;
    std::optional<RECT> HeaderItemRect(int item) const;
    // The header item's format bits (HDF_IMAGE shows the sort mark) and image.
    std::optional<std::pair<int, int>> HeaderFormat(int item) const;

    // --- the status bar ---
    std::wstring StatusText(int part) const;
    std::vector<int> StatusParts() const;
    std::optional<RECT> StatusPartRect(int part) const;

    // A record exchanged with one of the program's windows in one message (see RemoteExchange),
    // for the messages the reads above do not cover.
    template <typename Record>
    std::optional<LRESULT> Exchange(HWND window,
                                    UINT message,
                                    WPARAM wParam,
                                    Record& record) const {
        return RemoteExchange(Process(), window, message, wParam, &record, sizeof record);
    }

  private:
    ProgramRun run_;
    HWND main_ = nullptr;
    HWND list_ = nullptr;
    HWND header_ = nullptr;
    HWND status_ = nullptr;
};

// --- input ---
// A left click at a point of a window's client area, as posted mouse messages (no focus needed).
void PostClick(HWND window, POINT client);
// Moves the pointer through the system's input queue to a point of the screen.
void MovePointer(POINT screen);
// A left (or right) click through the system's input queue at a point of the screen.
void ClickScreen(POINT screen, bool right = false);
// Presses keys through the input queue: a chord of virtual keys, pressed in order and released
// in reverse. First, unless told otherwise, the window is brought to the foreground.
bool PressChord(HWND window, const std::vector<WORD>& keys, bool activate = true);

// The caption of the program's save dialog.
inline constexpr wchar_t kSaveDialogTitle[] = L"选择一个文件名以便保存";
// In the program's save dialog: picks file type `type` (1-7) as the user does, types the full
// path and presses Save.
void ChooseInSaveDialog(HWND dialog, int type, const std::wstring& path);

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
