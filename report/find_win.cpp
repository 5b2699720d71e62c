/*
 * Turns the system find dialog's record into a FindQuery and runs a find-next press on a report
 * list view. Open points the dialog's record at the session's own text buffer, which is never
 * cleared, so the dialog shows the last searched text again. FindNext takes the first selected
 * item, walks with FindNextRowItem and moves the selection to what it found.
 */
#include "report/find_win.h"

#include <commctrl.h>

#include <string_view>

#include "support/system_win.h"

namespace zembrin {

FindQuery QueryFromFindRecord(const FINDREPLACEW& record) {
    FindQuery query;
    if (record.lpstrFindWhat != nullptr) {
        // The find text is limited by both the record's buffer length and kMaxFindTextCount; a
        // zero length gives an empty text.
        const std::size_t limit =
            record.wFindWhatLen > 0 ? std::min<std::size_t>(record.wFindWhatLen, kMaxFindTextCount)
                                    : 0;
        std::size_t count = 0;
        // Stops at the terminator or at the limit, whichever comes first, so a buffer without a
        // terminator is not read past the limit.
        while (count < limit && record.lpstrFindWhat[count] != L'\0') {
            ++count;
        }
        // The view points into the record's buffer and stays valid only while that buffer is
        // unchanged.
        query.Text =
            std::u16string_view(reinterpret_cast<const char16_t*>(record.lpstrFindWhat), count);
    }
    query.MatchCase = (record.Flags & FR_MATCHCASE) != 0;
    query.WholeCell = (record.Flags & FR_WHOLEWORD) != 0;
    query.Down = (record.Flags & FR_DOWN) != 0;
    return query;
}

bool FindSession::Open(HWND owner) {
    if (dialog_ != nullptr) {
        return false;
    }
    // A static local, so the lookup runs on the first Open only and its result, null included,
    // serves every later call.
    static const auto findText = SystemFunction<decltype(&FindTextW)>(L"comdlg32.dll", "FindTextW");
    if (findText == nullptr) {
        return false;
    }
    // The record must outlive the modeless dialog, which keeps a pointer to it, so it is a member
    // and is reset only when no dialog is open.
    record_ = FINDREPLACEW{};
    record_.lStructSize = sizeof(record_);
    record_.hwndOwner = owner;
    record_.hInstance = GetModuleHandleW(nullptr);
    record_.Flags = FR_DOWN;
    record_.lpstrFindWhat = text_.data();
    record_.wFindWhatLen = static_cast<WORD>(kMaxFindTextCount);
    dialog_ = findText(&record_);
    return dialog_ != nullptr;
}

bool FindSession::FindNext(ReportListView& view, const FINDREPLACEW& record) {
    ListControl* control = view.Control();
    if (control == nullptr) {
        return false;
    }
    HWND list = view.Window();
    // With -1 as the start, LVM_GETNEXTITEM gives the first selected item, or -1 when none is
    // selected.
    const auto selected = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    const std::optional<int> found = FindNextRowItem(
        view.List(), *control, QueryFromFindRecord(record),
        selected >= 0 ? std::optional<int>(selected) : std::nullopt, view.WorkBuffer(0));
    if (!found) {
        return false;
    }
    // Item -1 clears the selection of every item, so the found item ends up as the only selected
    // one.
    view.SetItemState(-1, 0, LVIS_SELECTED);
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(*found), FALSE);
    view.SetItemState(*found, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    return true;
}

}  // namespace zembrin
