// Test windows bound through the window thunk, and a stand-in for the crash dialog that records
// what it would have shown.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/window_base_win.h"
#include "app/crash_dialog_win.h"
#include "tests/common/test_text.h"

namespace zembrin::test {

inline constexpr wchar_t kTestWindowClass[] = L"ZembrinTestWindow";

// Registers the test window class (once) with the window thunk.
inline bool RegisterTestWindowClass() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = WindowProcThunk;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kTestWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered;
}

// A hidden top-level test window whose object is object.
inline HWND CreateTestWindow(WindowBase* object) {
    if (!RegisterTestWindowClass()) {
        return nullptr;
    }
    return CreateWindowExW(0, kTestWindowClass, L"title", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150,
                           nullptr, nullptr, GetModuleHandleW(nullptr), object);
}

// What a RecordingWindow saw; it outlives the window object.
struct WindowLog {
    std::vector<UINT> messages;  // every message its WindowProc received
    std::vector<WORD> commands;  // command identifiers given to OnCommand
    int creates = 0;
    int destroys = 0;
    int sizes = 0;
    int notifies = 0;
    bool createdDuringOnCreate = true;
};

// A window that logs everything. before runs at the start of WindowProc (to fault or throw on
// chosen messages), onCommand inside OnCommand.
class RecordingWindow : public WindowBase {
  public:
    explicit RecordingWindow(WindowLog& log) : log_(log) {}

    std::function<void(UINT message)> before;
    std::function<void(RecordingWindow& self, WORD id)> onCommand;
    std::function<void()> onDestroy;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        log_.messages.push_back(message);
        if (before) {
            before(message);
        }
        return Dispatch(message, wParam, lParam);
    }
    void OnCommand(WORD, WPARAM wParam, LPARAM) override {
        log_.commands.push_back(LOWORD(wParam));
        if (onCommand) {
            onCommand(*this, LOWORD(wParam));
        }
    }
    void OnNotify(WPARAM, NMHDR*) override { ++log_.notifies; }
    void OnDestroy() override {
        ++log_.destroys;
        if (onDestroy) {
            onDestroy();
        }
    }
    void OnSize() override { ++log_.sizes; }
    void OnCreate() override {
        ++log_.creates;
        log_.createdDuringOnCreate = Created();
    }

    using WindowBase::CurrentWParam;
    using WindowBase::SetHandled;

  private:
    WindowLog& log_;
};

// Stands in for the crash dialog while it lives: records each report and its owner, runs
// whileOpen as if the dialog's loop ran, and answers answer.
class ScopedCrashRunner {
  public:
    std::vector<std::u16string> reports;
    std::vector<HWND> owners;
    INT_PTR answer = kCrashContinue;
    std::function<void()> whileOpen;

    ScopedCrashRunner() { SetCrashDialogRunner(Run, this); }
    ~ScopedCrashRunner() { SetCrashDialogRunner(nullptr, nullptr); }
    ScopedCrashRunner(const ScopedCrashRunner&) = delete;
    ScopedCrashRunner& operator=(const ScopedCrashRunner&) = delete;

  private:
    static INT_PTR Run(const std::u16string& report, HWND owner, void* context) {
        auto* self = static_cast<ScopedCrashRunner*>(context);
        self->reports.push_back(report);
        self->owners.push_back(owner);
        if (self->whileOpen) {
            self->whileOpen();
        }
        return self->answer;
    }
};

inline BOOL CALLBACK TakeDialog(HWND window, LPARAM context) {
    wchar_t name[16]{};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770") {
        *reinterpret_cast<HWND*>(context) = window;
        return FALSE;
    }
    return TRUE;
}

// A dialog window ("#32770") of the calling thread, if one is open.
inline HWND FindThreadDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), TakeDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Runs steps, one after another, inside the modal loop of the dialog the caller opens next.
// Each step runs from a message posted to a hidden message-only window, and the next message is
// posted right after, so the loop never idles: a modal dialog is shown only when its loop idles,
// and closing a shown window without a window manager makes Wine's X driver wait seconds.
class DialogDriver {
  public:
    using Step = std::function<void(HWND dialog)>;

    explicit DialogDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = Proc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"ZembrinTestDriver";
            return RegisterClassW(&windowClass) != 0;
        }();
        if (registered) {
            window_ = CreateWindowExW(0, L"ZembrinTestDriver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
            SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            PostMessageW(window_, WM_APP, 0, 0);
        }
    }
    ~DialogDriver() {
        if (window_) {
            DestroyWindow(window_);
        }
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    bool Started() const { return window_ != nullptr; }
    // True when every step ran.
    bool Done() const { return next_ == steps_.size(); }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<DialogDriver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message != WM_APP || self == nullptr) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        if (self->Done()) {
            return 0;
        }
        if (HWND dialog = FindThreadDialog()) {
            self->steps_[self->next_++](dialog);
        }
        if (!self->Done()) {
            PostMessageW(window, WM_APP, 0, 0);
        }
        return 0;
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    HWND window_ = nullptr;
};

// Starts with text (the report's first words).
inline bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace zembrin::test
