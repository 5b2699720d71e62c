// Start-up's pieces: the switches, the hand-over to a hidden earlier instance, and the report
// path the main window works out.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/main_window_win.h"
#include "app/startup_win.h"
#include "app_test_window.h"
#include "support/command_line.h"
#include "support/language_win.h"
#include "support/text_win.h"
#include "tests/common/test_text.h"

namespace zembrin {
namespace {

struct SwitchCase {
    const char16_t* line;
    bool saveLanguageFile;
    bool deleteRegKey;
    bool noSaveLoad;
};

TEST(StartupSwitches, AreWholeWordsInAnyCase) {
    const SwitchCase cases[] = {
        {u"", false, false, false},
        {u"/savelangfile", true, false, false},
        {u"/SaveLangFile /DELETEREGKEY", true, true, false},
        {u"  /NoSaveLoad  ", false, false, true},
        {u"/nosaveloadx /savelangfile2 x/deleteregkey", false, false, false},
        {u"\"/nosaveload /deleteregkey\"", false, false, false},
        {u"\"/nosaveload\" other", false, false, true},
        {u"/nosaveload\t", false, false, false},
    };
    for (const SwitchCase& c : cases) {
        StringList words;
        SplitCommandLine(words, c.line);
        const Switches switches = ReadSwitches(words);
        EXPECT_EQ(switches.saveLanguageFile, c.saveLanguageFile) << test::Narrow(c.line);
        EXPECT_EQ(switches.deleteRegKey, c.deleteRegKey) << test::Narrow(c.line);
        EXPECT_EQ(switches.noSaveLoad, c.noSaveLoad) << test::Narrow(c.line);
    }
}

// "/savelangfile" ends the run with a code that says whether the file was written: a folder in
// the file's place makes the write fail.
TEST(StartupSaveLanguageFile, ExitCodeSaysWhetherTheFileWasWritten) {
    const std::u16string path = LanguageFilePath();
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(path.c_str());
    DeleteFileW(wide);
    ASSERT_TRUE(CreateDirectoryW(wide, nullptr));
    EXPECT_EQ(RunProgram(GetModuleHandleW(nullptr), L"/savelangfile"), kExitFailure);
    ASSERT_TRUE(RemoveDirectoryW(wide));

    EXPECT_EQ(RunProgram(GetModuleHandleW(nullptr), L"/savelangfile"), kExitSuccess);
    EXPECT_NE(GetFileAttributesW(wide), INVALID_FILE_ATTRIBUTES);
    DeleteFileW(wide);
}

TEST(StartupHandOver, ShowsOnlyAHiddenEarlierInstance) {
    if (!simradio::Control::Available()) {
        GTEST_SKIP() << "the simulated radio is not installed in the system folder";
    }
    test::AppWindow earlier;
    earlier.className = u"ZembrinHandOverTestWindow";
    const wchar_t* className = WidePtr(earlier.className);
    ASSERT_TRUE(earlier.Create(test::kNoAdapter, u"/nosaveload"));
    HWND window = earlier.Handle();

    // Visible: this start goes on, and nothing is sent.
    EXPECT_FALSE(HandOverToHiddenInstance(className));
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, window, UM_SHOW_WINDOW, UM_SHOW_WINDOW, PM_NOREMOVE));

    // Hidden (in the notification area): it is shown at normal size, this start ends.
    ShowWindow(window, SW_MAXIMIZE);
    ShowWindow(window, SW_HIDE);
    EXPECT_TRUE(HandOverToHiddenInstance(className));
    EXPECT_TRUE(test::WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 10000));
    EXPECT_FALSE(IsZoomed(window));

    // No earlier instance of that class at all.
    EXPECT_FALSE(HandOverToHiddenInstance(L"ZembrinNoSuchWindowClass"));
}

std::u16string TempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return ToText(temp);
}

TEST(ReportPath, UsesTheProgramFolderUnlessItIsReadOnly) {
    const std::u16string base = test::TestFolderPath();
    CreateDirectoryW(WidePtr(base), nullptr);
    // Wine keeps no read-only bit on folders; a read-only file has the bit all the same.
    const std::u16string readOnly = base + u"\\read-only.txt";
    SetFileAttributesW(WidePtr(readOnly), FILE_ATTRIBUTE_NORMAL);
    CloseHandle(
        CreateFileW(WidePtr(readOnly), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(SetFileAttributesW(WidePtr(readOnly), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(GetFileAttributesW(WidePtr(readOnly)) & FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(ChooseReportPath(base), base + u"\\report.html");
    EXPECT_EQ(ChooseReportPath(base + u"\\"), base + u"\\report.html");
    EXPECT_EQ(ChooseReportPath(readOnly), TempFolder() + u"report.html");
    EXPECT_EQ(ChooseReportPath(base + u"\\missing"), TempFolder() + u"report.html");
    // A folder of 248 characters with "\report.html" and the terminator needs 261; with one
    // character less it fits.
    for (const std::size_t length : {std::size_t{247}, std::size_t{248}}) {
        const std::u16string deep = base + u"\\" + std::u16string(length - base.size() - 1, u'd');
        ASSERT_TRUE(CreateDirectoryW(WidePtr(deep), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        EXPECT_EQ(ChooseReportPath(deep), length == 247 ? deep + u"\\report.html" : u"") << length;
    }
    SetFileAttributesW(WidePtr(readOnly), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace zembrin
