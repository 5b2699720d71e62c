// The About box (dialog IDD_ABOUT): the program icon, the product line, a clickable web link, and
// the translator's name (a link too when the language file gives an address). Only its OK button
// closes it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "app/window_base_win.h"

namespace zembrin {

class LanguageFile;

class AboutDialog : public DialogBase {
  public:
    static constexpr WORD kTemplateId = 112;

    // Opens a target with the shell; replaceable so that a click can be observed.
    using LinkOpener = bool (*)(HWND owner, const std::u16string& target);

    // Unscrambles the product line and the link text. The translator's name and address come
    // from language (the program's language file by default).
    AboutDialog();
    explicit AboutDialog(const LanguageFile& language);

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const std::u16string& ProductLine() const { return productLine_; }
    const std::u16string& LinkText() const { return linkText_; }
    void SetLinkOpener(LinkOpener opener) { opener_ = opener; }

  private:
    struct FontDeleter {
        void operator()(HFONT font) const { DeleteObject(font); }
    };
    using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

    void OnInit();
    // True for the controls that act as links: IDC_ABOUT_LINK, and IDC_ABOUT_TRANSLATOR when a
    // translator address is set.
    bool IsLink(HWND control) const;
    // The link control under a point of the dialog's client area, if any.
    HWND LinkAt(LPARAM point) const;

    const LanguageFile* language_;
    std::u16string productLine_;  // at most 255 characters
    std::u16string linkText_;     // at most 255 characters
    // The link font stays alive while the controls that use it exist: it goes with the object
    // (or when the box opens again).
    FontHandle linkFont_;
    LinkOpener opener_;
};

// The About command: runs the About box modally, owned by owner.
void ShowAboutBox(HWND owner);

}  // namespace zembrin
