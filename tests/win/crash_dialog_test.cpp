#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/crash_dialog_win.h"
#include "resources/resource_ids.h"
#include "support/crash_report_win.h"
#include "support/text_util.h"
#include "support/text_win.h"
#include "tests/win/clipboard_lock.h"
#include "tests/win/crash_child_test.h"
#include "tests/win/window_test_support.h"

// In crash_guard_test.cpp: loads known register values and writes to address 0x10.
extern "C" char zembrin_test_fault_instruction[];
extern "C" void zembrin_test_fault_with_registers(void*);

namespace zembrin {
namespace {

using test::CreateTestWindow;
using test::RecordingWindow;
using test::ScopedCrashRunner;
using test::WindowLog;

std::uint32_t AddressOf(const void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

std::u16string Hex8(std::uint32_t value) {
    const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += digits[(value >> shift) & 0xF];
    }
    return text;
}

std::u16string ExeName() {
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::u16string(GetFileNamePart(ToText(path)));
}

std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return text;
}

TEST(CrashModules, BothRoutesFindTheModuleHoldingAnAddress) {
    const HMODULE msvcrt = GetModuleHandleW(L"msvcrt.dll");
    ASSERT_NE(msvcrt, nullptr);
    const void* inMsvcrt = reinterpret_cast<const void*>(GetProcAddress(msvcrt, "memcpy"));
    struct Case {
        const char* name;
        std::uint32_t address;
        std::optional<std::u16string> module;  // lower case
        HMODULE base;
    };
    const Case cases[] = {
        {"in the executable", AddressOf(zembrin_test_fault_instruction), Lower(ExeName()),
         GetModuleHandleW(nullptr)},
        {"in a system library", AddressOf(inMsvcrt), u"msvcrt.dll", msvcrt},
        {"in no module", 0x10, std::nullopt, nullptr},
    };
    for (ModuleRoute route : {ModuleRoute::kProcessStatus, ModuleRoute::kToolHelp}) {
        SCOPED_TRACE(route == ModuleRoute::kProcessStatus ? "process status" : "tool help");
        ASSERT_TRUE(MakeRouteAvailable(route));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::optional<ModuleInfo> module = FindModuleVia(route, c.address);
            ASSERT_EQ(module.has_value(), c.module.has_value());
            if (module) {
                EXPECT_EQ(Lower(std::u16string(GetFileNamePart(module->path))), *c.module);
                EXPECT_EQ(module->base, AddressOf(c.base));
                EXPECT_EQ(module->processId, GetCurrentProcessId());
                EXPECT_TRUE(ModuleContains(*module, c.address));
            }
        }
    }
    EXPECT_EQ(FindModuleName(0x10), u"{Unknown}");
    EXPECT_EQ(Lower(FindModuleName(AddressOf(inMsvcrt))), u"msvcrt.dll");
}

TEST(CrashReportOfAHandler, FaultShowsCodeAddressModuleRegistersAndMemory) {
    ScopedCrashRunner crash;
    WindowLog log;
    RecordingWindow window(log);
    HWND handle = CreateTestWindow(&window);
    ASSERT_NE(handle, nullptr);
    window.before = [](UINT message) {
        if (message == WM_APP) {
            zembrin_test_fault_with_registers(nullptr);
        }
    };
    EXPECT_EQ(SendMessageW(handle, WM_APP, 0, 0), 0);
    DestroyWindow(handle);
    ASSERT_EQ(crash.reports.size(), 1u);
    const std::u16string& report = crash.reports[0];
    const std::u16string address = Hex8(AddressOf(zembrin_test_fault_instruction));
    const std::u16string head = u"Exception C0000005 at address " + address + u" in module " +
                                ExeName() +
                                u"\r\nRegisters: \r\n"
                                u"EAX=0A0A0A01 EBX=0B0B0B02 ECX=0C0C0C03 EDX=0D0D0D04\r\n"
                                u"ESI=05050505 EDI=06060606 EBP=07070707 ESP=";
    EXPECT_TRUE(test::StartsWith(report, head)) << test::Narrow(report);
    const std::u16string esp = Hex8(SavedCrashSnapshot().context.Esp);
    EXPECT_NE(report.find(u"ESP=" + esp + u"\r\nEIP=" + address + u"\r\n"), std::u16string::npos);
    // The word the faulting code pushed last, then the faulting instruction itself.
    EXPECT_NE(report.find(u"\r\nStack Data:   11 22 33 44   "), std::u16string::npos);
    EXPECT_NE(report.find(u"\r\nCode Data: A3 10 00 00 00 "), std::u16string::npos);
    EXPECT_EQ(report.substr(report.size() - 2), u"\r\n");
    EXPECT_EQ(crash.owners[0], handle);
}

// --- the dialog itself, driven from a timer of its modal loop ---

using test::ClipboardLock;

std::optional<std::u16string> ClipboardText() {
    for (int i = 0; i < 100 && !OpenClipboard(nullptr); ++i) {
        Sleep(20);
    }
    std::optional<std::u16string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
            text = std::u16string(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::u16string EditText(HWND dialog) {
    wchar_t text[4096]{};
    GetDlgItemTextW(dialog, IDC_CRASH_REPORT, text, 4096);
    return ToText(text);
}

void Press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PostKey(HWND dialog, UINT key) {
    PostMessageW(GetDlgItem(dialog, IDC_CRASH_REPORT), WM_KEYDOWN, key, 0);
}

TEST(CrashDialog, ButtonsAndKeysCopyContinueOrTerminate) {
    ClipboardLock lock;
    const std::u16string report = u"Exception C0000005 at address 00401000 in module test\r\n";
    std::u16string shown;
    std::optional<std::u16string> copied;
    bool selectionRemoved = false;
    auto look = [&](HWND dialog) { shown = EditText(dialog); };
    auto readClipboard = [&](HWND dialog) {
        copied = ClipboardText();
        DWORD start = 1;
        DWORD end = 2;
        SendDlgItemMessageW(dialog, IDC_CRASH_REPORT, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                            reinterpret_cast<LPARAM>(&end));
        selectionRemoved = start == end;
    };
    auto clearClipboard = [](HWND) {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    };
    using Step = test::DialogDriver::Step;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        INT_PTR result;
        bool copies;
    };
    const std::vector<Case> cases = {
        {"Copy, then Continue",
         {look, clearClipboard, [](HWND d) { Press(d, IDC_CRASH_COPY); }, readClipboard,
          [](HWND d) { Press(d, IDOK); }},
         kCrashContinue,
         true},
        {"Enter copies, then Terminate",
         // The edit passes Enter on to the default button by a message of its own: one idle
         // step lets it arrive.
         {look, clearClipboard, [](HWND d) { PostKey(d, VK_RETURN); }, [](HWND) {}, readClipboard,
          [](HWND d) { Press(d, IDCANCEL); }},
         kCrashTerminate,
         true},
        {"Esc terminates", {look, [](HWND d) { PostKey(d, VK_ESCAPE); }}, kCrashTerminate, false},
        {"the close box terminates",
         {look, [](HWND d) { SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
         kCrashTerminate,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        copied.reset();
        selectionRemoved = false;
        test::DialogDriver driver(c.steps);
        ASSERT_TRUE(driver.Started());
        EXPECT_EQ(RunCrashDialog(report, nullptr), c.result);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(shown, report);
        if (c.copies) {
            EXPECT_EQ(copied, report);
            EXPECT_TRUE(selectionRemoved);
        }
    }
}

// --- ending the process ---

std::wstring MarkerPath() {
    return std::wstring(L"" ZEMBRIN_TEST_OUT) + L"/crash_terminate_marker.txt";
}

void WriteMarker(void*) {
    HANDLE file = CreateFileW(MarkerPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const char text = TerminationRequested() ? '1' : '0';
        DWORD written = 0;
        WriteFile(file, &text, 1, &written, nullptr);
        CloseHandle(file);
    }
}

// Sends a test window a message whose handler faults; true when the window could be made.
bool FaultInAWindow() {
    WindowLog log;
    RecordingWindow window(log);
    HWND handle = CreateTestWindow(&window);
    if (!test::ChildCheck(handle != nullptr, "window created")) {
        return false;
    }
    window.before = [](UINT message) {
        if (message == WM_APP) {
            zembrin_test_fault_with_registers(nullptr);
        }
    };
    SendMessageW(handle, WM_APP, 0, 0);
    DestroyWindow(handle);
    return true;
}

DWORD TerminateChoice() {
    ScopedCrashRunner crash;
    crash.answer = kCrashTerminate;
    SetTerminationHook(WriteMarker, nullptr);
    FaultInAWindow();
    return test::kChildSurvived;  // not reached when the choice ends the process
}
ZEMBRIN_CHILD_CASE(TerminateChoice, TerminateChoice);

DWORD EscInTheRealDialog() {
    test::DialogDriver driver({[](HWND dialog) { PostKey(dialog, VK_ESCAPE); }});
    test::ChildCheck(driver.Started(), "driver started");
    FaultInAWindow();
    return test::ChildResult();
}
ZEMBRIN_CHILD_CASE(EscInTheRealDialog, EscInTheRealDialog);

DWORD ContinueChoice() {
    ScopedCrashRunner crash;
    crash.answer = kCrashContinue;
    SetTerminationHook(WriteMarker, nullptr);
    FaultInAWindow();
    test::ChildCheck(crash.reports.size() == 1, "one report");
    return test::ChildResult();
}
ZEMBRIN_CHILD_CASE(ContinueChoice, ContinueChoice);

TEST(CrashTerminate, TerminateEndsWithExitCode1AfterTheHookContinueDoesNot) {
    struct Case {
        const wchar_t* name;
        DWORD exitCode;
        bool hookRan;
    };
    const Case cases[] = {
        {L"TerminateChoice", 1, true},
        {L"EscInTheRealDialog", 1, false},
        {L"ContinueChoice", test::kChildSurvived, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(AsText(c.name)));
        DeleteFileW(MarkerPath().c_str());
        const std::optional<DWORD> code = test::RunChildCase(c.name);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, c.exitCode);
        HANDLE file = CreateFileW(MarkerPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.hookRan);
        if (file != INVALID_HANDLE_VALUE) {
            char text = 0;
            DWORD read = 0;
            ReadFile(file, &text, 1, &read, nullptr);
            CloseHandle(file);
            EXPECT_EQ(text, '1');  // the hook saw that the process is ending
        }
    }
    DeleteFileW(MarkerPath().c_str());
}

}  // namespace
}  // namespace zembrin
