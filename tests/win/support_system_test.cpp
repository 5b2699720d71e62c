/*
 * Tests the program path helpers, OS version classification, and loading of libraries and
 * functions only from the system folder. A load is checked by asking the loaded module for its own
 * file path and matching the system folder at its start. PlantedLibraryTest copies a real system
 * library into the program's folder under a new name to show that every system loader refuses it
 * while plain LoadLibraryW takes it. Names with any folder part are refused with
 * ERROR_INVALID_PARAMETER.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "support/system_win.h"
#include "support/text_util.h"
#include "support/text_win.h"

#include <cwchar>
#include <string>

namespace zembrin {
namespace {

// Case-insensitive prefix test; the size check makes a shorter text fail before any comparison.
bool StartsWithNoCase(const std::u16string& text, const std::u16string& start) {
    return text.size() >= start.size() &&
           _wcsnicmp(WidePtr(text), WidePtr(start), start.size()) == 0;
}

// Uses the count GetModuleFileNameW returns as the text's length.
std::u16string ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    const DWORD count = GetModuleFileNameW(module, path, MAX_PATH);
    return ToText(path, count);
}

// The exe path is the folder, a backslash and win_tests.exe; the folder has no trailing backslash,
// and the report path appends \report.html to it.
TEST(ProgramPaths, ExeFolderAndReportPath) {
    const std::u16string path = GetExePath();
    const std::u16string folder = GetExeFolder();
    ASSERT_GT(path.size(), folder.size());
    EXPECT_EQ(path.substr(0, folder.size() + 1), folder + u"\\");
    EXPECT_EQ(_wcsicmp(WidePtr(path.substr(folder.size() + 1)), L"win_tests.exe"), 0);
    EXPECT_NE(folder.back(), u'\\');
    const DWORD attributes = GetFileAttributesW(WidePtr(folder));
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(MakeReportPath(folder), folder + u"\\report.html");
}

TEST(ProgramPaths, WindowsAndSystemFolders) {
    const std::u16string& windows = GetWindowsFolder();
    EXPECT_EQ(_wcsicmp(WidePtr(windows), L"C:\\windows"), 0);
    // Each call returns a reference to the same object, so the folder is worked out once.
    EXPECT_EQ(&GetWindowsFolder(), &windows);
    EXPECT_EQ(_wcsicmp(WidePtr(GetSystemFolder()), L"C:\\windows\\system32"), 0);
    // SystemLibraryPath joins the system folder and the bare name with a backslash.
    EXPECT_EQ(SystemLibraryPath(L"wlanapi.dll"), GetSystemFolder() + u"\\wlanapi.dll");
}

TEST(OsVersion, FamilyAndVistaTests) {
    struct Case {
        OsVersion version;
        bool nt;
        bool vista;
    };
    // A first field of 1 marks the older family; in the NT family only major version 6 or more
    // counts as Vista or later.
    const Case cases[] = {
        {{1, 4, 90, 3000}, false, false},  // the older family
        {{2, 5, 1, 2600}, true, false},   {{2, 5, 2, 3790}, true, false},
        {{2, 6, 0, 6000}, true, true},    {{2, 10, 0, 19045}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.major);
        EXPECT_EQ(IsWindowsNT(c.version), c.nt);
        EXPECT_EQ(IsVistaOrLater(c.version), c.vista);
    }
    // This system is of the NT family, version 6 or later.
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_TRUE(IsVistaOrLater());
    // The cached version agrees with a fresh query.
    EXPECT_EQ(CachedOsVersion().major, QueryOsVersion().major);
}

TEST(LoadSystemLibrary, LoadsFromTheSystemFolder) {
    // Both settings of the flag must load the library from the system folder.
    for (bool searchFlag : {true, false}) {
        SCOPED_TRACE(searchFlag);
        // ModuleHandle frees the module when it leaves scope at the end of each round.
        ModuleHandle module(LoadSystemLibraryVia(L"psapi.dll", searchFlag));
        ASSERT_TRUE(module);
        EXPECT_TRUE(StartsWithNoCase(ModulePath(module.get()), GetSystemFolder() + u"\\"));
        EXPECT_NE(GetProcAddress(module.get(), "GetModuleFileNameExW"), nullptr);
    }
    ModuleHandle chosen(LoadSystemLibrary(L"advapi32.dll"));
    EXPECT_TRUE(chosen);
    ModuleHandle data(LoadSystemDataFile(L"kernel32.dll"));
    EXPECT_TRUE(data);
}

// A library planted in the program's folder under a name the system folder lacks.
class PlantedLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id makes the name unique to this run; the library must have a system-folder
        // path but no file there, and version.dll gives a real library to copy.
        const std::string number = std::to_string(GetCurrentProcessId());
        name_ = u"zplant" + std::u16string(number.begin(), number.end()) + u".dll";
        path_ = GetExeFolder() + u"\\" + name_;
        ASSERT_FALSE(SystemLibraryPath(WidePtr(name_)).empty());
        ASSERT_EQ(GetFileAttributesW(WidePtr(SystemLibraryPath(WidePtr(name_)))),
                  INVALID_FILE_ATTRIBUTES);
        ASSERT_TRUE(CopyFileW(WidePtr(SystemLibraryPath(L"version.dll")), WidePtr(path_), FALSE));
    }
    void TearDown() override { DeleteFileW(WidePtr(path_)); }

    std::u16string name_;
    std::u16string path_;
};

TEST_F(PlantedLibraryTest, PlantIsNeverLoaded) {
    // Asked first: once a module of that name is loaded, any load by name returns it.
    for (bool searchFlag : {true, false}) {
        SCOPED_TRACE(searchFlag);
        // Cleared so the error checked next comes from this call alone.
        SetLastError(0);
        ModuleHandle module(LoadSystemLibraryVia(WidePtr(name_), searchFlag));
        EXPECT_FALSE(module);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_FALSE(ModuleHandle(LoadSystemLibrary(WidePtr(name_))));
    EXPECT_FALSE(ModuleHandle(LoadSystemDataFile(WidePtr(name_))));
    // LoadSystemFunction finds nothing either, though the plant exports that function.
    EXPECT_EQ(LoadSystemFunction(WidePtr(name_), "GetFileVersionInfoW"), nullptr);
    // The ordinary search order would have taken it from the program's folder.
    ModuleHandle planted(LoadLibraryW(WidePtr(name_)));
    // Done last, because once this module is loaded any load by its name would return it.
    ASSERT_TRUE(planted);
    EXPECT_EQ(_wcsicmp(WidePtr(ModulePath(planted.get())), WidePtr(path_)), 0);
}

TEST(LoadSystemFunction, TakesTheFunctionFromTheSystemLibrary) {
    // A library the program does not link: loaded on the first request, from the system folder.
    using GetImageName = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
    // SystemFunction gives a typed pointer; psapi.dll is loaded by this request.
    const auto imageName = SystemFunction<GetImageName>(L"psapi.dll", "GetModuleFileNameExW");
    ASSERT_NE(imageName, nullptr);
    // psapi.dll is now in the process, loaded from the system folder.
    HMODULE psapi = GetModuleHandleW(L"psapi.dll");
    ASSERT_NE(psapi, nullptr);
    EXPECT_TRUE(StartsWithNoCase(ModulePath(psapi), GetSystemFolder() + u"\\"));
    wchar_t path[MAX_PATH] = {};
    EXPECT_GT(imageName(GetCurrentProcess(), nullptr, path, MAX_PATH), 0u);
    // The same function again, and the library stays loaded for the pointers handed out.
    EXPECT_EQ(SystemFunction<GetImageName>(L"psapi.dll", "GetModuleFileNameExW"), imageName);

    SetLastError(0);
    // An unknown export gives ERROR_PROC_NOT_FOUND; a full path is refused with
    // ERROR_INVALID_PARAMETER even when it names the system folder.
    EXPECT_EQ(LoadSystemFunction(L"psapi.dll", "NoSuchFunctionAnywhere"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    SetLastError(0);
    EXPECT_EQ(LoadSystemFunction(L"C:\\windows\\system32\\psapi.dll", "GetModuleFileNameExW"),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(LoadSystemLibrary, NamesWithAFolderAreRefused) {
    // Empty, null, a parent step, an absolute path, a forward slash and a drive-relative name:
    // each must be refused by every loader and give an empty SystemLibraryPath.
    const wchar_t* names[] = {L"",
                              nullptr,
                              L"..\\psapi.dll",
                              L"C:\\windows\\system32\\psapi.dll",
                              L"system32/psapi.dll",
                              L"C:psapi.dll"};
    for (const wchar_t* name : names) {
        // Traces the name's length, with 0 for null.
        SCOPED_TRACE(name ? std::wstring(name).size() : 0);
        for (bool searchFlag : {true, false}) {
            SetLastError(0);
            EXPECT_EQ(LoadSystemLibraryVia(name, searchFlag), nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
        EXPECT_EQ(LoadSystemDataFile(name), nullptr);
        EXPECT_TRUE(SystemLibraryPath(name).empty());
    }
}

}  // namespace
}  // namespace zembrin
