// Find with the system's modeless find dialog: opening it, and the find-next press that selects
// the next item whose row holds the text. The main window owns one FindSession; the message loop
// feeds the open dialog (Dialog()) and the main window hands it the dialog's messages.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <array>
#include <optional>

#include "report/find.h"
#include "report/list_view_win.h"

namespace zembrin {

// The find record's flags as a query.
FindQuery QueryFromFindRecord(const FINDREPLACEW& record);

class FindSession {
  public:
    FindSession() = default;
    FindSession(const FindSession&) = delete;
    FindSession& operator=(const FindSession&) = delete;

    // Opens the find dialog owned by `owner`, with the last searched text, searching downwards
    // and with both options cleared. False (and nothing happens) when a find dialog is already
    // open or it cannot be opened.
    bool Open(HWND owner);
    // The open find dialog; null while none is open.
    HWND Dialog() const { return dialog_; }
    // The dialog has closed (FR_DIALOGTERM).
    void Closed() { dialog_ = nullptr; }

    // A find-next press: from the list's first selected item in the record's direction, around
    // the end, the next item whose row matches; it becomes the only selected item, focused and
    // scrolled into view. False, with nothing changed, when no row matches.
    static bool FindNext(ReportListView& view, const FINDREPLACEW& record);

    // The find text the dialog shows and updates.
    const wchar_t* Text() const { return text_.data(); }

  private:
    FINDREPLACEW record_{};
    std::array<wchar_t, kMaxFindTextCount + 1> text_{};
    HWND dialog_ = nullptr;
};

}  // namespace zembrin
