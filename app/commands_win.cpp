// The main window's command layer: the command table (what each command identifier does, when
// it is enabled or checked), how list, status-bar and toolbar notifications become commands, and
// the list's context menu.
#include <windows.h>
#include <commctrl.h>

#include "app/about_win.h"
#include "app/command_table_win.h"
#include "app/dialog_commands_win.h"
#include "app/export_commands_win.h"
#include "app/main_window_win.h"
#include "app/scrambled_text.h"
#include "app/status_text.h"
#include "app/tray_service_commands_win.h"
#include "resources/resource_ids.h"
#include "support/window_util_win.h"

namespace zembrin {

namespace {

// The options popup and, inside it, the update-rate popup.
constexpr int kOptionsPopup = 3;
constexpr int kUpdateRatePopup = 0;

// Menu and button commands come with notification code 0, accelerators with 1.
constexpr WORD kMenuNotification = 0;
constexpr WORD kAcceleratorNotification = 1;

// The longest tool tip text, in characters with the terminator (the size of the answer's own
// buffer).
constexpr int kToolTipTextCount = 80;

const CommandRow* FindCommand(UINT command);

// Flips the option whose check mark the command's row shows; the check marks follow.
void FlipOption(MainWindow& window, UINT command) {
    const CommandRow* row = FindCommand(command);
    if (row == nullptr || row->check == nullptr) {
        return;
    }
    window.Options().*row->check ^= 1;
    window.UpdateCommandStates(nullptr);
}

void FlipListStyleOption(MainWindow& window, UINT command) {
    FlipOption(window, command);
    window.ApplyListStyles();
}

void FlipMarkBestNetwork(MainWindow& window, UINT command) {
    FlipOption(window, command);
    if (window.Table() != nullptr) {
        window.Table()->SetMarkBestNetwork(window.Options().MarkBestNetwork != 0);
    }
    // The rows repaint with or without the mark colour.
    if (window.View() != nullptr) {
        InvalidateRect(window.View()->Window(), nullptr, FALSE);
    }
}

void SetUpdateRate(MainWindow& window, UINT command) {
    // The scan period follows at the next scan result.
    window.Options().UpdateRate = static_cast<std::int32_t>(command - IDM_UPDATE_RATE_BASE);
    window.UpdateCommandStates(nullptr);
}

void OpenWindow(MainWindow& window, UINT) {
    ShowWindow(window.Window(), SW_SHOWNORMAL);
}

void Exit(MainWindow& window, UINT) {
    DestroyWindow(window.Window());
}

void About(MainWindow& window, UINT) {
    ShowAboutBox(window.Window());
    window.FocusList();
}

void SelectAll(MainWindow& window, UINT) {
    if (window.View() != nullptr) {
        window.View()->SelectAll();
    }
}

void DeselectAll(MainWindow& window, UINT) {
    if (window.View() != nullptr) {
        window.View()->SelectNone();
    }
}

void AutoSizeColumns(MainWindow& window, UINT) {
    if (window.View() != nullptr) {
        window.View()->AutoSizeColumns();
    }
}

void Refresh(MainWindow& window, UINT) {
    // A scan cycle now, as if the timer had fired.
    if (window.Scan() != nullptr) {
        window.Scan()->OnTimer();
    }
}

// Every command that has work. The enable pass and the check marks walk it in this order.
constexpr CommandRow kCommands[] = {
    // id, enable, popup, toolbar, check, handler
    {IDM_PROPERTIES, CommandEnable::OneSelected, 0, true, nullptr, ShowSelectedProperties},
    {IDM_SAVE_SELECTED, CommandEnable::Marked, 0, true, nullptr, SaveSelectedItems},
    {IDM_COPY_SELECTED, CommandEnable::Marked, 1, true, nullptr, CopySelectedItems},
    {IDM_HTML_REPORT_SELECTED, CommandEnable::Marked, 2, false, nullptr, ShowHtmlReport},
    {IDM_AUTO_SIZE_COLUMNS, CommandEnable::HasRows, 2, false, nullptr, AutoSizeColumns},
    {IDM_HTML_REPORT_ALL, CommandEnable::HasRows, 2, false, nullptr, ShowHtmlReport},
    {IDM_FIND, CommandEnable::HasRows, 1, true, nullptr, OpenFindDialog},
    {IDM_CHOOSE_COLUMNS, CommandEnable::Always, -1, false, nullptr, ChooseColumns},
    // Disabled by its own work while a restart runs.
    {IDM_RESTART_SERVICE, CommandEnable::Always, -1, false, nullptr, RestartWirelessService},
    {IDM_SHOW_GRID, CommandEnable::Always, 2, false, &Settings::ShowGridLines, FlipListStyleOption},
    {IDM_SHOW_INFO_TIP, CommandEnable::Always, 2, false, &Settings::ShowInfoTip,
     FlipListStyleOption},
    {IDM_TRAY_ICON, CommandEnable::Always, 3, false, &Settings::TrayIcon, FlipTrayIcon},
    {IDM_SORT_ON_UPDATE, CommandEnable::Always, 3, false, &Settings::SortOnEveryUpdate, FlipOption},
    {IDM_MARK_BEST_NETWORK, CommandEnable::Always, 3, false, &Settings::MarkBestNetwork,
     FlipMarkBestNetwork},
    {IDM_BEEP_ON_NEW_NETWORK, CommandEnable::Always, 3, false, &Settings::BeepOnNewNetwork,
     FlipOption},
    {IDM_UPDATE_RATE_HIGH, CommandEnable::Always, -1, false, nullptr, SetUpdateRate},
    {IDM_UPDATE_RATE_MEDIUM, CommandEnable::Always, -1, false, nullptr, SetUpdateRate},
    {IDM_UPDATE_RATE_LOW, CommandEnable::Always, -1, false, nullptr, SetUpdateRate},
    {IDM_OPEN_WINDOW, CommandEnable::Always, -1, false, nullptr, OpenWindow},
    {IDM_EXIT, CommandEnable::Always, -1, false, nullptr, Exit},
    {IDM_ABOUT, CommandEnable::Always, -1, false, nullptr, About},
    {IDM_SELECT_ALL, CommandEnable::Always, -1, false, nullptr, SelectAll},
    {IDM_DESELECT_ALL, CommandEnable::Always, -1, false, nullptr, DeselectAll},
    {IDM_REFRESH, CommandEnable::Always, -1, false, nullptr, Refresh},
};

const CommandRow* FindCommand(UINT command) {
    for (const CommandRow& row : kCommands) {
        if (row.id == command) {
            return &row;
        }
    }
    return nullptr;
}

bool IsEnabled(CommandEnable rule, int rowCount, int markedCount, int selectedCount) {
    switch (rule) {
        case CommandEnable::HasRows:
            return rowCount > 0;
        case CommandEnable::Marked:
            return markedCount >= 1;
        case CommandEnable::OneSelected:
            return selectedCount == 1;
        case CommandEnable::Always:
            break;
    }
    return true;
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
    for (const CommandRow& row : kCommands) {
        if (row.enable == CommandEnable::Always) {
            continue;
        }
        const bool enabled = IsEnabled(row.enable, rows, marked, selected);
        const UINT flags = MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
        if (popup != nullptr) {
            EnableMenuItem(popup, row.id, flags);
        } else if (mainMenu_ != nullptr && row.popup >= 0) {
            EnableMenuItem(GetSubMenu(mainMenu_, row.popup), row.id, flags);
        }
        if (row.toolbar && toolbar_ != nullptr) {
            const LRESULT state = SendMessageW(toolbar_, TB_GETSTATE, row.id, 0);
            if (state != -1) {
                auto bits = static_cast<WORD>(state);
                bits = enabled ? (bits | TBSTATE_ENABLED) : (bits & ~TBSTATE_ENABLED);
                SendMessageW(toolbar_, TB_SETSTATE, row.id, MAKELPARAM(bits, 0));
            }
        }
    }
    if (mainMenu_ == nullptr) {
        return;
    }
    const Settings& options = Options();
    for (const CommandRow& row : kCommands) {
        if (row.check != nullptr) {
            SetMenuCheck(window, row.popup, row.id, options.*row.check != 0);
        }
    }
    // The rate items carry a radio mark; a rate outside 1-3 marks none of them.
    HMENU rates = GetSubMenu(GetSubMenu(mainMenu_, kOptionsPopup), kUpdateRatePopup);
    if (rates != nullptr) {
        const UINT current = IDM_UPDATE_RATE_BASE + static_cast<UINT>(options.UpdateRate);
        if (current >= IDM_UPDATE_RATE_HIGH && current <= IDM_UPDATE_RATE_LOW &&
            options.UpdateRate > 0) {
            SetMenuRadioMark(rates, IDM_UPDATE_RATE_HIGH, IDM_UPDATE_RATE_LOW, current);
        } else {
            for (UINT id = IDM_UPDATE_RATE_HIGH; id <= IDM_UPDATE_RATE_LOW; ++id) {
                CheckMenuItem(rates, id, MF_BYCOMMAND | MF_UNCHECKED);
            }
        }
    }
}

void MainWindow::OnCommand(WORD notificationCode, WPARAM wParam, LPARAM) {
    if (notificationCode != kMenuNotification && notificationCode != kAcceleratorNotification) {
        return;
    }
    RunCommand(LOWORD(wParam));
}

void MainWindow::RunCommand(UINT command) {
    const CommandRow* row = FindCommand(command);
    if (row != nullptr && row->handler != nullptr) {
        row->handler(*this, command);
    }
}

void MainWindow::OnNotify(WPARAM, NMHDR* header) {
    if (header == nullptr) {
        return;
    }
    if (statusBar_.Handle() != nullptr && header->hwndFrom == statusBar_.Handle()) {
        if (header->code == static_cast<UINT>(NM_CLICK)) {
            OnStatusBarClick(*reinterpret_cast<const NMMOUSE*>(header));
        }
        return;
    }
    if (header->code == TTN_GETDISPINFOW && toolbar_ != nullptr &&
        header->hwndFrom == reinterpret_cast<HWND>(SendMessageW(toolbar_, TB_GETTOOLTIPS, 0, 0))) {
        OnToolTipText(*reinterpret_cast<NMTTDISPINFOW*>(header));
        return;
    }
    if (listWindow_ == nullptr || header->hwndFrom != listWindow_ || View() == nullptr) {
        return;  // after the exit sequence the list has no rows behind it
    }
    switch (header->code) {
        case static_cast<UINT>(NM_CUSTOMDRAW):
            SetHandled(View()->OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(header)));
            break;
        case static_cast<UINT>(NM_DBLCLK):
            RunCommand(IDM_PROPERTIES);
            break;
        case static_cast<UINT>(LVN_COLUMNCLICK):
            View()->Sort(
                static_cast<std::uint32_t>(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem), false);
            break;
        case static_cast<UINT>(LVN_ITEMCHANGED):
            OnListItemChanged(*reinterpret_cast<const NMLISTVIEW*>(header));
            break;
        case static_cast<UINT>(LVN_ODSTATECHANGED): {
            // A range of items changed state at once (shift-click, keyboard range selection).
            const auto& change = *reinterpret_cast<const NMLVODSTATECHANGE*>(header);
            if (((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) {
                PostSelectionUpdate();
            }
            break;
        }
        default:
            break;
    }
}

void MainWindow::OnStatusBarClick(const NMMOUSE& mouse) {
    if (mouse.dwItemSpec == static_cast<DWORD_PTR>(kLinkPane)) {
        Open(Unscramble(ScrambledLinkAddress()));
    } else if (mouse.dwItemSpec == static_cast<DWORD_PTR>(kCountPane) &&
               statusBar_.ShowsLocationNotice()) {
        Open(std::u16string(kLocationSettingsAddress));
    }
}

void MainWindow::OnToolTipText(NMTTDISPINFOW& info) {
    info.hinst = nullptr;
    info.szText[0] = L'\0';
    if (mainMenu_ != nullptr) {
        GetMenuStringW(mainMenu_, static_cast<UINT>(info.hdr.idFrom), info.szText,
                       kToolTipTextCount, MF_BYCOMMAND);
    }
    info.lpszText = info.szText;
}

void MainWindow::OnListItemChanged(const NMLISTVIEW& change) {
    if ((change.uChanged & LVIF_STATE) == 0) {
        return;
    }
    if (((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) {
        PostSelectionUpdate();
    }
}

void MainWindow::PostSelectionUpdate() {
    if (selectionUpdatePosted_) {
        return;
    }
    selectionUpdatePosted_ = true;
    PostMessageW(Window(), UM_SELECTION_CHANGED, 0, 0);
}

void MainWindow::ShowContextMenu() {
    HMENU popup = contextMenu_ ? GetSubMenu(contextMenu_.get(), 0) : nullptr;
    if (popup == nullptr) {
        return;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    UpdateCommandStates(popup);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, Window(), nullptr);
}

}  // namespace zembrin
