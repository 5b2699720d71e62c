// The column settings dialog (template IDD_COLUMNS): the user checks the columns to show, orders
// them with the move buttons and sets the selected one's width. It works on a copy of the list's
// column layout read when it opens; OK puts the copy back into the list view, Cancel and the
// close box drop it.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "app/window_base_win.h"
#include "report/column_layout.h"
#include "report/list_view_win.h"

namespace zembrin {

// The dialog list's one column.
inline constexpr int kColumnSettingsListWidth = 200;
// Column titles are read from the main list view up to this many characters.
inline constexpr int kMaxColumnTitleCount = 255;

class ColumnSettingsDialog final : public DialogBase {
  public:
    // `listView` is the main list view whose titles the dialog lists; `layout` the working
    // layout (one entry per column), `defaultWidths` each column's default width.
    ColumnSettingsDialog(HWND listView,
                         std::vector<ColumnLayout> layout,
                         std::vector<int> defaultWidths);

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The working layout: as read when the dialog opened, with what the user did; on OK, the
    // collected layout.
    const std::vector<ColumnLayout>& Layout() const { return layout_; }

  private:
    HWND List() const;
    void FillList();
    void OnItemChanged(const NMLISTVIEW& change);
    void OnWidthChanged();
    void MoveSelected(bool up);
    void CheckSelected(bool checked);
    void SwapItems(int first, int second);
    void Collect();
    int ItemColumn(int item) const;

    HWND listView_;
    std::vector<ColumnLayout> layout_;
    std::vector<int> defaultWidths_;
    bool updatingWidth_ = false;
};

// Runs the dialog for the view's list view, owner `owner`, with the column definitions' default
// widths (kFallbackDefaultWidth for every column when defs is empty). On OK the layout goes back
// into the list view, which repaints; in every case the list view gets the focus. True on OK.
bool RunColumnSettings(std::span<const ColumnDef> defs, HWND owner, ReportListView& view);

}  // namespace zembrin
