// The run without a window: "/export <file> [/format <name>] [/cycles <n>]" scans the given
// number of cycles with the window's back ends and merge, then writes every row to the file as
// the save command writes it, and ends with an exit code and one line on the console it was
// started from. The rows live in a list view of a window that is never shown, set up from the
// settings file like the main window's list (the settings are read, never written).
#pragma once

#include <windows.h>
#include <wlanapi.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "app/export_run.h"
#include "app/export_switches.h"
#include "scan/scan_worker_win.h"
#include "scan/wireless_library_win.h"

namespace zembrin {

// How long a cycle waits for the scans the one before it asked the system for.
constexpr DWORD kExportScanWaitMs = 5000;

// The class of the hidden window that holds the rows. Not the main window's: a later start must
// never take it for a hidden earlier instance.
inline constexpr std::u16string_view kExportWindowClass = u"ZembrinExport";

// The WLAN entry points that tell when the system's scans end.
struct WlanNotificationApi {
    using OpenHandleFn = DWORD(WINAPI*)(DWORD, PVOID, PDWORD, PHANDLE);
    using CloseHandleFn = DWORD(WINAPI*)(HANDLE, PVOID);
    using RegisterNotificationFn =
        DWORD(WINAPI*)(HANDLE, DWORD, BOOL, WLAN_NOTIFICATION_CALLBACK, PVOID, PVOID, PDWORD);

    OpenHandleFn openHandle = nullptr;
    CloseHandleFn closeHandle = nullptr;
    RegisterNotificationFn registerNotification = nullptr;
};

// Counts the scans that ended (completed or failed) since the start of a cycle, as the WLAN
// service reports them to a client of its own, so that the next cycle can wait for the scans the
// last one asked for. Without the library, the client or the notification entry point nothing is
// counted and nothing waits.
class ScanEndWatch {
  public:
    // Loads the WLAN library with the loader (kept until the watch ends).
    explicit ScanEndWatch(LibraryLoader loader, bool (*isVistaOrLater)() = nullptr);
    // With entry points given directly (the module, if any, stays the caller's).
    ScanEndWatch(const WlanNotificationApi& api, bool (*isVistaOrLater)() = nullptr);
    // Stops the notifications and closes the client; a notification being handled is waited for.
    ~ScanEndWatch();
    ScanEndWatch(const ScanEndWatch&) = delete;
    ScanEndWatch& operator=(const ScanEndWatch&) = delete;

    // Opens the client and asks for the notifications. What opening answered: 0 when it opened,
    // kWlanCallMissing without the library or entry point, else the system error code.
    DWORD Start();
    // True once the notifications come.
    bool Watching() const { return watching_; }

    // Forgets the scans that ended so far.
    void BeginCycle();
    // Waits until count scans have ended since BeginCycle, at most timeoutMs. True when they
    // have; false at once when nothing is watched.
    bool WaitForScans(unsigned count, DWORD timeoutMs);

  private:
    static VOID WINAPI OnNotification(PWLAN_NOTIFICATION_DATA data, PVOID context);
    void Stop();

    WlanNotificationApi api_;
    HMODULE module_ = nullptr;
    bool (*isVistaOrLater_)();
    HANDLE client_ = nullptr;
    bool watching_ = false;
    CriticalLock lock_;
    unsigned ended_ = 0;
    HANDLE endedEvent_ = nullptr;
};

struct ExportRunConfig {
    // The settings file; empty for the one beside the program.
    std::u16string settingsPath;
    // The folder of "oui.txt"; empty for the program's folder.
    std::u16string programFolder;
    // "/nosaveload": the settings file is not read either; the defaults apply.
    bool noSaveLoad = false;
    // Where the scan cycle loads the wireless services from.
    ScanBackendConfig scan;
    // How long a cycle waits for the scans of the one before.
    DWORD scanWaitMs = kExportScanWaitMs;
};

struct ExportRunResult {
    int exitCode = kExitExportWritten;
    // The line for the console.
    std::u16string line;
    // Rows written (0 unless the file was).
    std::size_t rows = 0;
};

// The run of a valid request: the cycles, then the file. Writes nothing to the console.
ExportRunResult RunExport(const ExportSwitches& switches, const ExportRunConfig& config);

// Writes one line to the error output of the console the program was started from: the error
// handle it was given when there is one, else the console of the process that started it. Nothing
// when there is neither.
void WriteConsoleErrorLine(std::u16string_view line);

// The whole command: a usage error, or the run; the console line; the exit code.
int RunExportCommand(const ExportSwitches& switches, bool noSaveLoad);

}  // namespace zembrin
