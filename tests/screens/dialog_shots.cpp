// Shows each dialog of the program on the screen and saves what the screen shows of it as
// dialog_<name>.bmp in the folder given on the command line. The column settings, find and
// properties dialogs are the program's own, filled with the network table that the
// demonstration scenario of the simulated radio gives after a few scan cycles.
//
// Usage: dialog_shots <folder>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../common/screen_capture_win.h"
#include "../common/wait_win.h"
#include "app/window_base_win.h"
#include "report/column_settings.h"
#include "app/column_settings_win.h"
#include "report/find_win.h"
#include "report/list_view_win.h"
#include "report/row_properties.h"
#include "resource_ids.h"
#include "scan/network_table.h"
#include "scenario.h"
#include "support/language_win.h"
#include "support/system_services_win.h"
#include "app/properties_dialog_win.h"

namespace {

using namespace zembrin;

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

SsidBytes SsidOf(const simradio::AccessPointDef& ap) {
    SsidBytes ssid;
    ssid.Length = ap.ssidLength.value_or(static_cast<std::uint32_t>(ap.ssid.size()));
    std::copy_n(ap.ssid.begin(), std::min(ap.ssid.size(), ssid.Bytes.size()), ssid.Bytes.begin());
    return ssid;
}

// Merges what the built-in adapter hears in one cycle of the scenario, as a scan result does.
void MergeCycle(NetworkTable& table, const simradio::Scenario& scenario, std::uint32_t cycle) {
    std::vector<AvailableNetworkRecord> available;
    std::vector<BssRecord> bss;
    for (const simradio::Heard& heard : simradio::HeardBy(scenario, 1, cycle)) {
        const simradio::AccessPointDef& ap = *heard.ap;
        if (ap.lists != simradio::Lists::Available) {
            BssRecord record;
            record.Ssid = SsidOf(ap);
            record.Bssid = ap.bssid;
            record.PhyType = ap.phy;
            record.Rssi = heard.rssi;
            record.LinkQuality = heard.linkQuality;
            record.CenterFrequency = heard.frequency;
            record.RateSetLength = static_cast<std::uint32_t>(
                std::min(ap.rates.size(), record.RateSet.size()) * sizeof(std::uint16_t));
            std::copy_n(ap.rates.begin(), std::min(ap.rates.size(), record.RateSet.size()),
                        record.RateSet.begin());
            bss.push_back(record);
        }
        if (ap.lists == simradio::Lists::Bss) {
            continue;
        }
        // One record per network, from the first access point that names it.
        const auto same = std::find_if(available.begin(), available.end(), [&](const auto& r) {
            return r.Ssid.Length == ap.ssid.size() &&
                   std::equal(ap.ssid.begin(), ap.ssid.end(), r.Ssid.Bytes.begin()) &&
                   r.HasProfileName == !ap.profile.empty();
        });
        if (same != available.end()) {
            continue;
        }
        AvailableNetworkRecord record;
        record.HasProfileName = !ap.profile.empty();
        record.Ssid = SsidOf(ap);
        record.NetworkConnectable = ap.connectable ? 1 : 0;
        const std::vector<std::uint32_t> phys =
            ap.phys.empty() ? std::vector<std::uint32_t>{ap.phy} : ap.phys;
        record.NumberOfPhyTypes = static_cast<std::uint32_t>(std::min<std::size_t>(phys.size(), 8));
        std::copy_n(phys.begin(), record.NumberOfPhyTypes, record.PhyTypes.begin());
        record.SignalQuality = heard.signalQuality;
        record.SecurityEnabled = heard.security ? 1 : 0;
        record.DefaultAuthAlgorithm = ap.auth;
        record.DefaultCipherAlgorithm = ap.cipher;
        available.push_back(record);
    }
    SnapshotLists lists;
    lists.AvailableList = std::span<const AvailableNetworkRecord>(available);
    lists.BssList = std::span<const BssRecord>(bss);
    table.SetSnapshotLists(lists);
    table.MergeSnapshot();
}

// The main window's stand-in: a hidden window with the network list view, filled from the
// demonstration scenario.
struct DemoList {
    DemoList() : table(services.Get()), view(table) {}

    bool Create() {
        simradio::Scenario scenario;
        std::string error;
        if (!simradio::ParseScenario(ReadFile(ZEMBRIN_DEMO_SCENARIO), scenario, error)) {
            std::fprintf(stderr, "demo scenario: %s\n", error.c_str());
            return false;
        }
        table.Vendors().Load(ReadFile(ZEMBRIN_VENDOR_LIST));
        for (std::uint32_t cycle = 1; cycle <= 5; ++cycle) {
            MergeCycle(table, scenario, cycle);
        }
        parent = CreateWindowExW(0, WC_STATICW, L"", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        list =
            CreateWindowExW(0, WC_LISTVIEWW, L"", kListViewStyle, 0, 0, kListViewWidth,
                            kListViewHeight, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (list == nullptr || !view.Attach(list, MakeColumnTable(kNetworkColumns)) ||
            !view.InsertColumns()) {
            return false;
        }
        view.SyncListView();
        // As a user might have it: the detections column hidden, the MAC address moved up.
        ListViewControl control(list);
        control.SetColumn(kColumnDetectionCount, kColumnDetectionCount, 0);
        control.SetColumn(kColumnMacAddress, 2, std::nullopt);
        return true;
    }

    ~DemoList() {
        if (parent != nullptr) {
            DestroyWindow(parent);
        }
    }

    SystemServices services;
    NetworkTable table;
    ReportListView view;
    HWND parent = nullptr;
    HWND list = nullptr;
};

// A modeless copy of a dialog of the program's own classes.
HWND Modeless(DialogBase& dialog, HWND owner) {
    Language().SetCurrentDialog(dialog.TemplateId());
    return CreateDialogParamW(Language().Module(), MAKEINTRESOURCEW(dialog.TemplateId()), owner,
                              DialogProcThunk, reinterpret_cast<LPARAM>(&dialog));
}

INT_PTR CALLBACK PlainProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

bool Save(HWND dialog, const std::wstring& folder, const wchar_t* name) {
    SetWindowPos(dialog, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateWindow(dialog);
    test::PumpFor(400);
    RECT rect{};
    GetWindowRect(dialog, &rect);
    const std::wstring path = folder + L"\\dialog_" + name + L".bmp";
    if (!zembrin::test::SaveScreenRect(rect, path)) {
        std::fprintf(stderr, "%ls: the picture cannot be saved\n", name);
        return false;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: dialog_shots <folder>\n", stderr);
        return 2;
    }
    std::wstring folder = argv[1];
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    int failures = 0;

    // The dialogs that need nothing of the program: as their resources stand.
    const std::pair<int, const wchar_t*> plain[] = {{IDD_CRASH, L"107"}, {IDD_ABOUT, L"112"}};
    for (const auto& [id, name] : plain) {
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr,
                                         PlainProc, 0);
        if (dialog == nullptr || !Save(dialog, folder, name)) {
            ++failures;
        }
        if (dialog != nullptr) {
            DestroyWindow(dialog);
        }
        test::PumpFor(50);
    }

    DemoList demo;
    if (!demo.Create()) {
        std::fputs("the demonstration list cannot be made\n", stderr);
        return 1;
    }
    std::fprintf(stdout, "demonstration list: %d rows\n", demo.view.ItemCount());

    {
        demo.view.ReadLayout();
        const std::size_t count = kLayoutColumnCount;
        ColumnSettingsDialog dialog(
            demo.list,
            std::vector<ColumnLayout>(demo.view.Layout().begin(), demo.view.Layout().end()),
            ColumnDefaultWidths(demo.view.ColumnDefs(), count));
        HWND window = Modeless(dialog, demo.parent);
        if (window == nullptr || !Save(window, folder, L"1096")) {
            ++failures;
        }
        if (window != nullptr) {
            DestroyWindow(window);
        }
        test::PumpFor(50);
    }
    {
        // The row of the office's guest network.
        std::size_t row = 0;
        std::u16string buffer;
        for (std::size_t index = 0; index < demo.table.RowCount(); ++index) {
            if (demo.table.GetColumnText(index, kColumnSsid, buffer) == u"Office-Guest") {
                row = index;
                break;
            }
        }
        PropertiesDialog dialog(RowPropertyFields(demo.table, demo.view.ColumnDefs(), row));
        HWND window = Modeless(dialog, demo.parent);
        if (window == nullptr || !Save(window, folder, L"105")) {
            ++failures;
        }
        if (window != nullptr) {
            DestroyWindow(window);
        }
        test::PumpFor(50);
    }
    {
        FindSession find;
        if (!find.Open(demo.parent)) {
            ++failures;
        } else {
            SetDlgItemTextW(find.Dialog(), edt1, L"TP-LINK");
            if (!Save(find.Dialog(), folder, L"find")) {
                ++failures;
            }
            DestroyWindow(find.Dialog());
            find.Closed();
        }
        test::PumpFor(50);
    }
    return failures == 0 ? 0 : 1;
}
