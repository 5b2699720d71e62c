#include "report/list_view_win.h"

#include <algorithm>
#include <new>

#include "resources/resource_ids.h"
#include "support/text_win.h"

namespace zembrin {

namespace {

int CALLBACK CompareItemsThunk(LPARAM a, LPARAM b, LPARAM comparer) {
    return reinterpret_cast<ItemComparer*>(comparer)->CompareItems(static_cast<std::uintptr_t>(a),
                                                                   static_cast<std::uintptr_t>(b));
}

}  // namespace

// --- ListViewControl ---

HWND ListViewControl::Header() const {
    return reinterpret_cast<HWND>(SendMessageW(window_, LVM_GETHEADER, 0, 0));
}

int ListViewControl::ItemCount() const {
    return static_cast<int>(SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0));
}

std::optional<std::uintptr_t> ListViewControl::ItemData(int item) const {
    LVITEMW record{};
    record.mask = LVIF_PARAM;
    record.iItem = item;
    if (!SendMessageW(window_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record))) {
        return std::nullopt;
    }
    return static_cast<std::uintptr_t>(record.lParam);
}

bool ListViewControl::DeleteItem(int item) {
    return SendMessageW(window_, LVM_DELETEITEM, static_cast<WPARAM>(item), 0) != 0;
}

std::optional<int> ListViewControl::AppendItem(std::u16string_view text,
                                               int image,
                                               std::uintptr_t data) {
    text_.assign(text);
    LVITEMW record{};
    record.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    record.iItem = kAppendItemIndex;
    record.pszText = const_cast<wchar_t*>(WidePtr(text_));
    record.iImage = image;
    record.lParam = static_cast<LPARAM>(data);
    const auto index = static_cast<int>(
        SendMessageW(window_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&record)));
    if (index < 0) {
        return std::nullopt;
    }
    return index;
}

bool ListViewControl::GetItemText(int item, int column, std::u16string& text) const {
    if (item < 0 || item >= ItemCount()) {
        return false;
    }
    text.resize(kWorkBufferSize);
    LVITEMW record{};
    record.iSubItem = column;
    record.pszText = reinterpret_cast<wchar_t*>(text.data());
    record.cchTextMax = static_cast<int>(kWorkBufferSize);
    const auto length = static_cast<std::size_t>(SendMessageW(
        window_, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&record)));
    text.resize(std::min(length, kWorkBufferSize - 1));
    return true;
}

bool ListViewControl::SetItemText(int item, int column, std::u16string_view text) {
    text_.assign(text);
    LVITEMW record{};
    record.iSubItem = column;
    record.pszText = const_cast<wchar_t*>(WidePtr(text_));
    return SendMessageW(window_, LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(&record)) != 0;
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
    return header != nullptr && SendMessageW(header, HDM_GETIMAGELIST, 0, 0) != 0;
}

void ListViewControl::SetSortMark(int column, std::optional<int> image) {
    HDITEMW record{};
    if (image) {
        record.mask = HDI_FORMAT | HDI_IMAGE;
        record.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
        record.iImage = *image;
    } else {
        record.mask = HDI_FORMAT;
        record.fmt = HDF_STRING;
    }
    SendMessageW(Header(), HDM_SETITEMW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&record));
}

bool ListViewControl::SortItems(ItemComparer& comparer) {
    return SendMessageW(window_, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&comparer),
                        reinterpret_cast<LPARAM>(&CompareItemsThunk)) != 0;
}

void ListViewControl::SuspendRedraw() {
    SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
}

void ListViewControl::ResumeRedraw() {
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, TRUE);
}

// --- ReportListView ---

ReportListView::ReportListView(ReportList& list) : ReportView(list) {}

ReportListView::~ReportListView() {
    List().SetRowAddedObserver(nullptr);
    // The header keeps no reference to an image list that is about to go.
    if (headerImages_ && IsWindow(Window())) {
        const HWND header = listView_.Header();
        if (header != nullptr && reinterpret_cast<HIMAGELIST>(SendMessageW(
                                     header, HDM_GETIMAGELIST, 0, 0)) == headerImages_.get()) {
            SendMessageW(header, HDM_SETIMAGELIST, 0, 0);
        }
    }
}

bool ReportListView::Attach(HWND listView, std::span<const ColumnTableEntry> table) {
    listView_.SetWindow(listView);
    if (!ReportView::Attach(&listView_, table)) {
        return false;
    }
    List().SetRowAddedObserver(this);
    return true;
}

bool ReportListView::InsertColumns() {
    bool inserted = true;
    for (const ColumnDef& def : ColumnDefs()) {
        LVCOLUMNW record{};
        record.mask = def.Mask;
        record.fmt = def.Format;
        record.cx = def.DefaultWidth;
        record.pszText = const_cast<wchar_t*>(WidePtr(def.Title));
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
        ImageList_SetImageCount(rows, 1);
        const auto previous = reinterpret_cast<HIMAGELIST>(
            SendMessageW(Window(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rows)));
        if (previous != nullptr && previous == rowImages_) {
            ImageList_Destroy(previous);
        }
        rowImages_ = rows;
    } else {
        created = false;
    }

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
        const int added = ImageList_AddMasked(header.get(), bitmap, GetSysColor(COLOR_BTNFACE));
        DeleteObject(bitmap);
        if (added < 0) {
            return false;
        }
    }
    SendMessageW(listView_.Header(), HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(header.get()));
    headerImages_ = std::move(header);
    return created;
}

bool ReportListView::SetRowIcon(HINSTANCE instance, int iconId) {
    if (rowImages_ == nullptr) {
        return false;
    }
    const auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                                    kListImageSize, kListImageSize, 0));
    if (icon == nullptr) {
        return false;
    }
    const bool replaced = ImageList_ReplaceIcon(rowImages_, 0, icon) >= 0;
    DestroyIcon(icon);
    return replaced;
}

void ReportListView::SetExtendedStyle(DWORD bits, bool on) {
    auto style = static_cast<DWORD>(SendMessageW(Window(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    style = on ? (style | bits) : (style & ~bits);
    SendMessageW(Window(), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style));
}

std::optional<std::size_t> ReportListView::RowAt(int item) const {
    const std::optional<std::uintptr_t> data = listView_.ItemData(item);
    if (!data || *data >= List().RowCount()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(*data);
}

void ReportListView::AutoSizeColumns() {
    const HWND header = listView_.Header();
    const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < count; ++column) {
        const auto width = static_cast<int>(
            SendMessageW(Window(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        if (width > 0) {
            SendMessageW(Window(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                         MAKELPARAM(LVSCW_AUTOSIZE, 0));
        }
    }
}

int ReportListView::SelectedCount(bool plain) const {
    if (!checkBoxMode_ || plain) {
        return static_cast<int>(SendMessageW(Window(), LVM_GETSELECTEDCOUNT, 0, 0));
    }
    const int count = ItemCount();
    int checked = 0;
    for (int item = 0; item < count; ++item) {
        if (IsItemMarked(item)) {
            ++checked;
        }
    }
    return checked;
}

bool ReportListView::IsItemMarked(int item) const {
    if (checkBoxMode_) {
        const auto state = static_cast<UINT>(
            SendMessageW(Window(), LVM_GETITEMSTATE, static_cast<WPARAM>(item), kStateImageMask));
        return (state & kStateImageMask) == kCheckedState;
    }
    return (SendMessageW(Window(), LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) &
            LVIS_SELECTED) != 0;
}

bool ReportListView::SetItemState(int item, UINT state, UINT mask) {
    LVITEMW record{};
    record.stateMask = mask;
    record.state = state;
    return SendMessageW(Window(), LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(&record)) != 0;
}

void ReportListView::SelectAll() {
    if (checkBoxMode_) {
        SetItemState(-1, kCheckedState, kStateImageMask);
    } else {
        SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    }
}

void ReportListView::SelectNone() {
    if (checkBoxMode_) {
        SetItemState(-1, kUncheckedState, kStateImageMask);
    } else {
        SetItemState(-1, 0, LVIS_SELECTED);
    }
}

void ReportListView::ToggleCheck(int item) {
    const auto state = static_cast<UINT>(
        SendMessageW(Window(), LVM_GETITEMSTATE, static_cast<WPARAM>(item), kStateImageMask));
    const bool checked = (state & kStateImageMask) == kCheckedState;
    SetItemState(item, checked ? kUncheckedState : kCheckedState, kStateImageMask);
}

void ReportListView::SetCheckBoxMode(bool on) {
    checkBoxMode_ = on;
    SetExtendedStyle(LVS_EX_CHECKBOXES, on);
}

LRESULT ReportListView::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            ComputeVisibleColumns();
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const auto row = static_cast<std::size_t>(draw.nmcd.lItemlParam);
            if (row < List().RowCount()) {
                RowColors colors{draw.clrText, draw.clrTextBk};
                List().GetRowColors(List().RowByIndex(row), colors);
                draw.clrText = colors.Text;
                draw.clrTextBk = colors.Background;
            }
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
    try {
        if (const std::optional<std::u16string> text = RowAddedText(rowCount)) {
            SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(WidePtr(*text)));
        }
    } catch (const std::bad_alloc&) {
        // No progress text then; the row is stored all the same.
    }
}

}  // namespace zembrin
