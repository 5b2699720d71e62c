/*
 * Menu command handlers of the main window. Each ignores the command id, takes the list view,
 * table or find dialog from the window, and returns early when the view is missing.
 */
#include "app/dialog_commands_win.h"

#include <commctrl.h>

#include <optional>

#include "app/main_window_win.h"
#include "app/column_settings_win.h"
#include "report/row_properties.h"
#include "app/properties_dialog_win.h"

namespace zembrin {

void ChooseColumns(MainWindow& window, UINT) {
    ReportListView* view = window.View();
    if (view == nullptr) {
        return;
    }
    RunColumnSettings(view->ColumnDefs(), window.Window(), *view);
}

void OpenFindDialog(MainWindow& window, UINT) {
    window.Find().Open(window.Window());
}

void ShowSelectedProperties(MainWindow& window, UINT) {
    ReportListView* view = window.View();
    NetworkTable* table = window.Table();
    if (view != nullptr && table != nullptr && view->SelectedCount(true) == 1) {
        // LVM_GETNEXTITEM starting from -1 with LVNI_SELECTED gives the first selected list index.
        // RowAt maps it to a table row or yields nothing.
        const auto item = static_cast<int>(
            SendMessageW(view->Window(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        if (const std::optional<std::size_t> row = view->RowAt(item)) {
            ShowProperties(window.Window(), RowPropertyFields(*table, view->ColumnDefs(), *row));
        }
    }
    // The list gets the focus on every path, also when nothing opened.
    window.FocusList();
}

}  // namespace zembrin
