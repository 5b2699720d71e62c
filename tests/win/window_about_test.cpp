#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/about_win.h"
#include "resources/resource_ids.h"
#include "support/language_win.h"
#include "support/text_win.h"
#include "tests/win/window_test_support.h"

namespace zembrin {
namespace {

struct Opened {
    HWND owner;
    std::u16string target;
};
std::vector<Opened> gOpened;

bool RecordOpen(HWND owner, const std::u16string& target) {
    gOpened.push_back({owner, target});
    return true;
}

std::u16string TextOf(HWND window) {
    wchar_t text[512]{};
    GetWindowTextW(window, text, 512);
    return ToText(text);
}

bool Visible(HWND dialog, int id) {
    return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// The centre of a control, in the dialog's client coordinates, as a mouse message carries it.
LPARAM CentreOf(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// What the dialog answers to WM_CTLCOLORSTATIC for a control, and the colours it leaves in the
// context.
struct Colouring {
    INT_PTR brush;
    COLORREF text;
    int backgroundMode;
};
Colouring ColouringOf(HWND dialog, int id) {
    HDC context = CreateCompatibleDC(nullptr);
    SetTextColor(context, RGB(1, 2, 3));
    SetBkMode(context, OPAQUE);
    const INT_PTR brush = SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    Colouring result{brush, GetTextColor(context), GetBkMode(context)};
    DeleteDC(context);
    return result;
}

class AboutBoxTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const std::u16string& path : files_) {
            DeleteFileW(WidePtr(path));
        }
    }

    // A language file with the given translator values (none at all when both are null).
    std::u16string LanguagePath(const char* name, const wchar_t* translator, const wchar_t* url) {
        const std::u16string path = std::u16string(AsText(L"" ZEMBRIN_TEST_OUT)) + u"/about_" +
                                    std::u16string(name, name + strlen(name)) + u"_lng.ini";
        DeleteFileW(WidePtr(path));
        if (translator || url) {
            WritePrivateProfileStringW(L"general", L"TranslatorName", translator, WidePtr(path));
            WritePrivateProfileStringW(L"general", L"TranslatorURL", url, WidePtr(path));
            files_.push_back(path);
        }
        return path;
    }

    std::vector<std::u16string> files_;
};

TEST_F(AboutBoxTest, ShowsTheProgramTextsAndTheTranslatorOnlyWhenTheLanguageFileNamesOne) {
    struct Case {
        const char* name;
        const wchar_t* translator;
        const wchar_t* url;
    };
    const Case cases[] = {
        {"no_file", nullptr, nullptr},
        {"name_only", L"Li Translator", nullptr},
        {"name_and_address", L"Li Translator", L"https://translator.example/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageFile language(nullptr, LanguagePath(c.name, c.translator, c.url));
        EXPECT_EQ(language.Load(), c.translator != nullptr);
        const bool named = c.translator != nullptr;
        const bool addressed = c.url != nullptr;
        AboutDialog about(language);
        about.SetLinkOpener(RecordOpen);
        gOpened.clear();
        EXPECT_EQ(about.ProductLine(), u"Zembrin 1.0 - watches the wireless networks around you");
        EXPECT_EQ(about.LinkText(), u"https://zembrin.example/");

        bool closedEarly = true;
        test::DialogDriver driver({
            [&](HWND dialog) {
                EXPECT_EQ(TextOf(dialog), u"Zembrin");
                EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_ABOUT_PRODUCT)), about.ProductLine());
                EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_ABOUT_LINK)), about.LinkText());
                EXPECT_EQ(Visible(dialog, IDC_ABOUT_TRANSLATION_LABEL), named);
                EXPECT_EQ(Visible(dialog, IDC_ABOUT_TRANSLATOR), named);
                if (named) {
                    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_ABOUT_TRANSLATOR)),
                              AsText(c.translator));
                    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_ABOUT_TRANSLATION_LABEL)), u"翻译");
                }
            },
            [&](HWND dialog) {
                // Links are drawn blue on the face colour; other texts keep the normal colours.
                const Colouring link = ColouringOf(dialog, IDC_ABOUT_LINK);
                EXPECT_EQ(link.brush, reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
                EXPECT_EQ(link.text, RGB(0, 0, 192));
                EXPECT_EQ(link.backgroundMode, TRANSPARENT);
                // (Not answering leaves the default colours: the dialog's own text colour, opaque.)
                const Colouring translator = ColouringOf(dialog, IDC_ABOUT_TRANSLATOR);
                EXPECT_EQ(translator.text == RGB(0, 0, 192), addressed);
                EXPECT_EQ(translator.backgroundMode == TRANSPARENT, addressed);
                const Colouring product = ColouringOf(dialog, IDC_ABOUT_PRODUCT);
                EXPECT_NE(product.text, RGB(0, 0, 192));
                EXPECT_EQ(product.backgroundMode, OPAQUE);

                const auto linkFont = reinterpret_cast<HFONT>(
                    SendDlgItemMessageW(dialog, IDC_ABOUT_LINK, WM_GETFONT, 0, 0));
                LOGFONTW description{};
                ASSERT_EQ(GetObjectW(linkFont, sizeof(description), &description),
                          static_cast<int>(sizeof(description)));
                EXPECT_TRUE(description.lfUnderline);
                EXPECT_EQ(description.lfWeight, 700);
                EXPECT_EQ(std::wstring(description.lfFaceName), L"MS Sans Serif");
                const auto translatorFont = reinterpret_cast<HFONT>(
                    SendDlgItemMessageW(dialog, IDC_ABOUT_TRANSLATOR, WM_GETFONT, 0, 0));
                EXPECT_EQ(translatorFont == linkFont, addressed);
            },
            [&](HWND dialog) {
                SetCursor(nullptr);
                SendMessageW(dialog, WM_MOUSEMOVE, 0, CentreOf(dialog, IDC_ABOUT_LINK));
                EXPECT_EQ(GetCursor(),
                          LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDCUR_LINK)));
                SendMessageW(dialog, WM_LBUTTONUP, 0, CentreOf(dialog, IDC_ABOUT_LINK));
                SendMessageW(dialog, WM_LBUTTONUP, 0, CentreOf(dialog, IDC_ABOUT_TRANSLATOR));
                SendMessageW(dialog, WM_LBUTTONUP, 0, CentreOf(dialog, IDC_ABOUT_PRODUCT));
            },
            [&](HWND dialog) {
                // Neither Esc (IDCANCEL) nor the close box closes the box.
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
                SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            },
            [&](HWND dialog) {
                closedEarly = false;
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            },
        });
        ASSERT_TRUE(driver.Started());
        EXPECT_EQ(RunModal(AboutDialog::kTemplateId, &about, nullptr), IDOK);
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(closedEarly);

        std::vector<std::u16string> opened;
        for (const Opened& open : gOpened) {
            opened.push_back(open.target);
        }
        std::vector<std::u16string> expected{u"https://zembrin.example/"};
        if (addressed) {
            expected.push_back(std::u16string(AsText(c.url)));
        }
        EXPECT_EQ(opened, expected);
    }
}

}  // namespace
}  // namespace zembrin
