// The report list bound to a report-style list view control ("SysListView32"): the control's
// operations by message, the columns and image lists, selection, sorting by the control, the
// loading progress in the status bar and the colours of rows while the list draws.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "report/report_list.h"
#include "report/report_view.h"

namespace zembrin {

// The list view's window values (the main window creates the control with them).
inline constexpr DWORD kListViewStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_ALIGNLEFT;
inline constexpr int kListViewControlId = 259;
inline constexpr int kListViewWidth = 400;
inline constexpr int kListViewHeight = 200;

// Items appended with this index go to the end of the list.
inline constexpr int kAppendItemIndex = 65535;

// Check-box mode: the check state is the item's state image, 1 unchecked, 2 checked.
inline constexpr UINT kStateImageMask = 0xF000;
inline constexpr UINT kUncheckedState = 1u << 12;
inline constexpr UINT kCheckedState = 2u << 12;

// The image size of the row and header image lists.
inline constexpr int kListImageSize = 16;

struct ImageListDeleter {
    void operator()(HIMAGELIST list) const { ImageList_Destroy(list); }
};
using ImageListOwner = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter>;

// The ListControl operations as list-view and header messages.
class ListViewControl final : public ListControl {
  public:
    ListViewControl() = default;
    explicit ListViewControl(HWND window) : window_(window) {}

    HWND Window() const { return window_; }
    void SetWindow(HWND window) { window_ = window; }
    HWND Header() const;

    int ItemCount() const override;
    std::optional<std::uintptr_t> ItemData(int item) const override;
    bool DeleteItem(int item) override;
    std::optional<int> AppendItem(std::u16string_view text,
                                  int image,
                                  std::uintptr_t data) override;
    bool GetItemText(int item, int column, std::u16string& text) const override;
    bool SetItemText(int item, int column, std::u16string_view text) override;

    std::optional<ColumnState> GetColumn(int column) const override;
    bool SetColumn(int column, int order, std::optional<int> width) override;

    bool HasSortMarks() const override;
    void SetSortMark(int column, std::optional<int> image) override;
    bool SortItems(ItemComparer& comparer) override;

    // WM_SETREDRAW off; back on, then the whole list is repainted.
    void SuspendRedraw() override;
    void ResumeRedraw() override;

  private:
    HWND window_ = nullptr;
    std::u16string text_;  // a terminated copy of the text being set
};

class ReportListView : public ReportView, private RowAddedObserver {
  public:
    explicit ReportListView(ReportList& list);
    ~ReportListView() override;

    // Binds the list to the list view and sets up the columns (ReportView::Attach). The list
    // reports appended rows here from now on.
    bool Attach(HWND listView, std::span<const ColumnTableEntry> table);
    HWND Window() const { return listView_.Window(); }

    // Inserts one column per definition, in identifier order, with its title and default width.
    bool InsertColumns();
    // The row image list (one blank image; every row shows image 0) and the header image list
    // with the ascending and descending marks (bitmaps IDB_SORT_UP and IDB_SORT_DOWN of
    // `instance`, masked by the button face colour).
    bool CreateImageLists(HINSTANCE instance);
    // Replaces image 0 of the row image list with the 16 x 16 form of an icon resource.
    bool SetRowIcon(HINSTANCE instance, int iconId);
    HIMAGELIST RowImages() const { return rowImages_; }
    HIMAGELIST HeaderImages() const { return headerImages_.get(); }

    // Sets (on) or clears the bits of the list view's extended style.
    void SetExtendedStyle(DWORD bits, bool on);

    int ItemCount() const { return listView_.ItemCount(); }
    // The row index an item carries; nothing when the item cannot be read or names no row.
    std::optional<std::size_t> RowAt(int item) const;

    // Every visible column takes the width of its widest text; hidden columns stay hidden.
    void AutoSizeColumns();

    // --- selection ---
    // Marked items: selected ones, or in check-box mode (unless plain) checked ones.
    int SelectedCount(bool plain) const;
    bool IsItemMarked(int item) const;
    // LVM_SETITEMSTATE on one item, or on every item for -1.
    bool SetItemState(int item, UINT state, UINT mask);
    void SelectAll();
    void SelectNone();
    // Check-box mode: the item's check state flips.
    void ToggleCheck(int item);
    // Marks rows by check boxes instead of selection (off unless turned on).
    void SetCheckBoxMode(bool on);
    bool CheckBoxMode() const { return checkBoxMode_; }

    // The status bar whose part 0 shows the loading progress; none by default.
    void SetStatusBar(HWND statusBar) { statusBar_ = statusBar; }

    // NM_CUSTOMDRAW of the list view: the value the window procedure returns.
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);

  private:
    void RowAdded(std::size_t rowCount) override;

    ListViewControl listView_;
    HIMAGELIST rowImages_ = nullptr;  // owned by the list view
    ImageListOwner headerImages_;
    HWND statusBar_ = nullptr;
    bool checkBoxMode_ = false;
};

}  // namespace zembrin
