#include "app/export_run_win.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_win.h"
#include "app/window_base_win.h"
#include "report/export_file_win.h"
#include "report/list_view_win.h"
#include "resources/resource_ids.h"
#include "scan/network_table.h"
#include "scan/network_table_win.h"
#include "scan/scan_cycle_win.h"
#include "scan/wlan_api_win.h"
#include "support/error_win.h"
#include "support/exception_guard_win.h"
#include "support/language_win.h"
#include "support/system_services_win.h"
#include "support/system_win.h"
#include "support/text_win.h"

namespace zembrin {

namespace {

// How often the wait for a running cycle looks whether it has ended, in milliseconds; the
// cycle's deliveries are handled as soon as they come.
constexpr DWORD kCyclePollMs = 10;

// The longest path of the vendor list (as the main window's).
constexpr std::size_t kMaxVendorPathCount = 260;

bool RunningSystemIsVistaOrLater() {
    return IsVistaOrLater();
}

template <typename Function>
Function EntryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The full form of a path as the system resolves it against the current folder; the path as
// given when it cannot be resolved.
std::u16string FullPath(const std::u16string& path) {
    const DWORD needed = GetFullPathNameW(WidePtr(path), 0, nullptr, nullptr);
    if (needed == 0) {
        return path;
    }
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD length =
        GetFullPathNameW(WidePtr(path), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) {
        return path;
    }
    return ToText(buffer.data(), length);
}

// A file marked read-only is the user's way of keeping it: it is refused as the system refuses
// it, also where the file system would let its owner replace it.
bool IsReadOnlyFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(WidePtr(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The hidden window that holds the rows: the network table, its list view set up as the main
// window's, and the scan cycle that fills it.
class ExportWindow final : public WindowBase, private ScanHost {
  public:
    explicit ExportWindow(const ExportRunConfig& config) : config_(config) {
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
        SetClassName(kExportWindowClass);
    }

    ~ExportWindow() override {
        if (Window() != nullptr) {
            DestroyWindow(Window());
        }
        scan_.reset();
        view_.reset();
        table_.reset();
    }

    // Registers the class and creates the window, never shown; its creation sets up the list
    // and reads the settings. 0, or the system error code of what could not be made.
    DWORD Create() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = WindowProcThunk;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = WidePtr(ClassName());
        if (RegisterClassW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return GetLastError();
        }
        const HWND window = CreateWindowExW(0, WidePtr(ClassName()), L"", WS_POPUP, 0, 0, 640, 480,
                                            nullptr, nullptr, instance, this);
        if (window == nullptr || listWindow_ == nullptr) {
            const DWORD error = GetLastError();
            return error != ERROR_SUCCESS ? error : ERROR_CANNOT_MAKE;
        }
        return ERROR_SUCCESS;
    }

    // Runs the cycles one after the other. Each one after the first waits first, at most
    // waitMs, for the scans the one before asked the system for.
    void Scan(int cycles, ScanEndWatch& watch, DWORD waitMs) {
        if (!scan_ || !table_) {
            return;
        }
        std::u16string vendorPath = config_.programFolder;
        vendorPath += u"\\oui.txt";
        if (vendorPath.size() < kMaxVendorPathCount) {
            LoadVendorListFile(table_->Vendors(), vendorPath);
        }
        scan_->AttachWindow(Window());
        scan_->OpenClient();
        summary_.clientOpen = scan_->HasClient();
        unsigned requested = 0;
        for (int cycle = 0; cycle < cycles && !faulted_; ++cycle) {
            if (requested > 0) {
                watch.WaitForScans(requested, waitMs);
            }
            watch.BeginCycle();
            const int emptyBefore = emptyCycles_;
            if (scan_->StartScan()) {
                WaitForCycleEnd();
            }
            requested = emptyCycles_ == emptyBefore ? NoteAnswers() : 0;
        }
        scan_->CloseClient();
    }

    // The rows in the order the settings ask for, written as the save command writes them.
    ExportFileResult Write(const std::u16string& path, int format) {
        if (!view_ || !table_) {
            return {ERROR_INVALID_PARAMETER, false};
        }
        if (IsReadOnlyFile(path)) {
            return {ERROR_ACCESS_DENIED, false};
        }
        table_->SetHtmlLanguage(Language().Charset(), Language().IsRtl());
        view_->Sort(kSortBySavedKey, true);
        return WriteRowsToFile(*view_, path, {format, false, false});
    }

    std::size_t Rows() const { return view_ ? static_cast<std::size_t>(view_->ItemCount()) : 0; }
    const ScanReadSummary& Summary() const { return summary_; }
    bool Faulted() const { return faulted_; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case UM_SCAN_RESULT:
                OnScanResult(wParam, lParam);
                return 0;
            case UM_SCAN_EMPTY:
                ++emptyCycles_;
                return 0;
            case WM_TIMER:
                // The cycle arms its timer after each delivery, as in the window; here the
                // cycles follow each other without it.
                return 0;
            default:
                break;
        }
        return Dispatch(message, wParam, lParam);
    }
    void OnCommand(WORD, WPARAM, LPARAM) override {}
    void OnNotify(WPARAM, NMHDR*) override {}
    void OnSize() override {}

    void OnCreate() override {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        listWindow_ = CreateWindowExW(
            0, WC_LISTVIEWW, L"", kListViewStyle, 0, 0, kListViewWidth, kListViewHeight, Window(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListViewControlId)), instance, nullptr);
        if (listWindow_ == nullptr || !view_) {
            return;
        }
        const std::vector<ColumnTableEntry> columns = MakeColumnTable(kNetworkColumns);
        view_->Attach(listWindow_, columns);
        SendMessageW(listWindow_, WM_SETREDRAW, FALSE, 0);
        view_->InsertColumns();
        view_->CreateImageLists(instance);
        SendMessageW(listWindow_, WM_SETREDRAW, TRUE, 0);
        // Read only: nothing of this run goes back into the file.
        SettingsPass pass;
        pass.settings = &settings_;
        pass.persistLayout = [this](SettingsStore& store) { view_->PersistLayout(store); };
        LoadOrSaveSettings(SettingsDirection::Load, config_.noSaveLoad, config_.settingsPath, pass);
        table_->SetMarkBestNetwork(settings_.MarkBestNetwork != 0);
    }

    void OnDestroy() override {
        // The list view still exists here: the list lets go of it before it goes.
        scan_.reset();
        view_.reset();
        table_.reset();
    }

  private:
    // ScanHost: the list follows the rows after every merge, and is sorted again when the
    // settings say so. A headless run does not beep.
    void RefreshViews() override {
        ++summary_.deliveries;
        // Called only while the delivery being handled is read: its lists are valid.
        const auto* snapshot = reinterpret_cast<const ScanSnapshot*>(currentDelivery_);
        if (snapshot != nullptr && (snapshot->AvailableList != nullptr ||
                                    snapshot->BssList != nullptr || snapshot->WzcList != nullptr)) {
            ++summary_.readDeliveries;
        }
        if (view_) {
            view_->SyncListView();
        }
    }
    void SortAgain() override {
        if (view_) {
            view_->Sort(kSortBySavedKey, true);
        }
    }
    void Beep() override {}

    void OnScanResult(WPARAM wParam, LPARAM lParam) {
        if (!scan_) {
            return;
        }
        // A fault while a delivery is read ends the run: the worker is let go, and no further
        // cycle starts. Nothing is shown: nobody may be there to answer.
        static FaultSnapshot fault;
        currentDelivery_ = wParam;
        auto handle = [&] { scan_->OnScanResult(wParam, lParam); };
        const bool handled = RunGuardedCall(handle, fault);
        currentDelivery_ = 0;
        if (!handled) {
            faulted_ = true;
            if (scan_) {
                scan_->AbandonDelivery();
            }
        }
    }

    // Handles the cycle's deliveries until its worker has ended.
    void WaitForCycleEnd() {
        while (scan_ && scan_->IsScanRunning()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kCyclePollMs, QS_ALLINPUT);
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }

    // Takes what the cycle's calls answered into the summary; the number of scans it asked for.
    unsigned NoteAnswers() {
        unsigned requested = 0;
        for (const InterfaceStatus& status : scan_->InterfaceStatuses()) {
            if (status.scanResult == ERROR_SUCCESS) {
                ++requested;
            }
            for (const DWORD answer : {status.availableListResult, status.bssListResult}) {
                if (answer != ERROR_SUCCESS && answer != kScanCallNotMade) {
                    summary_.callErrors.push_back(answer);
                }
            }
        }
        return requested;
    }

    ExportRunConfig config_;

    // The core's services for the table; they outlive it.
    SystemServices services_;

    Settings settings_;
    std::unique_ptr<NetworkTable> table_;
    std::unique_ptr<ReportListView> view_;
    std::unique_ptr<ScanCycle> scan_;
    HWND listWindow_ = nullptr;

    ScanReadSummary summary_;
    WPARAM currentDelivery_ = 0;
    int emptyCycles_ = 0;
    bool faulted_ = false;
};

// Writes a line to an output handle: as text to a console, as bytes in the console's code page
// (the system's ANSI code page without a console) to a file or pipe.
bool WriteLineTo(HANDLE output, const std::u16string& text) {
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) {
        return WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written,
                             nullptr) != 0;
    }
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0) {
        codePage = CP_ACP;
    }
    const auto count = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(text.data()), count,
                            nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return false;
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(text.data()), count,
                        bytes.data(), length, nullptr, nullptr);
    return WriteFile(output, bytes.data(), static_cast<DWORD>(length), &written, nullptr) != 0 &&
           written == static_cast<DWORD>(length);
}

}  // namespace

// --- the scans' ends ---

ScanEndWatch::ScanEndWatch(LibraryLoader loader, bool (*isVistaOrLater)())
    : isVistaOrLater_(isVistaOrLater ? isVistaOrLater : RunningSystemIsVistaOrLater),
      endedEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    module_ = loader != nullptr ? loader(L"Wlanapi.dll") : nullptr;
    if (module_ != nullptr) {
        api_.openHandle = EntryPoint<WlanNotificationApi::OpenHandleFn>(module_, "WlanOpenHandle");
        api_.closeHandle =
            EntryPoint<WlanNotificationApi::CloseHandleFn>(module_, "WlanCloseHandle");
        api_.registerNotification = EntryPoint<WlanNotificationApi::RegisterNotificationFn>(
            module_, "WlanRegisterNotification");
    }
}

ScanEndWatch::ScanEndWatch(const WlanNotificationApi& api, bool (*isVistaOrLater)())
    : api_(api),
      isVistaOrLater_(isVistaOrLater ? isVistaOrLater : RunningSystemIsVistaOrLater),
      endedEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

ScanEndWatch::~ScanEndWatch() {
    Stop();
    if (endedEvent_ != nullptr) {
        CloseHandle(endedEvent_);
    }
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}

DWORD ScanEndWatch::Start() {
    if (client_ != nullptr) {
        return ERROR_SUCCESS;
    }
    if (api_.openHandle == nullptr || api_.closeHandle == nullptr) {
        return kWlanCallMissing;
    }
    DWORD negotiated = 0;
    HANDLE client = nullptr;
    const DWORD opened = api_.openHandle(isVistaOrLater_() ? 2 : 1, nullptr, &negotiated, &client);
    if (opened != ERROR_SUCCESS || client == nullptr) {
        return opened;
    }
    if (api_.registerNotification != nullptr && endedEvent_ != nullptr &&
        api_.registerNotification(client, WLAN_NOTIFICATION_SOURCE_ACM, TRUE, OnNotification, this,
                                  nullptr, nullptr) == ERROR_SUCCESS) {
        client_ = client;
        watching_ = true;
    } else {
        api_.closeHandle(client, nullptr);
    }
    return ERROR_SUCCESS;
}

void ScanEndWatch::Stop() {
    if (client_ == nullptr) {
        return;
    }
    // Closing waits for a notification being handled, and discards the rest.
    api_.registerNotification(client_, WLAN_NOTIFICATION_SOURCE_NONE, TRUE, nullptr, nullptr,
                              nullptr, nullptr);
    api_.closeHandle(client_, nullptr);
    client_ = nullptr;
    watching_ = false;
}

void ScanEndWatch::BeginCycle() {
    LockGuard guard(lock_);
    ended_ = 0;
    if (endedEvent_ != nullptr) {
        ResetEvent(endedEvent_);
    }
}

bool ScanEndWatch::WaitForScans(unsigned count, DWORD timeoutMs) {
    if (!watching_) {
        return false;
    }
    const DWORD start = GetTickCount();
    while (true) {
        {
            LockGuard guard(lock_);
            if (ended_ >= count) {
                return true;
            }
        }
        // Unsigned differences stay right across the counter's wrap.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) {
            return false;
        }
        WaitForSingleObject(endedEvent_, timeoutMs - elapsed);
    }
}

VOID WINAPI ScanEndWatch::OnNotification(PWLAN_NOTIFICATION_DATA data, PVOID context) {
    if (data == nullptr || context == nullptr ||
        data->NotificationSource != WLAN_NOTIFICATION_SOURCE_ACM ||
        (data->NotificationCode != wlan_notification_acm_scan_complete &&
         data->NotificationCode != wlan_notification_acm_scan_fail)) {
        return;
    }
    auto* watch = static_cast<ScanEndWatch*>(context);
    LockGuard guard(watch->lock_);
    ++watch->ended_;
    SetEvent(watch->endedEvent_);
}

// --- the run ---

ExportRunResult RunExport(const ExportSwitches& switches, const ExportRunConfig& config) {
    ExportRunResult result;
    const std::u16string path = FullPath(switches.path);
    ExportWindow window(config);
    if (const DWORD error = window.Create(); error != ERROR_SUCCESS) {
        result.exitCode = kExitExportFault;
        result.line = NoListLine(ErrorMessageText(error));
        return result;
    }
    ScanEndWatch watch(config.scan.loader, config.scan.isVistaOrLater);
    const DWORD opened = watch.Start();
    window.Scan(switches.cycles, watch, config.scanWaitMs);
    if (window.Faulted()) {
        result.exitCode = kExitExportFault;
        result.line = ExportFaultLine();
        return result;
    }

    ScanReadSummary summary = window.Summary();
    if (opened != ERROR_SUCCESS && opened != kWlanCallMissing) {
        summary.openError = opened;
    }
    const ReadDiagnosis diagnosis = DiagnoseRead(summary);
    if (diagnosis.problem != ReadProblem::None) {
        result.exitCode = kExitNothingRead;
        result.line = NothingReadLine(
            diagnosis.problem, diagnosis.error != 0 ? ErrorMessageText(diagnosis.error) : u"");
        return result;
    }

    const ExportFileResult written = window.Write(path, switches.format);
    if (!written.Succeeded()) {
        result.exitCode = kExitNotWritten;
        result.line = ExportNotWrittenLine(path, ErrorMessageText(written.error));
        return result;
    }
    result.rows = window.Rows();
    result.line = ExportWrittenLine(result.rows, path);
    return result;
}

void WriteConsoleErrorLine(std::u16string_view line) {
    if (line.empty()) {
        return;
    }
    std::u16string text(line);
    text += u"\r\n";
    const HANDLE given = GetStdHandle(STD_ERROR_HANDLE);
    if (given != nullptr && given != INVALID_HANDLE_VALUE && WriteLineTo(given, text)) {
        return;
    }
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        WriteLineTo(console, text);
        CloseHandle(console);
    }
}

int RunExportCommand(const ExportSwitches& switches, bool noSaveLoad) {
    if (switches.error != ExportSwitchError::None) {
        WriteConsoleErrorLine(ExportUsageLine(switches));
        return kExitExportUsage;
    }
    ExportRunConfig config;
    config.noSaveLoad = noSaveLoad;
    const ExportRunResult result = RunExport(switches, config);
    WriteConsoleErrorLine(result.line);
    return result.exitCode;
}

}  // namespace zembrin
