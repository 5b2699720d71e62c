/*
 * Drives the main window's Win32 status control. Create makes the control and lays out both panes.
 * ShowCounts composes the count text and widens or narrows the count pane as the location notice
 * comes and goes. DrawLinkPane paints the owner-drawn link pane in its own bold blue font.
 * countPaneRight_ keeps the edge last set, so SB_SETPARTS is sent again only when that edge
 * changes.
 */
#include "app/status_bar_win.h"

#include <commctrl.h>

#include <array>

#include "app/scrambled_text.h"
#include "app/status_text.h"
#include "resources/resource_ids.h"
#include "support/language_win.h"
#include "support/text_win.h"
#include "support/window_util_win.h"

namespace zembrin {

namespace {

// The link: pure blue, 5 pixels from the pane's left edge.
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
constexpr int kLinkMargin = 5;

}  // namespace

StatusBar::StatusBar() : linkText_(Unscramble(ScrambledStatusLinkText())) {
    const LOGFONTW font = MakeBoldFont(u"Arial", 14, false);
    linkFont_.reset(CreateFontIndirectW(&font));
}

bool StatusBar::Create(HWND parent) {
    window_ = CreateStatusWindowW(WS_CHILD | WS_VISIBLE, L"", parent, kStatusBarId);
    if (window_ == nullptr) {
        return false;
    }
    // This sets countPaneRight_ to the normal edge, so a later ShowCounts without the notice sends
    // no new layout.
    SetPanes(kCountPaneRight);
    return true;
}

void StatusBar::SetPanes(int countRight) {
    countPaneRight_ = countRight;
    std::array<int, 2> rights = StatusPaneRights(countRight);
    SendMessageW(window_, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    // After every layout the link pane is marked owner-drawn again; its text comes only from
    // DrawLinkPane.
    SendMessageW(window_, SB_SETTEXTW, kLinkPane | SBT_OWNERDRAW, 0);
}

int StatusBar::TextWidth(const std::u16string& text) const {
    HDC dc = GetDC(window_);
    if (dc == nullptr) {
        return 0;
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0));
    // The control's own font is selected so that the measured width matches what the pane shows;
    // without one, the DC's current font is measured.
    const HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SIZE extent{};
    const bool measured =
        GetTextExtentPoint32W(dc, WidePtr(text), static_cast<int>(text.size()), &extent) != 0;
    if (old != nullptr) {
        SelectObject(dc, old);
    }
    ReleaseDC(window_, dc);
    return measured ? static_cast<int>(extent.cx) : 0;
}

void StatusBar::ShowCounts(int rowCount, int markedCount, bool locationRefused) {
    if (window_ == nullptr) {
        return;
    }
    noticeShown_ = locationRefused;
    const std::u16string_view notice =
        locationRefused ? std::u16string_view(Language().LoadText(IDS_LOCATION_REFUSED))
                        : std::u16string_view();
    const std::u16string text =
        ComposeStatusText(Language().LoadText(IDS_NETWORK_COUNT), rowCount,
                          Language().LoadText(IDS_SELECTED_COUNT), markedCount, notice);
    // Only a text with the notice is measured: a text 400 pixels wide gives an edge of 412, while
    // without the notice the edge stays at 300.
    const int countRight = CountPaneRight(locationRefused, locationRefused ? TextWidth(text) : 0);
    if (countRight != countPaneRight_) {
        SetPanes(countRight);
    }
    SendMessageW(window_, SB_SETTEXTW, kCountPane, reinterpret_cast<LPARAM>(WidePtr(text)));
}

void StatusBar::DrawLinkPane(const DRAWITEMSTRUCT& draw) const {
    if (draw.itemID != static_cast<UINT>(kLinkPane)) {
        return;
    }
    RECT area = draw.rcItem;
    area.left += kLinkMargin;
    // The font, colour and background mode are each put back afterwards because the DC belongs to
    // the control.
    const HGDIOBJ old = linkFont_ ? SelectObject(draw.hDC, linkFont_.get()) : nullptr;
    const COLORREF oldColor = SetTextColor(draw.hDC, kLinkColor);
    const int oldMode = SetBkMode(draw.hDC, TRANSPARENT);
    DrawTextW(draw.hDC, WidePtr(linkText_), static_cast<int>(linkText_.size()), &area,
              DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(draw.hDC, oldMode);
    SetTextColor(draw.hDC, oldColor);
    if (old != nullptr) {
        SelectObject(draw.hDC, old);
    }
}

}  // namespace zembrin
