// The program's only top-level window: the toolbar, the status bar and the list view of the
// network table; the options, the scan cycle and the exit sequence that saves the settings. Its
// command layer (menus, toolbar, accelerators, list notifications) is in app/commands_win.cpp.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/service_restart_win.h"
#include "app/settings.h"
#include "app/status_bar_win.h"
#include "app/tray_icon_win.h"
#include "app/window_base_win.h"
#include "report/find_win.h"
#include "report/list_view_win.h"
#include "scan/network_table.h"
#include "scan/scan_cycle_win.h"
#include "support/containers.h"
#include "support/language_win.h"
#include "support/platform_win.h"
#include "support/system_services_win.h"

namespace zembrin {

// The main window's private messages (the scan cycle's two are in scan/scan_worker_win.h).
constexpr UINT UM_SELECTION_CHANGED = WM_USER + 2;  // 1026, posted: status and commands to update
constexpr UINT UM_FOCUS_LIST = WM_USER + 28;        // 1052, posted: the list takes the focus
constexpr UINT UM_TRAY_NOTIFY = WM_USER + 30;       // 1054, the notification icon's mouse message
constexpr UINT UM_SHOW_WINDOW = WM_USER + 37;       // 1061, posted by a second instance

// The main window's class and title.
inline constexpr wchar_t kMainWindowClass[] = L"Zembrin";

// The timer that starts scanning once the window is up (the scan cycle's is SCAN_TIMER_ID, 10).
constexpr UINT_PTR kStartTimerId = 11;

// Child window identifiers (the status bar's is kStatusBarId, 257; the list view's is
// kListViewControlId, 259).
constexpr int kToolbarId = 258;

// What a click on the count pane opens while the system refuses the scans for want of location
// access.
inline constexpr std::u16string_view kLocationSettingsAddress = u"ms-settings:privacy-location";

// The report file's name and the longest path the program uses.
inline constexpr std::u16string_view kReportFileName = u"report.html";
constexpr std::size_t kMaxPathCount = 260;

// Where "report.html" goes: the program folder, or the temporary folder when the program folder
// is read-only or missing (its attributes cannot be read). Empty when the path would not fit
// kMaxPathCount characters.
std::u16string ChooseReportPath(const std::u16string& programFolder);

// Opens a target with the shell (a file, an address or a settings page); replaceable so that
// tests can see what a click opens.
using ShellOpener = bool (*)(HWND owner, const std::u16string& target);

struct MainWindowConfig {
    // The split command line, owned by the caller for the window's life; null for none.
    const StringList* commandLine = nullptr;
    // The settings file; empty for the one beside the program.
    std::u16string settingsPath;
    // The folder of "oui.txt" and of "report.html"; empty for the program's folder.
    std::u16string programFolder;
    // Where the scan cycle loads the wireless services from.
    ScanBackendConfig scan;
    // How links and the report are opened.
    ShellOpener opener = nullptr;  // null: the shell
    // The window class; empty for "Zembrin". Tests choose their own, so that a program started
    // meanwhile never takes their windows for an earlier instance.
    std::u16string className;
};

class MainWindow final : public WindowBase, private ScanHost {
  public:
    explicit MainWindow(MainWindowConfig config = {});
    ~MainWindow() override;

    // --- the window procedure and its handlers ---
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(WORD notificationCode, WPARAM wParam, LPARAM lParam) override;
    void OnNotify(WPARAM wParam, NMHDR* header) override;
    // The exit sequence, once, from WM_DESTROY or WM_QUERYENDSESSION.
    void OnDestroy() override;
    // Posts the quit message when the exit sequence did not get to it (a fault ended it early),
    // so that the message loop ends all the same.
    void OnDestroyed() override;
    void OnSize() override;
    void OnCreate() override;

    // --- what the commands and the other parts of the program use ---
    // Enable and check states of the commands: the enable rules on popup (the context menu)
    // or, without one, on the main menu; the toolbar buttons and the check marks always.
    void UpdateCommandStates(HMENU popup);
    // Grid lines and info tips from the options.
    void ApplyListStyles();
    // Gives the list the keyboard focus.
    void FocusList();
    // Opens a file, an address or a settings page with the window's shell opener.
    bool Open(const std::u16string& target);
    Settings& Options() { return settings_; }
    const Settings& Options() const { return settings_; }
    // Where the HTML report is written; empty when no folder can take it.
    const std::u16string& ReportPath() const { return reportPath_; }
    // This run has written the report file: the exit sequence deletes it. (A file of that name
    // that this run never wrote, say another program's in the shared temporary folder, stays.)
    void NoteReportWritten() { reportWritten_ = true; }
    // Null once the exit sequence has destroyed them.
    NetworkTable* Table() const { return table_.get(); }
    ReportListView* View() const { return view_.get(); }
    ScanCycle* Scan() const { return scan_.get(); }
    // The notification icon: with TrayIcon set it is added with the count of rows as its tip,
    // without it removed.
    void ApplyTrayOption();
    TrayIcon& Tray() { return tray_; }
    // The wireless service restart in progress, if any (app/tray_service_commands_win.cpp).
    ServiceRestart& Restart() { return serviceRestart_; }

    // --- what start-up needs ---
    // Starts the vendor list, the WLAN client and the first scan cycle (StartScanning) shortly
    // after the message loop first waits: called once the window has been shown and painted, so
    // that it comes up without waiting for the wireless service or for a large vendor list.
    void ScheduleScanningStart();
    // The show state of the placement read from the settings (SW_SHOWMAXIMIZED opens the window
    // maximized); 0 when none was applied.
    int SavedShowState() const { return savedShowState_; }
    void LoadAcceleratorTable(HINSTANCE instance);
    HACCEL Accelerators() const { return accelerators_; }
    // The modeless find dialog that the message loop feeds; null while it is closed.
    HWND FindDialog() const { return find_.Dialog(); }
    // The find dialog's record and text, kept for the whole run.
    FindSession& Find() { return find_; }

  private:
    struct MenuDeleter {
        void operator()(HMENU menu) const {
            if (menu != nullptr) {
                DestroyMenu(menu);
            }
        }
    };
    using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

    // ScanHost: what the scan cycle asks of the window around a merge.
    void RefreshViews() override;
    void SortAgain() override;
    void Beep() override;

    // Rewrites the status bar's count pane.
    void UpdateStatusText();
    // Reads or writes the settings file (nothing with "/nosaveload").
    bool LoadOrSaveSettings(SettingsDirection direction);
    // Once, after creation: loads the rows' icon and the vendor list, opens the WLAN client and
    // starts the first scan cycle.
    void StartScanning();
    // Sizes the toolbar, the status bar and the list to the client area.
    void Layout();

    void CreateChildren();
    // The icon's image, menu and owner; the option applied.
    void SetUpTrayIcon();
    // The icon's tip from the count of rows, while TrayIcon is set.
    void UpdateTrayTip();
    // Takes the icon out of the notification area (the window object's end, and a fault the
    // user chose to end the program at).
    void RemoveTrayIcon();
    void CreateToolbar();
    void OnScanResult(WPARAM wParam, LPARAM lParam);
    void OnFindMessage(LPARAM lParam);

    // Commands (app/commands_win.cpp).
    // Does the work of the command table's row for the command; nothing without one.
    void RunCommand(UINT command);
    void OnStatusBarClick(const NMMOUSE& mouse);
    void OnToolTipText(NMTTDISPINFOW& info);
    void OnListItemChanged(const NMLISTVIEW& change);
    // Posts UM_SELECTION_CHANGED unless one is already on its way.
    void PostSelectionUpdate();
    // The list's context menu at the cursor.
    void ShowContextMenu();

    MainWindowConfig config_;
    HINSTANCE instance_;

    // The core's services for the table; they outlive it.
    SystemServices services_;

    Settings settings_;
    std::unique_ptr<NetworkTable> table_;
    std::unique_ptr<ReportListView> view_;
    std::unique_ptr<ScanCycle> scan_;

    StatusBar statusBar_;
    HWND toolbar_ = nullptr;
    HWND listWindow_ = nullptr;
    HMENU mainMenu_ = nullptr;  // belongs to the window once attached
    MenuHandle contextMenu_;
    HACCEL accelerators_ = nullptr;
    FindSession find_;
    UINT findMessage_ = 0;

    TrayIcon tray_;
    HICON trayImage_ = nullptr;  // shared: not freed
    // The taskbar's registered message when it is made anew.
    UINT taskbarCreatedMessage_ = 0;
    ServiceRestart serviceRestart_;

    std::u16string reportPath_;
    bool reportWritten_ = false;
    int savedShowState_ = 0;
    bool noSaveLoad_ = false;
    bool selectionUpdatePosted_ = false;
    bool scanningStarted_ = false;
    bool exitDone_ = false;
    bool quitPosted_ = false;
};

}  // namespace zembrin
