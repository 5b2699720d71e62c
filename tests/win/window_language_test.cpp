#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/about_win.h"
#include "app/window_base_win.h"
#include "resources/resource_ids.h"
#include "support/language_win.h"
#include "support/text_win.h"
#include "tests/win/crash_child_test.h"
#include "tests/win/window_test_support.h"

// The thunks reach the program's own language layer, whose file is named after the running
// executable. So the cases run in a copy of this test program with a name of its own, beside
// its own language file, and no other test sees that file.

namespace zembrin {
namespace {

std::wstring TextOf(HWND window) {
    wchar_t text[256]{};
    GetWindowTextW(window, text, 256);
    return text;
}

bool MirroredStyle(HWND window) {
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

DWORD DialogsOpenTranslatedAndRightToLeft() {
    using test::ChildCheck;
    if (!ChildCheck(Language().Load(), "language file loaded") ||
        !ChildCheck(Language().IsRtl(), "right to left")) {
        return test::ChildResult();
    }

    // A dialog of the base classes: translated from its own section, then laid out right to left.
    FormDialog form(IDD_PROPERTIES);
    test::DialogDriver formDriver({[](HWND dialog) {
        ChildCheck(TextOf(dialog) == L"Translated properties", "properties caption");
        ChildCheck(TextOf(GetDlgItem(dialog, IDOK)) == L"Fine", "OK button text");
        ChildCheck(MirroredStyle(dialog), "dialog right to left");
        ChildCheck(MirroredStyle(GetDlgItem(dialog, IDOK)), "control right to left");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    }});
    ChildCheck(form.DoModal(nullptr), "properties ended with OK");
    ChildCheck(formDriver.Done(), "properties driven");

    // The About command: the About section and the program's translator.
    test::DialogDriver aboutDriver({[](HWND dialog) {
        ChildCheck(TextOf(dialog) == L"Zembrin", "About title");
        ChildCheck(TextOf(GetDlgItem(dialog, IDC_ABOUT_TRANSLATION_LABEL)) == L"Translation",
                   "translation label");
        ChildCheck(TextOf(GetDlgItem(dialog, IDC_ABOUT_TRANSLATOR)) == L"Li Translator",
                   "translator");
        ChildCheck(MirroredStyle(dialog), "About right to left");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    }});
    ShowAboutBox(nullptr);
    ChildCheck(aboutDriver.Done(), "About driven");
    return test::ChildResult();
}
ZEMBRIN_CHILD_CASE(DialogsOpenTranslatedAndRightToLeft, DialogsOpenTranslatedAndRightToLeft);

TEST(DialogLanguage, ThunkTranslatesEachDialogFromItsOwnSection) {
    const std::wstring folder = L"" ZEMBRIN_TEST_OUT;
    const std::wstring exe = folder + L"/window_language_child.exe";
    const std::wstring language = folder + L"/window_language_child_lng.ini";
    // A second name for this program's file is quicker than a copy of a large test program. The
    // system keeps a name of a running program's file, so one left by an earlier run that
    // cannot be removed is a name of this very program, and serves as it is.
    DeleteFileW(exe.c_str());
    if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !CreateHardLinkW(exe.c_str(), test::OwnPath().c_str(), nullptr)) {
        ASSERT_TRUE(CopyFileW(test::OwnPath().c_str(), exe.c_str(), FALSE));
    }
    DeleteFileW(language.c_str());
    const wchar_t* file = language.c_str();
    WritePrivateProfileStringW(L"general", L"rtl", L"1", file);
    WritePrivateProfileStringW(L"general", L"TranslatorName", L"Li Translator", file);
    WritePrivateProfileStringW(L"dialog_105", L"caption", L"Translated properties", file);
    WritePrivateProfileStringW(L"dialog_105", L"1", L"Fine", file);
    WritePrivateProfileStringW(L"dialog_112", L"1005", L"Translation", file);

    const std::optional<DWORD> code =
        test::RunChildCase(L"DialogsOpenTranslatedAndRightToLeft", exe);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, test::kChildSurvived);
    DeleteFileW(language.c_str());
    DeleteFileW(exe.c_str());
}

}  // namespace
}  // namespace zembrin
