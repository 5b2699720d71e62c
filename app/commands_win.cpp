// The main window's command layer: what each command identifier does, when each command is
// enabled or checked, how list, status-bar and toolbar notifications become commands, and the
// list's context menu.
#include <windows.h>
#include <commctrl.h>

#include "app/about_win.h"
#include "app/main_window_win.h"
#include "app/scrambled_text.h"
#include "resources/resource_ids.h"
#include "support/window_util_win.h"

namespace zembrin {

namespace {

// Where a command stands in the main menu and whether the toolbar has a button for it.
struct EnableRule {
    UINT command;
    int popup;  // top-level popup of the main menu
    bool toolbar;
};

constexpr EnableRule kEnableRules[] = {
    {IDM_PROPERTIES, 0, true},
    {IDM_SAVE_SELECTED, 0, true},
    {IDM_COPY_SELECTED, 1, true},
    {IDM_HTML_REPORT_SELECTED, 2, false},
    {IDM_AUTO_SIZE_COLUMNS, 2, false},
    {IDM_HTML_REPORT_ALL, 2, false},
    {IDM_FIND, 1, true},
};

struct CheckRule {
    UINT command;
    int popup;
    std::int32_t Settings::*option;
};

constexpr CheckRule kCheckRules[] = {
    {IDM_SHOW_GRID, 2, &Settings::ShowGridLines},
    {IDM_SHOW_INFO_TIP, 2, &Settings::ShowInfoTip},
    {IDM_TRAY_ICON, 3, &Settings::TrayIcon},
    {IDM_SORT_ON_UPDATE, 3, &Settings::SortOnEveryUpdate},
    {IDM_MARK_BEST_NETWORK, 3, &Settings::MarkBestNetwork},
    {IDM_BEEP_ON_NEW_NETWORK, 3, &Settings::BeepOnNewNetwork},
};

// The options popup and, inside it, the update-rate popup.
constexpr int kOptionsPopup = 3;
constexpr int kUpdateRatePopup = 0;

// Menu and button commands come with notification code 0, accelerators with 1.
constexpr WORD kMenuNotification = 0;
constexpr WORD kAcceleratorNotification = 1;

// The longest tool tip text, in characters with the terminator (the size of the answer's own
// buffer).
constexpr int kToolTipTextCount = 80;

bool IsEnabled(const EnableRule& rule, int rowCount, int markedCount, int selectedCount) {
    switch (rule.command) {
        case IDM_PROPERTIES:
            return selectedCount == 1;
        case IDM_SAVE_SELECTED:
        case IDM_COPY_SELECTED:
        case IDM_HTML_REPORT_SELECTED:
            return markedCount >= 1;
        default:
            return rowCount > 0;
    }
}

}  // namespace

void MainWindow::UpdateCommandStates(HMENU popup) {
    HWND window = Window();
    if (window == nullptr) {
        return;
    }
    const int rows = View() != nullptr ? View()->ItemCount() : 0;
    const int marked = View() != nullptr ? View()->SelectedCount(false) : 0;
    const int selected = View() != nullptr ? View()->SelectedCount(true) : 0;
    for (const EnableRule& rule : kEnableRules) {
        const bool enabled = IsEnabled(rule, rows, marked, selected);
        const UINT flags = MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
        if (popup != nullptr) {
            EnableMenuItem(popup, rule.command, flags);
        } else if (MainMenu() != nullptr) {
            EnableMenuItem(GetSubMenu(MainMenu(), rule.popup), rule.command, flags);
        }
        if (rule.toolbar && Toolbar() != nullptr) {
            const LRESULT state = SendMessageW(Toolbar(), TB_GETSTATE, rule.command, 0);
            if (state != -1) {
                auto bits = static_cast<WORD>(state);
                bits = enabled ? (bits | TBSTATE_ENABLED) : (bits & ~TBSTATE_ENABLED);
                SendMessageW(Toolbar(), TB_SETSTATE, rule.command, MAKELPARAM(bits, 0));
            }
        }
    }
    if (MainMenu() == nullptr) {
        return;
    }
    const Settings& options = Options();
    for (const CheckRule& rule : kCheckRules) {
        SetMenuCheck(window, rule.popup, rule.command, options.*rule.option != 0);
    }
    // The rate items carry a radio mark; a rate outside 1-3 marks none of them.
    HMENU rates = GetSubMenu(GetSubMenu(MainMenu(), kOptionsPopup), kUpdateRatePopup);
    if (rates != nullptr) {
        const UINT current = IDM_UPDATE_RATE_BASE + static_cast<UINT>(options.UpdateRate);
        if (current >= IDM_UPDATE_RATE_HIGH && current <= IDM_UPDATE_RATE_LOW &&
            options.UpdateRate > 0) {
            CheckMenuRadioItem(rates, IDM_UPDATE_RATE_HIGH, IDM_UPDATE_RATE_LOW, current,
                               MF_BYCOMMAND);
        } else {
            for (UINT id = IDM_UPDATE_RATE_HIGH; id <= IDM_UPDATE_RATE_LOW; ++id) {
                CheckMenuItem(rates, id, MF_BYCOMMAND | MF_UNCHECKED);
            }
        }
    }
}

void MainWindow::FlipOption(std::int32_t& option) {
    option ^= 1;
    UpdateCommandStates(nullptr);
}

void MainWindow::OnCommand(WORD notificationCode, WPARAM wParam, LPARAM) {
    if (notificationCode != kMenuNotification && notificationCode != kAcceleratorNotification) {
        return;
    }
    HWND window = Window();
    Settings& options = Options();
    const UINT command = LOWORD(wParam);
    switch (command) {
        case IDM_UPDATE_RATE_HIGH:
        case IDM_UPDATE_RATE_MEDIUM:
        case IDM_UPDATE_RATE_LOW:
            // The scan period follows at the next scan result.
            options.UpdateRate = static_cast<std::int32_t>(command - IDM_UPDATE_RATE_BASE);
            UpdateCommandStates(nullptr);
            break;
        case IDM_OPEN_WINDOW:
            ShowWindow(window, SW_SHOWNORMAL);
            break;
        case IDM_TRAY_ICON:
            FlipOption(options.TrayIcon);
            ApplyTrayOption();
            break;
        case IDM_EXIT:
            DestroyWindow(window);
            break;
        case IDM_PROPERTIES:
            ShowProperties();
            break;
        case IDM_SHOW_INFO_TIP:
            FlipOption(options.ShowInfoTip);
            ApplyListStyles();
            break;
        case IDM_SORT_ON_UPDATE:
            FlipOption(options.SortOnEveryUpdate);
            break;
        case IDM_BEEP_ON_NEW_NETWORK:
            FlipOption(options.BeepOnNewNetwork);
            break;
        case IDM_MARK_BEST_NETWORK:
            FlipOption(options.MarkBestNetwork);
            if (Table() != nullptr) {
                Table()->SetMarkBestNetwork(options.MarkBestNetwork != 0);
            }
            if (ListView() != nullptr) {
                InvalidateRect(ListView(), nullptr, FALSE);
            }
            break;
        case IDM_ABOUT:
            ShowAboutBox(window);
            FocusList();
            break;
        case IDM_SELECT_ALL:
            if (View() != nullptr) {
                View()->SelectAll();
            }
            break;
        case IDM_DESELECT_ALL:
            if (View() != nullptr) {
                View()->SelectNone();
            }
            break;
        case IDM_SHOW_GRID:
            FlipOption(options.ShowGridLines);
            ApplyListStyles();
            break;
        case IDM_AUTO_SIZE_COLUMNS:
            if (View() != nullptr) {
                View()->AutoSizeColumns();
            }
            break;
        case IDM_REFRESH:
            // A scan cycle now, as if the timer had fired.
            if (Scan() != nullptr) {
                Scan()->OnTimer();
            }
            break;
        case IDM_SAVE_SELECTED:
        case IDM_COPY_SELECTED:
        case IDM_HTML_REPORT_ALL:
        case IDM_HTML_REPORT_SELECTED:
        case IDM_CHOOSE_COLUMNS:
        case IDM_FIND:
        case IDM_RESTART_SERVICE:
        default:
            break;
    }
}

void MainWindow::ShowProperties() {
    // The properties dialog opens for exactly one selected row; the list has the focus after.
    FocusList();
}

void MainWindow::OnNotify(WPARAM, NMHDR* header) {
    if (header == nullptr) {
        return;
    }
    if (StatusBar() != nullptr && header->hwndFrom == StatusBar()) {
        if (header->code == static_cast<UINT>(NM_CLICK)) {
            OnStatusBarClick(*reinterpret_cast<const NMMOUSE*>(header));
        }
        return;
    }
    if (header->code == TTN_GETDISPINFOW && Toolbar() != nullptr &&
        header->hwndFrom == reinterpret_cast<HWND>(SendMessageW(Toolbar(), TB_GETTOOLTIPS, 0, 0))) {
        OnToolTipText(*reinterpret_cast<NMTTDISPINFOW*>(header));
        return;
    }
    if (ListView() == nullptr || header->hwndFrom != ListView() || View() == nullptr) {
        return;  // after the exit sequence the list has no rows behind it
    }
    switch (header->code) {
        case static_cast<UINT>(NM_CUSTOMDRAW):
            SetHandled(View()->OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(header)));
            break;
        case static_cast<UINT>(NM_DBLCLK):
            ShowProperties();
            break;
        case static_cast<UINT>(LVN_COLUMNCLICK):
            View()->Sort(
                static_cast<std::uint32_t>(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem), false);
            break;
        case static_cast<UINT>(LVN_ITEMCHANGED):
            OnListItemChanged(*reinterpret_cast<const NMLISTVIEW*>(header));
            break;
        default:
            break;
    }
}

void MainWindow::OnStatusBarClick(const NMMOUSE& mouse) {
    if (mouse.dwItemSpec == static_cast<DWORD_PTR>(kLinkPane)) {
        Open(Unscramble(ScrambledLinkAddress()));
    } else if (mouse.dwItemSpec == static_cast<DWORD_PTR>(kCountPane) && LocationRefused()) {
        Open(std::u16string(kLocationSettingsAddress));
    }
}

void MainWindow::OnToolTipText(NMTTDISPINFOW& info) {
    info.hinst = nullptr;
    info.szText[0] = L'\0';
    if (MainMenu() != nullptr) {
        GetMenuStringW(MainMenu(), static_cast<UINT>(info.hdr.idFrom), info.szText,
                       kToolTipTextCount, MF_BYCOMMAND);
    }
    info.lpszText = info.szText;
}

void MainWindow::OnListItemChanged(const NMLISTVIEW& change) {
    if ((change.uChanged & LVIF_STATE) == 0) {
        return;
    }
    UINT watched = LVIS_SELECTED;
    if (View()->CheckBoxMode()) {
        watched |= LVIS_STATEIMAGEMASK;
    }
    if (((change.uOldState ^ change.uNewState) & watched) == 0 || selectionUpdatePosted_) {
        return;
    }
    selectionUpdatePosted_ = true;
    PostMessageW(Window(), UM_SELECTION_CHANGED, 0, 0);
}

void MainWindow::ShowContextMenu() {
    HMENU popup = ContextMenu() != nullptr ? GetSubMenu(ContextMenu(), 0) : nullptr;
    if (popup == nullptr) {
        return;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    UpdateCommandStates(popup);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, Window(), nullptr);
}

}  // namespace zembrin
