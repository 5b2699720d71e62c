// The notification icon: one icon of the main window in the taskbar's notification area, its
// tip, and its menu (open the window, exit). Shell_NotifyIconW is taken from the system's shell
// library when first needed; the shell is not loaded at start-up.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace zembrin {

// Every call describes the icon with the first version of NOTIFYICONDATAW: window, identifier,
// flags, callback message, icon and a tip of 64 characters.
constexpr DWORD kNotifyIconDataSize = 152;
// The longest tip, in characters, without the terminator.
constexpr std::size_t kMaxTrayTipLength = 63;

static_assert(offsetof(NOTIFYICONDATAW, szTip) + (kMaxTrayTipLength + 1) * sizeof(wchar_t) ==
              kNotifyIconDataSize);

// The tip as the notification area takes it: cut to kMaxTrayTipLength characters, never in the
// middle of a surrogate pair.
std::u16string CutTrayTip(std::u16string_view text);

// Shell_NotifyIconW or a stand-in with its signature.
using NotifyIconFunction = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAW data);

// Replaces Shell_NotifyIconW for every icon that has no function of its own (tests watch the
// main window's icon); null restores the system's.
void SetNotifyIconOverride(NotifyIconFunction function);

class TrayIcon {
  public:
    // Owner, identifier, callback message and menu cleared; no icon added.
    TrayIcon();
    virtual ~TrayIcon() = default;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // What the owner fills in while it creates its children: its window, the icon's identifier,
    // the message the icon's mouse events come with, and the icon's menu (the first popup of
    // menuBar is shown; the icon owns menuBar from now on; null for none).
    void Attach(HWND owner, UINT id, UINT callbackMessage, HMENU menuBar);

    // With the icon added: NIM_MODIFY with the new image. Otherwise NIM_ADD with the image and
    // the callback message; the icon counts as added whatever the call answered.
    void SetIcon(HICON icon);
    // With the icon added: NIM_MODIFY with the tip, cut to kMaxTrayTipLength characters.
    // Otherwise nothing.
    void SetTip(std::u16string_view text);
    // With the icon added: NIM_DELETE, and the icon no longer counts as added.
    void RemoveIcon();
    // After the taskbar was made anew (the registered "TaskbarCreated" message) the icons of the
    // old one are gone: an added icon is added again with its image, message and last tip.
    void Restore();

    // The icon's mouse message: the right button opens the menu; nothing else does anything.
    virtual void OnTrayMessage(UINT mouseMessage);
    // The menu at the cursor, bottom-aligned, with the owner in front and as command target.
    virtual void ShowMenu();

    bool Added() const { return added_; }
    HWND Owner() const { return owner_; }
    // The popup that ShowMenu shows; null without a menu.
    HMENU Menu() const;
    // The tip last sent, as cut.
    const std::u16string& Tip() const { return tip_; }

    // Replaces Shell_NotifyIconW (tests watch the calls); null restores the system's.
    void SetNotifyFunction(NotifyIconFunction function) { notify_ = function; }

  private:
    struct MenuDeleter {
        void operator()(HMENU menu) const {
            if (menu != nullptr) {
                DestroyMenu(menu);
            }
        }
    };
    using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

    NOTIFYICONDATAW Describe(UINT flags) const;
    bool Notify(DWORD message, NOTIFYICONDATAW& data) const;

    HWND owner_ = nullptr;
    UINT id_ = 0;
    UINT callbackMessage_ = 0;
    MenuHandle menuBar_;
    HICON icon_ = nullptr;
    std::u16string tip_;
    bool added_ = false;
    NotifyIconFunction notify_ = nullptr;
};

}  // namespace zembrin
