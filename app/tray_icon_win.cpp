#include "app/tray_icon_win.h"

#include <cstring>

#include "support/system_win.h"

namespace zembrin {

namespace {

NotifyIconFunction SystemNotifyIcon() {
    // Taken once: every lookup would take another reference on the shell library.
    static const auto function =
        SystemFunction<NotifyIconFunction>(L"shell32.dll", "Shell_NotifyIconW");
    return function;
}

NotifyIconFunction gNotifyOverride = nullptr;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

void SetNotifyIconOverride(NotifyIconFunction function) {
    gNotifyOverride = function;
}

std::u16string CutTrayTip(std::u16string_view text) {
    if (text.size() <= kMaxTrayTipLength) {
        return std::u16string(text);
    }
    std::size_t length = kMaxTrayTipLength;
    if (IsHighSurrogate(text[length - 1])) {
        --length;  // its low half would be cut off
    }
    return std::u16string(text.substr(0, length));
}

TrayIcon::TrayIcon() = default;

void TrayIcon::Attach(HWND owner, UINT id, UINT callbackMessage, HMENU menuBar) {
    owner_ = owner;
    id_ = id;
    callbackMessage_ = callbackMessage;
    menuBar_.reset(menuBar);
}

HMENU TrayIcon::Menu() const {
    return menuBar_ ? GetSubMenu(menuBar_.get(), 0) : nullptr;
}

NOTIFYICONDATAW TrayIcon::Describe(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = kNotifyIconDataSize;
    data.hWnd = owner_;
    data.uID = id_;
    data.uFlags = flags;
    return data;
}

bool TrayIcon::Notify(DWORD message, NOTIFYICONDATAW& data) const {
    NotifyIconFunction notify = notify_ != nullptr ? notify_ : gNotifyOverride;
    if (notify == nullptr) {
        notify = SystemNotifyIcon();
    }
    return notify != nullptr && notify(message, &data) != FALSE;
}

void TrayIcon::SetIcon(HICON icon) {
    icon_ = icon;
    if (added_) {
        NOTIFYICONDATAW data = Describe(NIF_ICON);
        data.hIcon = icon;
        Notify(NIM_MODIFY, data);
        return;
    }
    NOTIFYICONDATAW data = Describe(NIF_ICON | NIF_MESSAGE);
    data.hIcon = icon;
    data.uCallbackMessage = callbackMessage_;
    Notify(NIM_ADD, data);
    // A failed add is not told apart: the tips and the removal still go out.
    added_ = true;
    tip_.clear();
}

void TrayIcon::SetTip(std::u16string_view text) {
    if (!added_) {
        return;
    }
    tip_ = CutTrayTip(text);
    NOTIFYICONDATAW data = Describe(NIF_TIP);
    std::memcpy(data.szTip, tip_.c_str(), (tip_.size() + 1) * sizeof(char16_t));
    Notify(NIM_MODIFY, data);
}

void TrayIcon::RemoveIcon() {
    if (!added_) {
        return;
    }
    NOTIFYICONDATAW data = Describe(0);
    Notify(NIM_DELETE, data);
    added_ = false;
}

void TrayIcon::Restore() {
    if (!added_) {
        return;
    }
    NOTIFYICONDATAW data = Describe(NIF_ICON | NIF_MESSAGE | NIF_TIP);
    data.hIcon = icon_;
    data.uCallbackMessage = callbackMessage_;
    std::memcpy(data.szTip, tip_.c_str(), (tip_.size() + 1) * sizeof(char16_t));
    Notify(NIM_ADD, data);
}

void TrayIcon::OnTrayMessage(UINT mouseMessage) {
    if (mouseMessage == WM_RBUTTONDOWN) {
        ShowMenu();
    }
}

void TrayIcon::ShowMenu() {
    HMENU popup = Menu();
    if (popup == nullptr) {
        return;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without the owner in front the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(owner_);
    TrackPopupMenu(popup, TPM_BOTTOMALIGN, cursor.x, cursor.y, 0, owner_, nullptr);
    // The system's advice for menus of notification icons: a message of the owner's own after
    // the menu, so that a second click on the icon opens it again at once.
    PostMessageW(owner_, WM_NULL, 0, 0);
}

}  // namespace zembrin
