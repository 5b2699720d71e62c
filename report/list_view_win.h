// The report list bound to a report-style list view control ("SysListView32") that holds no items
// of its own (LVS_OWNERDATA): the control asks for each text and image it draws, and the list
// answers from its rows in the order the view keeps. Also the columns and image lists,
// selection, the loading progress in the status bar and the colours of rows while the list
// draws.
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
#include <vector>

#include "report/report_list.h"
#include "report/report_view.h"

namespace zembrin {

// The list view's window values (the main window creates the control with them). The control
// keeps no items: a hundred thousand rows would otherwise be held twice, and every text change
// copied into the control.
inline constexpr DWORD kListViewStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP |
                                        LVS_REPORT | LVS_SHOWSELALWAYS | LVS_ALIGNLEFT |
                                        LVS_OWNERDATA;
inline constexpr int kListViewControlId = 259;
inline constexpr int kListViewWidth = 400;
inline constexpr int kListViewHeight = 200;

// Check boxes of list views show their state as the item's state image, 1 unchecked, 2 checked.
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
    // LVM_SETITEMCOUNT without scrolling, then the items in view are drawn again.
    bool ShowItems(const std::vector<std::uint32_t>& order) override;

    std::vector<int> SelectedItems() const override;
    std::optional<int> FocusedItem() const override;
    void SelectItems(std::span<const int> items, std::optional<int> focused) override;

    std::optional<ColumnState> GetColumn(int column) const override;
    bool SetColumn(int column, int order, std::optional<int> width) override;

    bool HasSortMarks() const override;
    void SetSortMark(int column, std::optional<int> image) override;

  private:
    HWND window_ = nullptr;
    const std::vector<std::uint32_t>* order_ = nullptr;
};

class ReportListView : public ReportView, private RowAddedObserver {
  public:
    explicit ReportListView(ReportList& list);
    ~ReportListView() override;

    // Binds the list to the list view (created with kListViewStyle) and sets up the columns
    // (ReportView::Attach). The list reports appended rows here from now on, and the list
    // view's parent window hands the control's questions (texts and images to draw, items to
    // find) to this list through a hook the list sets on it and removes when it goes.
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

    // Every visible column takes the width of its widest text; hidden columns stay hidden.
    void AutoSizeColumns();

    // --- selection ---
    // Marked items are the selected ones (`plain` asks for the selection itself; the list marks
    // rows by selection alone, so both answers are the same).
    int SelectedCount(bool plain) const;
    bool IsItemMarked(int item) const;
    // LVM_SETITEMSTATE on one item, or on every item for -1.
    bool SetItemState(int item, UINT state, UINT mask);
    void SelectAll();
    void SelectNone();

    // The status bar whose part 0 shows the loading progress; none by default.
    void SetStatusBar(HWND statusBar) { statusBar_ = statusBar; }

    // NM_CUSTOMDRAW of the list view: the value the window procedure returns.
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
    // LVN_GETDISPINFOW: the text (cut to the control's buffer) and image of an item's column.
    void OnGetDispInfo(NMLVDISPINFOW& info);
    // LVN_ODFINDITEMW: the item the control looks for (by the row it shows, or by the start of
    // its first column's text without regard to case, as typing in the list does), or -1.
    int OnFindItem(const NMLVFINDITEMW& find);

  private:
    void RowAdded(std::size_t rowCount) override;
    // The hook on the parent window is this list's own: lists that share a parent each answer
    // for their own list view.
    UINT_PTR HookId() const { return reinterpret_cast<UINT_PTR>(this); }
    void HookParent(HWND parent);
    void UnhookParent();
    static LRESULT CALLBACK ParentHook(HWND window,
                                       UINT message,
                                       WPARAM wParam,
                                       LPARAM lParam,
                                       UINT_PTR id,
                                       DWORD_PTR data);

    ListViewControl listView_;
    HIMAGELIST rowImages_ = nullptr;  // owned by the list view
    ImageListOwner headerImages_;
    HWND statusBar_ = nullptr;
    HWND hookedParent_ = nullptr;
};

}  // namespace zembrin
