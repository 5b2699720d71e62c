// The main window's status bar: the count pane (the number of networks, the marked rows and,
// while the system refuses the scans, the location notice) and the owner-drawn link pane. The
// texts and the panes' edges come from app/status_text.h.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace zembrin {

// The status bar's child window identifier.
constexpr int kStatusBarId = 257;

class StatusBar {
  public:
    StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // Creates the control (child identifier kStatusBarId) with the link pane after the count
    // pane. False when the control cannot be made.
    bool Create(HWND parent);
    HWND Handle() const { return window_; }

    // Rewrites the count pane; the pane grows to show the location notice and shrinks back once
    // the scans work again.
    void ShowCounts(int rowCount, int markedCount, bool locationRefused);
    // Whether the count pane shows the location notice (a click on it opens the settings).
    bool ShowsLocationNotice() const { return noticeShown_; }

    // WM_DRAWITEM of the control: draws the link pane.
    void DrawLinkPane(const DRAWITEMSTRUCT& draw) const;

  private:
    struct FontDeleter {
        void operator()(HFONT font) const {
            if (font != nullptr) {
                DeleteObject(font);
            }
        }
    };
    using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

    // Sets both panes for a count pane ending at countRight; the link pane is owner-drawn.
    void SetPanes(int countRight);
    // The width of the text in the control's font, in pixels; 0 when it cannot be measured.
    int TextWidth(const std::u16string& text) const;

    HWND window_ = nullptr;
    FontHandle linkFont_;
    std::u16string linkText_;
    int countPaneRight_ = 0;
    bool noticeShown_ = false;
};

}  // namespace zembrin
