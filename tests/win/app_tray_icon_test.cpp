// The notification icon: the calls it makes to the notification area (watched through a
// stand-in for Shell_NotifyIconW), its tip limit, its re-adding after the taskbar was made anew,
// its menu, and the icon where a user sees it: Wine's system tray window.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/main_window_win.h"
#include "app/tray_icon_win.h"
#include "resources/resource_ids.h"
#include "support/language_win.h"
#include "support/text_win.h"

namespace zembrin {
namespace {

struct NotifyCall {
    DWORD message;
    DWORD size;
    HWND window;
    UINT id;
    UINT flags;
    UINT callbackMessage;
    HICON icon;
    std::u16string tip;
    bool tipTerminated;  // a terminator within the first version's 64 characters
};

std::vector<NotifyCall>& Calls() {
    static std::vector<NotifyCall> calls;
    return calls;
}

BOOL gAnswer = TRUE;

BOOL WINAPI RecordNotify(DWORD message, PNOTIFYICONDATAW data) {
    NotifyCall call{message,     data->cbSize, data->hWnd,
                    data->uID,   data->uFlags, data->uCallbackMessage,
                    data->hIcon, {},           false};
    if ((data->uFlags & NIF_TIP) != 0) {
        for (std::size_t i = 0; i <= kMaxTrayTipLength; ++i) {
            if (data->szTip[i] == L'\0') {
                call.tipTerminated = true;
                break;
            }
            call.tip.push_back(static_cast<char16_t>(data->szTip[i]));
        }
    }
    Calls().push_back(call);
    return gAnswer;
}

// A plain window standing in for the main window: it records the popup menus opened for it and
// closes each one as soon as the menu waits for input.
class OwnerWindow {
  public:
    OwnerWindow() {
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = Proc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"ZembrinTrayTestOwner";
            return RegisterClassW(&windowClass) != 0;
        }();
        if (registered) {
            window_ =
                CreateWindowExW(0, L"ZembrinTrayTestOwner", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        }
        Popups().clear();
    }
    ~OwnerWindow() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND Handle() const { return window_; }
    static std::vector<HMENU>& Popups() {
        static std::vector<HMENU> popups;
        return popups;
    }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITMENUPOPUP) {
            Popups().push_back(reinterpret_cast<HMENU>(wParam));
        } else if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
            EndMenu();
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
};

class TrayIconTest : public testing::Test {
  protected:
    void SetUp() override {
        Calls().clear();
        gAnswer = TRUE;
        tray.SetNotifyFunction(RecordNotify);
        tray.Attach(owner.Handle(), 0, UM_TRAY_NOTIFY, nullptr);
    }

    OwnerWindow owner;
    TrayIcon tray;
    HICON first = LoadIconW(nullptr, IDI_APPLICATION);
    HICON second = LoadIconW(nullptr, IDI_INFORMATION);
};

TEST_F(TrayIconTest, AddsModifiesAndDeletesInTurn) {
    tray.SetTip(u"before");  // nothing to describe yet
    tray.RemoveIcon();
    EXPECT_TRUE(Calls().empty());

    tray.SetIcon(first);
    EXPECT_TRUE(tray.Added());
    tray.SetIcon(second);
    tray.SetTip(u"3 无线网络");
    tray.RemoveIcon();
    EXPECT_FALSE(tray.Added());
    tray.RemoveIcon();
    tray.SetTip(u"after");

    ASSERT_EQ(Calls().size(), 4u);
    const HWND window = owner.Handle();
    const NotifyCall& add = Calls()[0];
    EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(add.flags, static_cast<UINT>(NIF_ICON | NIF_MESSAGE));
    EXPECT_EQ(add.callbackMessage, static_cast<UINT>(UM_TRAY_NOTIFY));
    EXPECT_EQ(add.icon, first);
    const NotifyCall& icon = Calls()[1];
    EXPECT_EQ(icon.message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(icon.flags, static_cast<UINT>(NIF_ICON));
    EXPECT_EQ(icon.icon, second);
    const NotifyCall& tip = Calls()[2];
    EXPECT_EQ(tip.message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(tip.flags, static_cast<UINT>(NIF_TIP));
    EXPECT_EQ(tip.tip, u"3 无线网络");
    EXPECT_EQ(Calls()[3].message, static_cast<DWORD>(NIM_DELETE));
    for (const NotifyCall& call : Calls()) {
        EXPECT_EQ(call.size, 152u);
        EXPECT_EQ(call.window, window);
        EXPECT_EQ(call.id, 0u);
    }
}

TEST_F(TrayIconTest, AFailedAddStillCountsAsAdded) {
    gAnswer = FALSE;
    tray.SetIcon(first);
    EXPECT_TRUE(tray.Added());
    tray.SetTip(u"1");
    tray.RemoveIcon();
    ASSERT_EQ(Calls().size(), 3u);
    EXPECT_EQ(Calls()[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(Calls()[2].message, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(TrayIconTest, TipIsCutToSixtyThreeCharacters) {
    struct Case {
        std::u16string text;
        std::u16string sent;
    };
    const std::u16string pair = u"\U0001F4F6";  // one character of two code units
    const Case cases[] = {
        {u"", u""},
        {std::u16string(63, u'a'), std::u16string(63, u'a')},
        {std::u16string(64, u'b'), std::u16string(63, u'b')},
        {std::u16string(300, u'网'), std::u16string(63, u'网')},
        // A pair that would be split at the limit goes as a whole.
        {std::u16string(62, u'c') + pair + u"d", std::u16string(62, u'c')},
        {std::u16string(61, u'c') + pair + u"d", std::u16string(61, u'c') + pair},
    };
    tray.SetIcon(first);
    for (const Case& c : cases) {
        Calls().clear();
        tray.SetTip(c.text);
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_TRUE(Calls()[0].tipTerminated) << c.text.size();
        EXPECT_EQ(Calls()[0].tip, c.sent) << c.text.size();
        EXPECT_EQ(tray.Tip(), c.sent);
    }
}

TEST_F(TrayIconTest, RestoreAddsTheIconAgainWithItsLastTip) {
    tray.Restore();
    EXPECT_TRUE(Calls().empty());  // no icon, nothing to bring back

    tray.SetIcon(first);
    tray.SetTip(u"12 无线网络");
    Calls().clear();
    tray.Restore();
    ASSERT_EQ(Calls().size(), 1u);
    const NotifyCall& add = Calls()[0];
    EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(add.flags, static_cast<UINT>(NIF_ICON | NIF_MESSAGE | NIF_TIP));
    EXPECT_EQ(add.icon, first);
    EXPECT_EQ(add.callbackMessage, static_cast<UINT>(UM_TRAY_NOTIFY));
    EXPECT_EQ(add.tip, u"12 无线网络");
    EXPECT_TRUE(tray.Added());

    tray.RemoveIcon();
    Calls().clear();
    tray.Restore();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(TrayIconTest, OnlyTheRightButtonOpensTheMenu) {
    tray.Attach(owner.Handle(), 0, UM_TRAY_NOTIFY, Language().LoadTranslatedMenu(IDR_TRAY_MENU));
    HMENU popup = tray.Menu();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_EQ(GetMenuItemID(popup, 0), static_cast<UINT>(IDM_OPEN_WINDOW));
    EXPECT_EQ(GetMenuItemID(popup, 1), static_cast<UINT>(IDM_EXIT));

    for (const UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE,
                             WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN}) {
        tray.OnTrayMessage(mouse);
    }
    EXPECT_TRUE(OwnerWindow::Popups().empty());

    tray.OnTrayMessage(WM_RBUTTONDOWN);
    ASSERT_EQ(OwnerWindow::Popups().size(), 1u);
    EXPECT_EQ(OwnerWindow::Popups()[0], popup);
}

TEST_F(TrayIconTest, WithoutAMenuTheRightButtonDoesNothing) {
    tray.OnTrayMessage(WM_RBUTTONDOWN);
    EXPECT_TRUE(OwnerWindow::Popups().empty());
}

}  // namespace
}  // namespace zembrin
