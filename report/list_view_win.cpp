/*
 * Puts the report list on a Win32 list view. ListViewControl answers ListControl with list view
 * messages and takes each item's row from the order last given to ShowItems, not from the control.
 * ReportListView attaches it, then subclasses the list's parent to answer the list's display-info
 * and find-item notifications with row texts. It also owns the row and header image lists, colours
 * cells in custom draw and writes row-added progress to a status bar. Attach registers the row
 * observer and the parent hook, and the destructor removes both.
 */
#include "report/list_view_win.h"

#include <algorithm>
#include <new>

#include "resources/resource_ids.h"
#include "support/text_win.h"

namespace zembrin {

// --- ListViewControl ---

HWND ListViewControl::Header() const {
    return reinterpret_cast<HWND>(SendMessageW(window_, LVM_GETHEADER, 0, 0));
}

int ListViewControl::ItemCount() const {
    return static_cast<int>(SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0));
}

std::optional<std::uintptr_t> ListViewControl::ItemData(int item) const {
    // If LVM_SETITEMCOUNT failed, order_ already refers to the new order while the control keeps
    // its old count, so an item must lie within both.
    if (order_ == nullptr || item < 0 || static_cast<std::size_t>(item) >= order_->size() ||
        item >= ItemCount()) {
        return std::nullopt;
    }
    return (*order_)[static_cast<std::size_t>(item)];
}

bool ListViewControl::ShowItems(const std::vector<std::uint32_t>& order) {
    // Only a pointer is kept: the vector must stay alive and unchanged until the next ShowItems.
    order_ = &order;
    const int before = ItemCount();
    const auto count = static_cast<int>(order.size());
    // The count message is skipped when the count is unchanged; its flags keep the scroll position
    // and avoid redrawing everything.
    if (count != before && !SendMessageW(window_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count),
                                         LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL)) {
        return false;
    }
    // What the items in view show may have changed; fewer items leave blank space behind.
    InvalidateRect(window_, nullptr, count < before ? TRUE : FALSE);
    return true;
}

std::vector<int> ListViewControl::SelectedItems() const {
    std::vector<int> items;
    // Nothing selected: the item walk below is skipped.
    if (SendMessageW(window_, LVM_GETSELECTEDCOUNT, 0, 0) == 0) {
        return items;
    }
    int item = -1;
    // Each call continues after the previous item and answers -1 after the last, so the items come
    // in ascending order.
    while ((item = static_cast<int>(SendMessageW(window_, LVM_GETNEXTITEM,
                                                 static_cast<WPARAM>(item), LVNI_SELECTED))) >= 0) {
        items.push_back(item);
    }
    return items;
}

std::optional<int> ListViewControl::FocusedItem() const {
    const auto item = static_cast<int>(
        SendMessageW(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (item < 0) {
        return std::nullopt;
    }
    return item;
}

void ListViewControl::SelectItems(std::span<const int> items, std::optional<int> focused) {
    const auto setState = [this](int item, UINT state, UINT mask) {
        LVITEMW record{};
        record.stateMask = mask;
        record.state = state;
        SendMessageW(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&record));
    };
    // Item -1 clears the selection of every item before the requested ones are selected.
    setState(-1, 0, LVIS_SELECTED);
    for (const int item : items) {
        setState(item, LVIS_SELECTED, LVIS_SELECTED);
    }
    if (focused) {
        setState(*focused, LVIS_FOCUSED, LVIS_FOCUSED);
        // The selection mark follows the new focused item.
        SendMessageW(window_, LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(*focused));
    } else if (const std::optional<int> current = FocusedItem()) {
        setState(*current, 0, LVIS_FOCUSED);
    }
}

std::optional<ColumnState> ListViewControl::GetColumn(int column) const {
    LVCOLUMNW record{};
    record.mask = LVCF_WIDTH | LVCF_ORDER;
    if (!SendMessageW(window_, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(&record))) {
        return std::nullopt;
    }
    return ColumnState{record.cx, record.iOrder};
}

bool ListViewControl::SetColumn(int column, int order, std::optional<int> width) {
    LVCOLUMNW record{};
    // The display position is always set; the width only when one is given.
    record.mask = LVCF_ORDER;
    record.iOrder = order;
    if (width) {
        record.mask |= LVCF_WIDTH;
        record.cx = *width;
    }
    return SendMessageW(window_, LVM_SETCOLUMNW, static_cast<WPARAM>(column),
                        reinterpret_cast<LPARAM>(&record)) != 0;
}

bool ListViewControl::HasSortMarks() const {
    const HWND header = Header();
    // Sort marks need the header's image list, which CreateImageLists installs.
    return header != nullptr && SendMessageW(header, HDM_GETIMAGELIST, 0, 0) != 0;
}

void ListViewControl::SetSortMark(int column, std::optional<int> image) {
    HDITEMW record{};
    if (image) {
        record.mask = HDI_FORMAT | HDI_IMAGE;
        // The format is set whole, so the header item carries only these flags.
        record.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
        record.iImage = *image;
    } else {
        record.mask = HDI_FORMAT;
        record.fmt = HDF_STRING;
    }
    SendMessageW(Header(), HDM_SETITEMW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&record));
}

// --- ReportListView ---

ReportListView::ReportListView(ReportList& list) : ReportView(list) {}

ReportListView::~ReportListView() {
    // The observer is cleared first so no RowAdded reaches this object while it is destroyed.
    List().SetRowAddedObserver(nullptr);
    UnhookParent();
    // The header keeps no reference to an image list that is about to go.
    if (headerImages_ && IsWindow(Window())) {
        const HWND header = listView_.Header();
        // The header is detached only while it still holds this view's list; a list it got
        // elsewhere is left alone.
        if (header != nullptr && reinterpret_cast<HIMAGELIST>(SendMessageW(
                                     header, HDM_GETIMAGELIST, 0, 0)) == headerImages_.get()) {
            SendMessageW(header, HDM_SETIMAGELIST, 0, 0);
        }
    }
}

bool ReportListView::Attach(HWND listView, std::span<const ColumnTableEntry> table) {
    // A second Attach first drops the hook on the old parent, which would otherwise keep a pointer
    // to this object.
    UnhookParent();
    listView_.SetWindow(listView);
    if (!ReportView::Attach(&listView_, table)) {
        // On failure neither the observer nor the parent hook is set, though listView_ already
        // holds the new window.
        return false;
    }
    List().SetRowAddedObserver(this);
    HookParent(GetParent(listView));
    return true;
}

void ReportListView::HookParent(HWND parent) {
    if (parent != nullptr && SetWindowSubclass(parent, &ReportListView::ParentHook, HookId(),
                                               reinterpret_cast<DWORD_PTR>(this))) {
        // Recorded only on success, so UnhookParent never removes a hook that was not installed.
        hookedParent_ = parent;
    }
}

void ReportListView::UnhookParent() {
    if (hookedParent_ != nullptr) {
        // A destroyed parent is not touched; its WM_NCDESTROY has normally removed the hook
        // already.
        if (IsWindow(hookedParent_)) {
            RemoveWindowSubclass(hookedParent_, &ReportListView::ParentHook, HookId());
        }
        hookedParent_ = nullptr;
    }
}

LRESULT CALLBACK ReportListView::ParentHook(HWND window,
                                            UINT message,
                                            WPARAM wParam,
                                            LPARAM lParam,
                                            UINT_PTR,
                                            DWORD_PTR data) {
    // The data is this view, as passed to SetWindowSubclass.
    auto* self = reinterpret_cast<ReportListView*>(data);
    if (message == WM_NOTIFY && lParam != 0) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Only the notifications of this view's list are answered; everything else goes on to the
        // parent's own procedure.
        if (header->hwndFrom == self->Window()) {
            if (header->code == LVN_GETDISPINFOW) {
                self->OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
                return 0;
            }
            if (header->code == LVN_ODFINDITEMW) {
                return self->OnFindItem(*reinterpret_cast<const NMLVFINDITEMW*>(lParam));
            }
        }
    } else if (message == WM_NCDESTROY) {
        // The parent is going away: the hook is removed and forgotten, so UnhookParent does
        // nothing later.
        RemoveWindowSubclass(window, &ReportListView::ParentHook, self->HookId());
        self->hookedParent_ = nullptr;
    }
    // WM_NCDESTROY also goes on, so the parent's own handler still sees it.
    return DefSubclassProc(window, message, wParam, lParam);
}

void ReportListView::OnGetDispInfo(NMLVDISPINFOW& info) {
    LVITEMW& item = info.item;
    const std::optional<std::size_t> row = RowAt(item.iItem);
    // Text is written only into a buffer that has room for at least the terminator.
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
        std::size_t count = 0;
        if (row) {
            try {
                const std::u16string_view text =
                    List().GetColumnText(*row, item.iSubItem, WorkBuffer(3));
                // At most cchTextMax - 1 units are copied: for example, with cchTextMax 260 and a
                // 300-unit text, 259 are copied and the terminator goes at index 259.
                count = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
                std::copy_n(text.data(), count, reinterpret_cast<char16_t*>(item.pszText));
            } catch (...) {
                count = 0;  // the cell draws empty
            }
        }
        // The terminator is written also without a row or after a failure, so the cell never shows
        // stale text.
        item.pszText[count] = L'\0';
    }
    if ((item.mask & LVIF_IMAGE) != 0) {
        // An item without a row shows image 0.
        item.iImage = row ? List().RowByIndex(*row).ImageIndex : 0;
    }
    if ((item.mask & LVIF_INDENT) != 0) {
        item.iIndent = 0;
    }
}

// Answers the control's search for an item: by row (LVFI_PARAM) or by the start of the first
// column's text. Returns the item index, or -1.
int ReportListView::OnFindItem(const NMLVFINDITEMW& find) {
    const int count = ItemCount();
    if (count == 0) {
        return -1;
    }
    const LVFINDINFOW& what = find.lvfi;
    if ((what.flags & LVFI_PARAM) != 0) {
        // The search value is taken as a row index, and the answer is the item that shows that
        // row.
        const std::optional<int> item = ItemOfRow(static_cast<std::size_t>(what.lParam));
        return item ? *item : -1;
    }
    // Any other kind of search, or no search string, finds nothing.
    if ((what.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || what.psz == nullptr) {
        return -1;
    }
    const std::u16string_view wanted(reinterpret_cast<const char16_t*>(what.psz));
    const bool whole = (what.flags & LVFI_PARTIAL) == 0;
    const int start = std::clamp(find.iStart, 0, count);
    // With LVFI_WRAP every item is looked at once from the start; without it only up to the end.
    // For count 10 and start 7: items 7, 8, 9, or with wrap 7 to 9 then 0 to 6.
    const int looked = (what.flags & LVFI_WRAP) != 0 ? count : count - start;
    try {
        for (int step = 0; step < looked; ++step) {
            const int item = (start + step) % count;
            const std::optional<std::size_t> row = RowAt(item);
            // Items without a row and rows in free slots are passed over.
            if (!row || List().RowByIndex(*row).IsFree()) {
                continue;
            }
            std::u16string_view text = List().GetColumnText(*row, 0, WorkBuffer(3));
            // A partial search compares only the text's first wanted.size() units; a shorter text
            // is compared whole.
            if (!whole && text.size() > wanted.size()) {
                text = text.substr(0, wanted.size());
            }
            if (CompareTextNoCase(text, wanted) == 0) {
                return item;
            }
        }
    } catch (...) {
        // A failure while reading a text ends the search with no match.
        return -1;
    }
    return -1;
}

bool ReportListView::InsertColumns() {
    bool inserted = true;
    for (const ColumnDef& def : ColumnDefs()) {
        LVCOLUMNW record{};
        record.mask = def.Mask;
        record.fmt = def.Format;
        record.cx = def.DefaultWidth;
        record.pszText = const_cast<wchar_t*>(WidePtr(def.Title));
        // Each column goes in at the index of its Id; a failed one does not stop the others but
        // makes the result false.
        if (SendMessageW(Window(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(def.Id),
                         reinterpret_cast<LPARAM>(&record)) < 0) {
            inserted = false;
        }
    }
    return inserted;
}

bool ReportListView::CreateImageLists(HINSTANCE instance) {
    bool created = true;
    if (HIMAGELIST rows =
            ImageList_Create(kListImageSize, kListImageSize, ILC_COLOR24 | ILC_MASK, 1, 1)) {
        // Image 0 must exist before SetRowIcon can replace it; rows show it as their image.
        ImageList_SetImageCount(rows, 1);
        const auto previous = reinterpret_cast<HIMAGELIST>(
            SendMessageW(Window(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rows)));
        // Only an image list this view installed earlier is destroyed, so a second call does not
        // leak the first.
        if (previous != nullptr && previous == rowImages_) {
            ImageList_Destroy(previous);
        }
        rowImages_ = rows;
    } else {
        created = false;
    }

    // Owned here until the end: any early return destroys it and leaves the header's current list
    // in place.
    ImageListOwner header(
        ImageList_Create(kListImageSize, kListImageSize, ILC_COLOR24 | ILC_MASK, 1, 1));
    if (!header) {
        return false;
    }
    ImageList_SetImageCount(header.get(), 0);
    // The ascending mark must become image 0 and the descending one image 1; without both
    // the header shows no marks rather than wrong ones.
    for (const int id : {IDB_SORT_UP, IDB_SORT_DOWN}) {
        const auto bitmap =
            static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP,
                                            kListImageSize, kListImageSize, LR_LOADMAP3DCOLORS));
        if (bitmap == nullptr) {
            return false;
        }
        // Pixels of the button-face colour become the mask, so they draw transparent.
        const int added = ImageList_AddMasked(header.get(), bitmap, GetSysColor(COLOR_BTNFACE));
        DeleteObject(bitmap);
        if (added < 0) {
            return false;
        }
    }
    // The header switches to the new list before the move releases any earlier one, so it never
    // refers to a destroyed list.
    SendMessageW(listView_.Header(), HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(header.get()));
    headerImages_ = std::move(header);
    // False when the row list failed, even though the header marks are installed.
    return created;
}

bool ReportListView::SetRowIcon(HINSTANCE instance, int iconId) {
    // Needs the row image list from CreateImageLists.
    if (rowImages_ == nullptr) {
        return false;
    }
    const auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                                    kListImageSize, kListImageSize, 0));
    if (icon == nullptr) {
        return false;
    }
    // Replaces image 0, which every row shows; the icon is freed afterwards as the image list
    // holds its own copy.
    const bool replaced = ImageList_ReplaceIcon(rowImages_, 0, icon) >= 0;
    DestroyIcon(icon);
    return replaced;
}

void ReportListView::SetExtendedStyle(DWORD bits, bool on) {
    // Read, change, write: only the requested bits change.
    auto style = static_cast<DWORD>(SendMessageW(Window(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    style = on ? (style | bits) : (style & ~bits);
    SendMessageW(Window(), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style));
}

void ReportListView::AutoSizeColumns() {
    const HWND header = listView_.Header();
    const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < count; ++column) {
        const auto width = static_cast<int>(
            SendMessageW(Window(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        // Columns of width 0 stay hidden; only visible columns are fitted to their content.
        if (width > 0) {
            SendMessageW(Window(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                         MAKELPARAM(LVSCW_AUTOSIZE, 0));
        }
    }
}

int ReportListView::SelectedCount(bool) const {
    return static_cast<int>(SendMessageW(Window(), LVM_GETSELECTEDCOUNT, 0, 0));
}

bool ReportListView::IsItemMarked(int item) const {
    return (SendMessageW(Window(), LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) &
            LVIS_SELECTED) != 0;
}

// Item -1 applies the state to every item.
bool ReportListView::SetItemState(int item, UINT state, UINT mask) {
    LVITEMW record{};
    record.stateMask = mask;
    record.state = state;
    return SendMessageW(Window(), LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(&record)) != 0;
}

void ReportListView::SelectAll() {
    SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

void ReportListView::SelectNone() {
    SetItemState(-1, 0, LVIS_SELECTED);
}

LRESULT ReportListView::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            // The visible columns are worked out once per paint, before any cell is drawn.
            ComputeVisibleColumns();
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            // The control keeps no item data: the item's row comes from the order.
            if (const std::optional<std::size_t> row =
                    RowAt(static_cast<int>(draw.nmcd.dwItemSpec))) {
                // The row's colours start from the control's defaults, so GetRowColors may change
                // either one or neither.
                RowColors colors{draw.clrText, draw.clrTextBk};
                List().GetRowColors(List().RowByIndex(*row), colors);
                draw.clrText = colors.Text;
                draw.clrTextBk = colors.Background;
            }
            // CDRF_NEWFONT makes the control draw with the colours set above.
            return CDRF_NEWFONT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

void ReportListView::RowAdded(std::size_t rowCount) {
    if (statusBar_ == nullptr) {
        return;
    }
    // Runs for each stored row while a status bar is set; a text is shown only when RowAddedText
    // gives one.
    try {
        if (const std::optional<std::u16string> text = RowAddedText(rowCount)) {
            SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(WidePtr(*text)));
        }
    } catch (const std::bad_alloc&) {
        // No progress text then; the row is stored all the same.
    }
}

}  // namespace zembrin
