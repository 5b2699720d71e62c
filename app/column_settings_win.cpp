#include "app/column_settings_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <utility>

#include "report/column_settings.h"
#include "resources/resource_ids.h"

namespace zembrin {

namespace {

// The dialog list's extended style: full-row select, check boxes and sub-item images.
constexpr DWORD kColumnListStyle = LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES;

bool IsChecked(UINT state) {
    return (state & LVIS_STATEIMAGEMASK) == kCheckedState;
}

}  // namespace

ColumnSettingsDialog::ColumnSettingsDialog(HWND listView,
                                           std::vector<ColumnLayout> layout,
                                           std::vector<int> defaultWidths)
    : DialogBase(IDD_COLUMNS),
      listView_(listView),
      layout_(std::move(layout)),
      defaultWidths_(std::move(defaultWidths)) {
    defaultWidths_.resize(layout_.size(), kFallbackDefaultWidth);
}

HWND ColumnSettingsDialog::List() const {
    return GetDlgItem(Dialog(), IDC_COLUMNS_LIST);
}

INT_PTR ColumnSettingsDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessageW(Dialog(), IDC_COLUMNS_WIDTH, EM_LIMITTEXT, kWidthBoxLimit, 0);
            FillList();
            return FALSE;  // the list has the focus
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header == nullptr || header->idFrom != IDC_COLUMNS_LIST) {
                return FALSE;
            }
            if (header->code == static_cast<UINT>(NM_DBLCLK)) {
                const int item = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
                if (item >= 0) {
                    const auto state = static_cast<UINT>(SendMessageW(
                        List(), LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK));
                    ListView_SetCheckState(List(), item, !IsChecked(state));
                }
                return FALSE;
            }
            if (header->code == LVN_ITEMCHANGED) {
                OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
                return TRUE;
            }
            return FALSE;
        }
        case WM_COMMAND: {
            const WORD code = HIWORD(wParam);
            const WORD id = LOWORD(wParam);
            if (code == EN_CHANGE) {
                if (id == IDC_COLUMNS_WIDTH && !updatingWidth_) {
                    OnWidthChanged();
                }
                return FALSE;
            }
            if (code != BN_CLICKED) {
                return FALSE;
            }
            switch (id) {
                case IDC_COLUMNS_DEFAULT:
                    ResetColumnLayout(layout_, defaultWidths_);
                    FillList();
                    break;
                case IDC_COLUMNS_MOVE_UP:
                    MoveSelected(true);
                    break;
                case IDC_COLUMNS_MOVE_DOWN:
                    MoveSelected(false);
                    break;
                case IDC_COLUMNS_SHOW:
                    CheckSelected(true);
                    break;
                case IDC_COLUMNS_HIDE:
                    CheckSelected(false);
                    break;
                case IDCANCEL:
                    EndDialog(Dialog(), IDCANCEL);
                    break;
                case IDOK:
                    Collect();
                    EndDialog(Dialog(), IDOK);
                    break;
                default:
                    return FALSE;
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void ColumnSettingsDialog::FillList() {
    HWND list = List();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(-1), kColumnListStyle);
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0) != 0) {
    }
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = kColumnSettingsListWidth;
    wchar_t empty[1] = {L'\0'};
    column.pszText = empty;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

    for (int id : ColumnSettingsOrder(layout_)) {
        std::array<wchar_t, kMaxColumnTitleCount + 1> title{};
        LVCOLUMNW read{};
        read.mask = LVCF_TEXT;
        read.pszText = title.data();
        read.cchTextMax = static_cast<int>(title.size());
        if (SendMessageW(listView_, LVM_GETCOLUMNW, static_cast<WPARAM>(id),
                         reinterpret_cast<LPARAM>(&read)) == 0) {
            continue;  // left out; OK keeps its entry as it was read
        }
        title.back() = L'\0';
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = title.data();
        item.lParam = id;
        const auto index = static_cast<int>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (index < 0) {
            continue;
        }
        ColumnLayout& entry = layout_[static_cast<std::size_t>(id)];
        const bool visible = OfferColumn(entry, defaultWidths_[static_cast<std::size_t>(id)]);
        ListView_SetCheckState(list, index, visible);
    }
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(list);
}

int ColumnSettingsDialog::ItemColumn(int item) const {
    LVITEMW record{};
    record.mask = LVIF_PARAM;
    record.iItem = item;
    if (SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)) == 0) {
        return -1;
    }
    const auto column = static_cast<int>(record.lParam);
    return column >= 0 && static_cast<std::size_t>(column) < layout_.size() ? column : -1;
}

void ColumnSettingsDialog::OnItemChanged(const NMLISTVIEW& change) {
    if ((change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) {
        return;
    }
    const bool becameSelected =
        (change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0;
    const bool checkChanged = ((change.uOldState ^ change.uNewState) & LVIS_STATEIMAGEMASK) != 0;
    const bool selected = (change.uNewState & LVIS_SELECTED) != 0;
    if ((becameSelected || checkChanged) && selected) {
        const bool checked = IsChecked(change.uNewState);
        EnableControl(Dialog(), IDC_COLUMNS_SHOW, !checked);
        EnableControl(Dialog(), IDC_COLUMNS_HIDE, checked);
    }
    if (!becameSelected) {
        return;
    }
    const int count = static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
    const MoveButtons move = MoveButtonsFor(change.iItem, count);
    EnableControl(Dialog(), IDC_COLUMNS_MOVE_UP, move.Up);
    EnableControl(Dialog(), IDC_COLUMNS_MOVE_DOWN, move.Down);
    const int column = ItemColumn(change.iItem);
    if (column >= 0) {
        updatingWidth_ = true;
        SetDlgItemInt(
            Dialog(), IDC_COLUMNS_WIDTH,
            static_cast<UINT>(std::max<int>(0, layout_[static_cast<std::size_t>(column)].Width)),
            FALSE);
        updatingWidth_ = false;
    }
}

void ColumnSettingsDialog::OnWidthChanged() {
    std::array<wchar_t, kWidthBoxLimit + 2> text{};
    GetDlgItemTextW(Dialog(), IDC_COLUMNS_WIDTH, text.data(), static_cast<int>(text.size()));
    const std::optional<int> width =
        ParseTypedWidth(std::u16string_view(reinterpret_cast<const char16_t*>(text.data())));
    if (!width || SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0) != 1) {
        return;
    }
    const int item = static_cast<int>(
        SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    const int column = ItemColumn(item);
    if (column >= 0) {
        layout_[static_cast<std::size_t>(column)].Width = static_cast<std::int16_t>(*width);
    }
}

void ColumnSettingsDialog::MoveSelected(bool up) {
    HWND list = List();
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    auto isSelected = [list](int item) {
        return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) &
                LVIS_SELECTED) != 0;
    };
    if (up) {
        for (int item = 1; item < count; ++item) {
            if (isSelected(item)) {
                SwapItems(item, item - 1);
                SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item - 1), FALSE);
            }
        }
    } else {
        for (int item = count - 2; item >= 0; --item) {
            if (isSelected(item)) {
                SwapItems(item, item + 1);
                SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item + 1), FALSE);
            }
        }
    }
}

void ColumnSettingsDialog::SwapItems(int first, int second) {
    HWND list = List();
    std::array<wchar_t, kMaxColumnTitleCount + 1> firstText{};
    std::array<wchar_t, kMaxColumnTitleCount + 1> secondText{};
    LVITEMW a{};
    LVITEMW b{};
    auto read = [list](LVITEMW& record, int item, wchar_t* text) {
        record.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE | LVIF_INDENT;
        record.iItem = item;
        record.stateMask = static_cast<UINT>(-1);
        record.pszText = text;
        record.cchTextMax = kMaxColumnTitleCount + 1;
        return SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)) != 0;
    };
    if (!read(a, first, firstText.data()) || !read(b, second, secondText.data())) {
        return;
    }
    // Everything an item carries changes places, the selection and the check box with it.
    std::swap(a.iItem, b.iItem);
    a.stateMask = static_cast<UINT>(-1);
    b.stateMask = static_cast<UINT>(-1);
    // The item that loses the selection goes first, so the single selection never jumps away.
    LVITEMW* order[2] = {&a, &b};
    if ((a.state & LVIS_SELECTED) != 0) {
        std::swap(order[0], order[1]);
    }
    for (LVITEMW* record : order) {
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(record));
    }
}

void ColumnSettingsDialog::CheckSelected(bool checked) {
    HWND list = List();
    int item = -1;
    while ((item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(item),
                                                 LVNI_SELECTED))) >= 0) {
        ListView_SetCheckState(list, item, checked);
    }
}

void ColumnSettingsDialog::Collect() {
    HWND list = List();
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<ColumnSettingsItem> items;
    items.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int item = 0; item < count; ++item) {
        const auto state = static_cast<UINT>(
            SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK));
        items.push_back({ItemColumn(item), IsChecked(state)});
    }
    CollectColumnSettings(items, layout_);
}

bool RunColumnSettings(std::span<const ColumnDef> defs, HWND owner, ReportListView& view) {
    HWND listView = view.Window();
    const HWND header = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETHEADER, 0, 0));
    const int headerCount =
        header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    const auto count =
        static_cast<std::size_t>(std::clamp(headerCount, 0, static_cast<int>(kLayoutColumnCount)));

    view.ReadLayout();
    std::vector<ColumnLayout> working(view.Layout().begin(), view.Layout().begin() + count);
    ColumnSettingsDialog dialog(listView, std::move(working), ColumnDefaultWidths(defs, count));
    const bool applied = dialog.DoModal(owner);
    if (applied) {
        std::copy(dialog.Layout().begin(), dialog.Layout().end(), view.Layout().begin());
        view.ApplyLayout();
        InvalidateRect(listView, nullptr, FALSE);
    }
    SetFocus(listView);
    return applied;
}

}  // namespace zembrin
