#include "app/about_win.h"

#include <windowsx.h>

#include "app/scrambled_text.h"
#include "resources/resource_ids.h"
#include "support/language_win.h"
#include "support/text_win.h"
#include "support/window_util_win.h"

namespace zembrin {
namespace {

// The colour of link texts.
constexpr COLORREF kLinkColor = RGB(0, 0, 192);

}  // namespace

AboutDialog::AboutDialog() : AboutDialog(Language()) {}

AboutDialog::AboutDialog(const LanguageFile& language)
    : DialogBase(kTemplateId),
      language_(&language),
      productLine_(Unscramble(ScrambledProductLine())),
      linkText_(Unscramble(ScrambledLinkText())),
      opener_(OpenWithShell) {}

bool AboutDialog::IsLink(HWND control) const {
    if (control == nullptr) {
        return false;
    }
    const int id = GetDlgCtrlID(control);
    return id == IDC_ABOUT_LINK ||
           (id == IDC_ABOUT_TRANSLATOR && !language_->TranslatorUrl().empty());
}

HWND AboutDialog::LinkAt(LPARAM point) const {
    const POINT where{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    HWND child = ChildWindowFromPointEx(Dialog(), where, CWP_SKIPINVISIBLE);
    if (child == Dialog() || !IsLink(child)) {
        return nullptr;
    }
    return child;
}

void AboutDialog::OnInit() {
    HWND dialog = Dialog();
    const std::u16string& translator = language_->TranslatorName();
    if (translator.empty()) {
        ShowWindow(GetDlgItem(dialog, IDC_ABOUT_TRANSLATION_LABEL), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_ABOUT_TRANSLATOR), SW_HIDE);
    } else {
        SetDlgItemTextW(dialog, IDC_ABOUT_TRANSLATOR, WidePtr(translator));
    }
    SetWindowTextW(dialog, L"Zembrin");
    SetDlgItemTextW(dialog, IDC_ABOUT_PRODUCT, WidePtr(productLine_));
    SetDlgItemTextW(dialog, IDC_ABOUT_LINK, WidePtr(linkText_));
    const LOGFONTW description = MakeBoldFont(u"MS Sans Serif", 10, true);
    linkFont_.reset(CreateFontIndirectW(&description));
    if (linkFont_) {
        const auto font = reinterpret_cast<WPARAM>(linkFont_.get());
        SendDlgItemMessageW(dialog, IDC_ABOUT_LINK, WM_SETFONT, font, FALSE);
        if (!language_->TranslatorUrl().empty()) {
            SendDlgItemMessageW(dialog, IDC_ABOUT_TRANSLATOR, WM_SETFONT, font, FALSE);
        }
    }
    CenterWindow(dialog);
}

INT_PTR AboutDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInit();
            return FALSE;
        case WM_COMMAND:
            // Only the OK button closes the box; Esc and the close box (IDCANCEL) do not.
            if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) {
                EndDialog(Dialog(), IDOK);
                return TRUE;
            }
            return FALSE;
        case WM_CTLCOLORSTATIC: {
            if (!IsLink(reinterpret_cast<HWND>(lParam))) {
                return FALSE;
            }
            HDC context = reinterpret_cast<HDC>(wParam);
            SetBkMode(context, TRANSPARENT);
            SetTextColor(context, kLinkColor);
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_MOUSEMOVE:
            if (LinkAt(lParam) == nullptr) {
                return FALSE;
            }
            SetCursor(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDCUR_LINK)));
            return TRUE;
        case WM_LBUTTONUP: {
            HWND link = LinkAt(lParam);
            if (link == nullptr) {
                return FALSE;
            }
            if (GetDlgCtrlID(link) == IDC_ABOUT_LINK) {
                opener_(Dialog(), linkText_);
            } else {
                opener_(Dialog(), language_->TranslatorUrl());
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void ShowAboutBox(HWND owner) {
    AboutDialog about;
    RunModal(AboutDialog::kTemplateId, &about, owner);
}

}  // namespace zembrin
