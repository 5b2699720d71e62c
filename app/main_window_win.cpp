#include "app/main_window_win.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "app/settings_win.h"
#include "app/tray_service_commands_win.h"
#include "resources/resource_ids.h"
#include "scan/network_table_win.h"
#include "support/command_line.h"
#include "app/crash_dialog_win.h"
#include "support/exception_guard_win.h"
#include "support/system_win.h"
#include "support/text_util.h"
#include "support/text_win.h"
#include "support/window_util_win.h"

namespace zembrin {

namespace {

// The toolbar: a separator, then five buttons without labels on the 16 x 16 images of the
// toolbar strip (0 find, 1 save, 2 copy, 3 properties, 4 exit).
constexpr int kToolbarImageCount = 5;
constexpr int kToolbarImageSize = 16;
const TBBUTTON kToolbarButtons[] = {
    {0, 0, TBSTATE_ENABLED, BTNS_SEP, {}, 0, 0},
    {1, IDM_SAVE_SELECTED, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {2, IDM_COPY_SELECTED, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {3, IDM_PROPERTIES, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {0, IDM_FIND, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {4, IDM_EXIT, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
};

constexpr DWORD kToolbarStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS;

// The registered message of the find dialog.
constexpr wchar_t kFindMessageName[] = L"commdlg_FindReplace";

// The notification icon: identifier 0, the 16 x 16 image of icon 102, and the registered message
// the taskbar sends when it is made anew.
constexpr UINT kTrayIconId = 0;
constexpr int kTrayImageSize = 16;
constexpr wchar_t kTaskbarCreatedMessageName[] = L"TaskbarCreated";
// The tip text is formatted into at most this many characters (the icon keeps 63 of them).
constexpr std::size_t kMaxTrayTipTextLength = 255;

bool ShellOpen(HWND owner, const std::u16string& target) {
    return OpenWithShell(owner, target);
}

bool HasArgument(const StringList* commandLine, std::u16string_view word) {
    return commandLine != nullptr && FindArgument(*commandLine, word) >= 0;
}

}  // namespace

// --- texts and paths ---

std::u16string ChooseReportPath(const std::u16string& programFolder) {
    std::u16string folder = programFolder;
    const DWORD attributes = GetFileAttributesW(WidePtr(folder));
    if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        wchar_t temp[kMaxPathCount + 1] = {};
        const DWORD length = GetTempPathW(static_cast<DWORD>(std::size(temp)), temp);
        folder = length == 0 || length >= std::size(temp) ? std::u16string() : ToText(temp, length);
    }
    if (folder.empty() || folder.size() + kReportFileName.size() + 1 >= kMaxPathCount) {
        return {};
    }
    return MakeReportPath(folder);
}

// --- construction ---

MainWindow::MainWindow(MainWindowConfig config)
    : config_(std::move(config)), instance_(GetModuleHandleW(nullptr)) {
    if (config_.opener == nullptr) {
        config_.opener = ShellOpen;
    }
    if (config_.settingsPath.empty()) {
        config_.settingsPath = DefaultSettingsPath();
    }
    if (config_.programFolder.empty()) {
        config_.programFolder = GetExeFolder();
    }
    table_ = std::make_unique<NetworkTable>(services_.Get());
    view_ = std::make_unique<ReportListView>(*table_);
    scan_ = std::make_unique<ScanCycle>(*table_, static_cast<ScanHost&>(*this),
                                        ScanOptionsOf(settings_), config_.scan);
    SetClassName(config_.className.empty() ? AsText(kMainWindowClass)
                                           : std::u16string_view(config_.className));
    SetLargeIcon(LoadIconW(instance_, MAKEINTRESOURCEW(IDI_PROGRAM)));
}

MainWindow::~MainWindow() {
    RemoveTrayIcon();
    SetTerminationHook(nullptr, nullptr);
    // A scan result that is still on its way finds no window to read it from now on.
    scan_.reset();
    view_.reset();
    table_.reset();
}

// --- creation ---

void MainWindow::OnCreate() {
    HWND window = Window();
    // Start-up hands the menu bar in with the window; created any other way, it gets it now.
    mainMenu_ = GetMenu(window);
    if (mainMenu_ == nullptr) {
        mainMenu_ = Language().LoadTranslatedMenu(IDR_MAIN_MENU);
        SetMenu(window, mainMenu_);
    }

    CreateChildren();
    contextMenu_.reset(Language().LoadTranslatedMenu(IDR_LIST_MENU));
    noSaveLoad_ = HasArgument(config_.commandLine, u"/nosaveload");

    LoadOrSaveSettings(SettingsDirection::Load);
    FocusList();
    reportPath_ = ChooseReportPath(config_.programFolder);

    if (view_) {
        view_->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, true);
    }
    ApplyListStyles();
    findMessage_ = RegisterWindowMessageW(kFindMessageName);
    UpdateCommandStates(nullptr);
    UpdateStatusText();
    SetUpTrayIcon();
    // A size message during creation came before the children could be laid out.
    Layout();
}

void MainWindow::ScheduleScanningStart() {
    // A timer message comes only when the queue is otherwise empty and the timer is due: the
    // thread waits at least once before it, and waiting is when the painted window reaches the
    // screen. Armed during creation, it would be due already by the end of the first paint.
    if (Window() != nullptr && !scanningStarted_) {
        SetTimer(Window(), kStartTimerId, USER_TIMER_MINIMUM, nullptr);
    }
}

void MainWindow::StartScanning() {
    if (exitDone_ || scanningStarted_) {
        return;
    }
    scanningStarted_ = true;
    // The rows' icon is first needed by the rows of this first cycle: loading it here keeps it
    // out of the time to the first painted window.
    if (view_ && listWindow_ != nullptr) {
        view_->SetRowIcon(instance_, IDI_NETWORK);
    }
    if (table_) {
        std::u16string vendorPath = config_.programFolder;
        vendorPath += u"\\oui.txt";
        if (vendorPath.size() < kMaxPathCount) {
            LoadVendorListFile(table_->Vendors(), vendorPath);
        }
    }
    if (scan_) {
        scan_->AttachWindow(Window());
        scan_->OpenClient();
        // As the timer would: a cycle now, or, when none can start, the timer armed to try
        // again, so that scanning never waits for nothing.
        scan_->OnTimer();
    }
}

void MainWindow::CreateChildren() {
    HWND window = Window();
    statusBar_.Create(window);

    CreateToolbar();

    listWindow_ = CreateWindowExW(
        0, WC_LISTVIEWW, L"", kListViewStyle, 0, 0, kListViewWidth, kListViewHeight, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListViewControlId)), instance_, nullptr);
    if (listWindow_ != nullptr && view_) {
        const std::vector<ColumnTableEntry> columns = MakeColumnTable(kNetworkColumns);
        view_->Attach(listWindow_, columns);
        // Redraw stays off while the list is set up: otherwise every column and image list
        // lays out the header and the scroll bars anew.
        SendMessageW(listWindow_, WM_SETREDRAW, FALSE, 0);
        view_->InsertColumns();
        view_->SetStatusBar(statusBar_.Handle());
        view_->CreateImageLists(instance_);
        SendMessageW(listWindow_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(listWindow_, nullptr, TRUE);
    }
}

void MainWindow::CreateToolbar() {
    const auto bitmap = static_cast<HBITMAP>(
        LoadImageW(instance_, MAKEINTRESOURCEW(IDB_TOOLBAR), IMAGE_BITMAP, 0, 0,
                   LR_SHARED | LR_LOADMAP3DCOLORS | LR_DEFAULTSIZE | LR_LOADTRANSPARENT));
    toolbar_ =
        CreateToolbarEx(Window(), kToolbarStyle, kToolbarId, kToolbarImageCount, nullptr,
                        reinterpret_cast<UINT_PTR>(bitmap), kToolbarButtons,
                        static_cast<int>(std::size(kToolbarButtons)), kToolbarImageSize,
                        kToolbarImageSize, kToolbarImageSize, kToolbarImageSize, sizeof(TBBUTTON));
}

// --- layout and status ---

void MainWindow::OnSize() {
    if (Created()) {
        Layout();
    }
}

void MainWindow::Layout() {
    HWND window = Window();
    HWND statusBar = statusBar_.Handle();
    if (window == nullptr || toolbar_ == nullptr || statusBar == nullptr ||
        listWindow_ == nullptr) {
        return;
    }
    RECT toolbarRect{};
    RECT statusRect{};
    RECT client{};
    GetWindowRect(toolbar_, &toolbarRect);
    GetWindowRect(statusBar, &statusRect);
    GetClientRect(window, &client);
    const int toolbarHeight = toolbarRect.bottom - toolbarRect.top + 1;
    const int statusHeight = statusRect.bottom - statusRect.top + 1;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    HDWP batch = BeginDeferWindowPos(3);
    if (batch != nullptr) {
        batch = DeferWindowPos(batch, toolbar_, nullptr, 0, 0, width, toolbarHeight, SWP_NOZORDER);
    }
    if (batch != nullptr) {
        batch = DeferWindowPos(batch, statusBar, nullptr, 0, 0, width, statusHeight,
                               SWP_NOZORDER | SWP_NOMOVE);
    }
    if (batch != nullptr) {
        batch = DeferWindowPos(batch, listWindow_, nullptr, 0, toolbarHeight, width,
                               std::max(0, height - toolbarHeight - statusHeight), SWP_NOZORDER);
    }
    if (batch != nullptr) {
        EndDeferWindowPos(batch);
    }
}

void MainWindow::UpdateStatusText() {
    if (!IsWindow(Window())) {
        return;
    }
    const int rows = view_ ? view_->ItemCount() : 0;
    const int marked = view_ ? view_->SelectedCount(false) : 0;
    statusBar_.ShowCounts(rows, marked, scan_ && scan_->LocationAccessDenied());
}

void MainWindow::ApplyListStyles() {
    if (!view_ || listWindow_ == nullptr) {
        return;
    }
    view_->SetExtendedStyle(LVS_EX_GRIDLINES, settings_.ShowGridLines != 0);
    view_->SetExtendedStyle(LVS_EX_INFOTIP, settings_.ShowInfoTip != 0);
}

// --- the notification icon ---

void MainWindow::SetUpTrayIcon() {
    HWND window = Window();
    trayImage_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_NETWORK), IMAGE_ICON,
                                               kTrayImageSize, kTrayImageSize, LR_SHARED));
    tray_.Attach(window, kTrayIconId, UM_TRAY_NOTIFY, Language().LoadTranslatedMenu(IDR_TRAY_MENU));
    taskbarCreatedMessage_ = RegisterWindowMessageW(kTaskbarCreatedMessageName);
    // Ending the program from the crash report skips the destructor: the icon would stay in the
    // notification area until the mouse passes over it.
    SetTerminationHook([](void* context) { static_cast<MainWindow*>(context)->RemoveTrayIcon(); },
                       this);
    ApplyTrayOption();
}

void MainWindow::UpdateTrayTip() {
    if (tray_.Owner() == nullptr || settings_.TrayIcon == 0) {
        return;
    }
    const int rows = view_ ? view_->ItemCount() : 0;
    std::u16string tip = FillNumber(Language().LoadText(IDS_TRAY_TIP), rows);
    if (tip.size() > kMaxTrayTipTextLength) {
        tip.resize(kMaxTrayTipTextLength);
    }
    tray_.SetTip(tip);
}

void MainWindow::ApplyTrayOption() {
    if (tray_.Owner() == nullptr) {
        return;
    }
    if (settings_.TrayIcon != 0) {
        tray_.SetIcon(trayImage_);
        UpdateTrayTip();
    } else {
        tray_.RemoveIcon();
    }
}

void MainWindow::RemoveTrayIcon() {
    tray_.RemoveIcon();
}

void MainWindow::FocusList() {
    if (listWindow_ != nullptr) {
        SetFocus(listWindow_);
    }
}

bool MainWindow::Open(const std::u16string& target) {
    return config_.opener(Window(), target);
}

// --- settings ---

bool MainWindow::LoadOrSaveSettings(SettingsDirection direction) {
    SettingsPass pass;
    pass.settings = &settings_;
    pass.window = Window();
    if (view_) {
        pass.persistLayout = [this](SettingsStore& store) { view_->PersistLayout(store); };
    }
    const bool done =
        zembrin::LoadOrSaveSettings(direction, noSaveLoad_, config_.settingsPath, pass);
    if (direction == SettingsDirection::Load) {
        savedShowState_ = pass.showState;
        if (table_) {
            table_->SetMarkBestNetwork(settings_.MarkBestNetwork != 0);
        }
    }
    return done;
}

void MainWindow::LoadAcceleratorTable(HINSTANCE instance) {
    accelerators_ = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
}

// --- scanning ---

void MainWindow::RefreshViews() {
    if (view_) {
        view_->SyncListView();
    }
    UpdateStatusText();
    UpdateTrayTip();
    UpdateCommandStates(nullptr);
}

void MainWindow::SortAgain() {
    if (view_) {
        view_->Sort(kSortBySavedKey, true);
    }
}

void MainWindow::Beep() {
    MessageBeep(MB_ICONASTERISK);
}

void MainWindow::OnScanResult(WPARAM wParam, LPARAM lParam) {
    if (!scan_) {
        return;  // after the exit sequence: the table is gone
    }
    // A fault while the delivery is handled is reported like any other; then the scan worker,
    // which waits for the handling to end, is let go, and the cycle goes on.
    static FaultSnapshot fault;
    auto handle = [&] { scan_->OnScanResult(wParam, lParam); };
    if (RunGuardedCall(handle, fault)) {
        return;
    }
    HandleGuardedFault(fault, Window());
    if (scan_) {
        scan_->AbandonDelivery();
    }
}

// --- the window procedure ---

LRESULT MainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = Window();
    switch (message) {
        case WM_CLOSE:
            // The icon brings the window back.
            if (settings_.TrayIcon != 0 && tray_.Added()) {
                ShowWindow(window, SW_HIDE);
                return 0;
            }
            break;
        case WM_ACTIVATEAPP:
            if (wParam != 0) {
                PostMessageW(window, UM_FOCUS_LIST, 0, 0);
            }
            break;
        case WM_SETCURSOR:
            // A wireless service restart runs: the wait cursor over the client area and the
            // children, which go on working meanwhile.
            if (serviceRestart_.Running() && LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            if (statusBar_.Handle() != nullptr &&
                reinterpret_cast<HWND>(wParam) == statusBar_.Handle()) {
                SetCursor(LoadCursorW(instance_, MAKEINTRESOURCEW(IDCUR_LINK)));
                return TRUE;
            }
            break;
        case WM_DRAWITEM: {
            const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (draw != nullptr && statusBar_.Handle() != nullptr &&
                draw->hwndItem == statusBar_.Handle()) {
                statusBar_.DrawLinkPane(*draw);
            }
            break;
        }
        case WM_CONTEXTMENU:
            if (listWindow_ != nullptr && reinterpret_cast<HWND>(wParam) == listWindow_) {
                ShowContextMenu();
            }
            break;
        case WM_TIMER:
            if (wParam == kStartTimerId) {
                KillTimer(window, kStartTimerId);
                StartScanning();
            } else if (scan_) {
                scan_->OnTimer();
            }
            break;
        case UM_SELECTION_CHANGED:
            selectionUpdatePosted_ = false;
            UpdateStatusText();
            UpdateCommandStates(nullptr);
            break;
        case UM_SCAN_RESULT:
            OnScanResult(wParam, lParam);
            break;
        case UM_FOCUS_LIST:
            FocusList();
            break;
        case UM_TRAY_NOTIFY:
            if (lParam == WM_LBUTTONDBLCLK) {
                ShowWindow(window, SW_SHOWNORMAL);
            }
            tray_.OnTrayMessage(static_cast<UINT>(lParam));
            break;
        case UM_SHOW_WINDOW:
            ShowWindow(window, SW_SHOWNORMAL);
            SetForegroundWindow(window);
            break;
        case UM_SCAN_EMPTY:
            if (scan_) {
                scan_->OnScanEmpty();
            }
            break;
        case UM_SERVICE_RESTARTED:
            OnServiceRestarted(*this);
            break;
        default:
            if (findMessage_ != 0 && message == findMessage_) {
                OnFindMessage(lParam);
            } else if (taskbarCreatedMessage_ != 0 && message == taskbarCreatedMessage_) {
                // The notification area was made anew without the icons of the old one.
                tray_.Restore();
            }
            break;
    }
    return Dispatch(message, wParam, lParam);
}

void MainWindow::OnFindMessage(LPARAM lParam) {
    const auto* find = reinterpret_cast<const FINDREPLACEW*>(lParam);
    if (find == nullptr) {
        return;
    }
    if ((find->Flags & FR_FINDNEXT) != 0) {
        if (View() != nullptr) {
            FindSession::FindNext(*View(), *find);
        }
    } else if ((find->Flags & FR_DIALOGTERM) != 0) {
        find_.Closed();
        FocusList();
    }
}

// --- the exit sequence ---

void MainWindow::OnDestroy() {
    // WM_QUERYENDSESSION runs it while the window stays; the WM_DESTROY that may follow (or
    // not, when the session does not end) finds it done.
    if (exitDone_) {
        return;
    }
    exitDone_ = true;
    if (scan_) {
        scan_->CloseClient();
    }
    if (reportWritten_ && !reportPath_.empty()) {
        DeleteFileW(WidePtr(reportPath_));
    }
    if (!TerminationRequested()) {
        LoadOrSaveSettings(SettingsDirection::Save);
    }
    // The table goes, and with it everything that could still reach it: the scan cycle (a late
    // result is not read any more) and the list binding (the list view may still draw).
    scan_.reset();
    view_.reset();
    table_.reset();
    quitPosted_ = true;
    PostQuitMessage(0);
}

void MainWindow::OnDestroyed() {
    if (!quitPosted_) {
        quitPosted_ = true;
        PostQuitMessage(0);
    }
}

}  // namespace zembrin
