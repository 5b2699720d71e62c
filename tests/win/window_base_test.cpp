#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/window_base_win.h"
#include "tests/win/window_test_support.h"

namespace zembrin {
namespace {

using test::CreateTestWindow;
using test::RecordingWindow;
using test::ScopedCrashRunner;
using test::WindowLog;

int* volatile gNowhere = nullptr;

bool Saw(const WindowLog& log, UINT message) {
    for (UINT seen : log.messages) {
        if (seen == message) {
            return true;
        }
    }
    return false;
}

TEST(WindowThunk, EachWindowsMessagesReachItsOwnObjectFromCreateToDestroy) {
    WindowLog firstLog;
    WindowLog secondLog;
    RecordingWindow first(firstLog);
    RecordingWindow second(secondLog);
    HWND firstWindow = CreateTestWindow(&first);
    HWND secondWindow = CreateTestWindow(&second);
    ASSERT_NE(firstWindow, nullptr);
    ASSERT_NE(secondWindow, nullptr);
    EXPECT_EQ(first.Window(), firstWindow);
    EXPECT_EQ(WindowMap().Find(secondWindow), &second);

    // Nothing before WM_CREATE reaches the object; OnCreate runs before the created flag is set.
    ASSERT_FALSE(firstLog.messages.empty());
    EXPECT_EQ(firstLog.messages.front(), static_cast<UINT>(WM_CREATE));
    EXPECT_FALSE(Saw(firstLog, WM_NCCREATE));
    EXPECT_FALSE(Saw(firstLog, WM_GETMINMAXINFO));
    EXPECT_EQ(firstLog.creates, 1);
    EXPECT_FALSE(firstLog.createdDuringOnCreate);
    EXPECT_TRUE(first.Created());

    SendMessageW(firstWindow, WM_COMMAND, MAKEWPARAM(101, 0), 0);
    SendMessageW(secondWindow, WM_COMMAND, MAKEWPARAM(202, 0), 0);
    SendMessageW(secondWindow, WM_SIZE, 0, 0);
    EXPECT_EQ(firstLog.commands, std::vector<WORD>{101});
    EXPECT_EQ(secondLog.commands, std::vector<WORD>{202});
    EXPECT_EQ(secondLog.sizes, 1);

    // A handler's own result, otherwise the default procedure's.
    second.onCommand = [](RecordingWindow& self, WORD id) {
        if (id == 7) {
            self.SetHandled(77);
        }
    };
    EXPECT_EQ(SendMessageW(secondWindow, WM_COMMAND, MAKEWPARAM(7, 0), 0), 77);
    EXPECT_EQ(SendMessageW(secondWindow, WM_GETTEXTLENGTH, 0, 0), 5);  // "title"

    ASSERT_TRUE(DestroyWindow(firstWindow));
    EXPECT_EQ(firstLog.destroys, 1);
    EXPECT_EQ(firstLog.messages.back(), static_cast<UINT>(WM_DESTROY));  // not WM_NCDESTROY
    EXPECT_EQ(WindowMap().Find(firstWindow), nullptr);
    EXPECT_EQ(WindowMap().Find(secondWindow), &second);
    DestroyWindow(secondWindow);
}

TEST(WindowThunk, WindowWhoseObjectEndedGetsOnlyTheDefaultProcedure) {
    WindowLog log;
    auto object = std::make_unique<RecordingWindow>(log);
    HWND window = CreateTestWindow(object.get());
    ASSERT_NE(window, nullptr);
    object.reset();
    const std::size_t seen = log.messages.size();
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(5, 0), 0);
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 5);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(log.messages.size(), seen);
    EXPECT_TRUE(log.commands.empty());
    EXPECT_EQ(log.destroys, 0);
}

TEST(WindowThunk, PairOfADestroyedWindowIsReusedBeforeTheMapGrows) {
    // Other windows may hold pairs already: fill the map exactly, then free one pair.
    std::vector<std::unique_ptr<WindowLog>> logs;
    std::vector<std::unique_ptr<RecordingWindow>> objects;
    std::vector<HWND> windows;
    auto add = [&] {
        logs.push_back(std::make_unique<WindowLog>());
        objects.push_back(std::make_unique<RecordingWindow>(*logs.back()));
        windows.push_back(CreateTestWindow(objects.back().get()));
        return windows.back() != nullptr;
    };
    const std::size_t before = WindowMap().Capacity();
    while (WindowMap().Capacity() == before) {
        ASSERT_TRUE(add());
    }
    // The map just grew by one step and holds one new pair: fill the rest of the step.
    const std::size_t full = WindowMap().Capacity();
    for (std::size_t i = 1; i < WindowMapType::kStep; ++i) {
        ASSERT_TRUE(add());
    }
    ASSERT_EQ(WindowMap().Capacity(), full);

    ASSERT_TRUE(DestroyWindow(windows[0]));
    ASSERT_TRUE(add());
    EXPECT_EQ(WindowMap().Capacity(), full);  // the freed pair was taken
    SendMessageW(windows.back(), WM_COMMAND, MAKEWPARAM(9, 0), 0);
    EXPECT_EQ(logs.back()->commands, std::vector<WORD>{9});

    ASSERT_TRUE(add());
    EXPECT_EQ(WindowMap().Capacity(), full + WindowMapType::kStep);  // now it was full
    for (std::size_t i = 1; i < windows.size(); ++i) {
        DestroyWindow(windows[i]);
    }
}

TEST(WindowThunk, MessageSentDuringADispatchDoesNotChangeItsResult) {
    WindowLog log;
    RecordingWindow window(log);
    HWND handle = CreateTestWindow(&window);
    ASSERT_NE(handle, nullptr);
    WPARAM seenAfterNestedSend = 0;
    window.onCommand = [&](RecordingWindow& self, WORD id) {
        if (id == 1) {
            // The nested command is handled with its own result; this one is not handled.
            EXPECT_EQ(SendMessageW(handle, WM_COMMAND, MAKEWPARAM(2, 0), 0), 55);
            seenAfterNestedSend = self.CurrentWParam();
        } else if (id == 2) {
            self.SetHandled(55);
        }
    };
    EXPECT_EQ(SendMessageW(handle, WM_COMMAND, MAKEWPARAM(1, 0), 0), 0);
    EXPECT_EQ(seenAfterNestedSend, MAKEWPARAM(1, 0));
    DestroyWindow(handle);
}

TEST(WindowThunk, ExceptionInAHandlerIsReportedAndTheWindowGoesOn) {
    ScopedCrashRunner crash;
    WindowLog log;
    RecordingWindow window(log);
    HWND handle = CreateTestWindow(&window);
    ASSERT_NE(handle, nullptr);
    window.before = [](UINT message) {
        if (message == WM_APP) {
            throw std::runtime_error("handler failed");
        }
        if (message == WM_APP + 1) {
            *gNowhere = 1;
        }
    };
    EXPECT_EQ(SendMessageW(handle, WM_APP, 0, 0), 0);
    EXPECT_EQ(SendMessageW(handle, WM_APP + 1, 0, 0), 0);
    ASSERT_EQ(crash.reports.size(), 2u);
    EXPECT_TRUE(test::StartsWith(crash.reports[0], u"Exception E06D7363 at address "))
        << test::Narrow(crash.reports[0]);
    EXPECT_TRUE(test::StartsWith(crash.reports[1], u"Exception C0000005 at address "))
        << test::Narrow(crash.reports[1]);
    EXPECT_EQ(crash.owners, (std::vector<HWND>{handle, handle}));
    EXPECT_EQ(LastCrashResult(), kCrashContinue);

    // Still bound and working.
    SendMessageW(handle, WM_COMMAND, MAKEWPARAM(3, 0), 0);
    EXPECT_EQ(log.commands, std::vector<WORD>{3});

    // A fault while being destroyed still releases the pair.
    window.onDestroy = [] { throw std::runtime_error("destroy failed"); };
    EXPECT_TRUE(DestroyWindow(handle));
    EXPECT_EQ(crash.reports.size(), 3u);
    EXPECT_EQ(WindowMap().Find(handle), nullptr);
}

TEST(WindowThunk, FaultWhileTheCrashDialogIsOpenOpensNoSecondDialog) {
    ScopedCrashRunner crash;
    WindowLog firstLog;
    WindowLog secondLog;
    RecordingWindow first(firstLog);
    RecordingWindow second(secondLog);
    HWND firstWindow = CreateTestWindow(&first);
    HWND secondWindow = CreateTestWindow(&second);
    ASSERT_NE(secondWindow, nullptr);
    auto fault = [](UINT message) {
        if (message == WM_APP) {
            *gNowhere = 1;
        }
    };
    first.before = fault;
    second.before = fault;
    bool showingInside = false;
    LRESULT nestedResult = -1;
    crash.whileOpen = [&] {
        showingInside = IsCrashDialogShowing();
        // The dialog's loop dispatches to another window, which faults too.
        nestedResult = SendMessageW(secondWindow, WM_APP, 0, 0);
        SendMessageW(secondWindow, WM_COMMAND, MAKEWPARAM(4, 0), 0);
    };
    EXPECT_EQ(SendMessageW(firstWindow, WM_APP, 0, 0), 0);
    EXPECT_EQ(crash.reports.size(), 1u);
    EXPECT_TRUE(showingInside);
    EXPECT_EQ(nestedResult, 0);
    EXPECT_EQ(secondLog.commands, std::vector<WORD>{4});
    EXPECT_FALSE(IsCrashDialogShowing());
    DestroyWindow(firstWindow);
    DestroyWindow(secondWindow);
}

TEST(WindowHelpers, CreateChildMakesAnUntitledChildWithoutIdentifier) {
    WindowLog log;
    RecordingWindow parent(log);
    HWND window = CreateTestWindow(&parent);
    ASSERT_NE(window, nullptr);
    HWND child =
        CreateChild(window, WS_EX_CLIENTEDGE, L"STATIC", WS_CHILD | WS_VISIBLE, 3, 4, 50, 20);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), window);
    EXPECT_EQ(GetDlgCtrlID(child), 0);
    EXPECT_EQ(GetWindowTextLengthW(child), 0);
    EXPECT_TRUE(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    RECT rect{};
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.right - rect.left, 50);
    DestroyWindow(window);
}

}  // namespace
}  // namespace zembrin
