// Shows each dialog of the program's resources on the screen and saves what the screen shows
// of it as dialog_<id>.bmp in the folder given on the command line.
//
// Usage: dialog_shots <folder>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../common/screen_capture_win.h"
#include "../common/wait_win.h"
#include "resource_ids.h"

namespace {

const int kDialogs[] = {IDD_PROPERTIES, IDD_CRASH, IDD_ABOUT, IDD_COLUMNS};

// Fills the column settings list the way the dialog shows it: the column titles, checked.
void FillColumnList(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_COLUMNS_LIST);
    ListView_SetExtendedListViewStyle(
        list, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 200;
    ListView_InsertColumn(list, 0, &column);
    for (int id = IDS_COLUMN_SSID; id <= IDS_COLUMN_MAX_SPEED; ++id) {
        wchar_t title[256] = {};
        LoadStringW(GetModuleHandleW(nullptr), id, title, 256);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = id - IDS_COLUMN_SSID;
        item.pszText = title;
        int index = ListView_InsertItem(list, &item);
        ListView_SetCheckState(list, index, id != IDS_COLUMN_COMPANY);
    }
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetDlgItemInt(dialog, IDC_COLUMNS_WIDTH, 100, FALSE);
}

INT_PTR CALLBACK ShowProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG && lParam == IDD_COLUMNS) {
        FillColumnList(dialog);
    }
    return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: dialog_shots <folder>\n", stderr);
        return 2;
    }
    std::wstring folder = argv[1];
    for (wchar_t& c : folder) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    int failures = 0;
    for (int id : kDialogs) {
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr,
                                         ShowProc, id);
        if (!dialog) {
            std::fprintf(stderr, "dialog %d: cannot be created\n", id);
            ++failures;
            continue;
        }
        SetWindowPos(dialog, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        UpdateWindow(dialog);
        zembrin::test::PumpFor(400);
        RECT rect{};
        GetWindowRect(dialog, &rect);
        std::wstring path = folder + L"\\dialog_" + std::to_wstring(id) + L".bmp";
        if (!zembrin::test::SaveScreenRect(rect, path)) {
            std::fprintf(stderr, "dialog %d: the picture cannot be saved\n", id);
            ++failures;
        }
        DestroyWindow(dialog);
        zembrin::test::PumpFor(50);
    }
    return failures == 0 ? 0 : 1;
}
