// Waiting in the tests: this thread's messages are handled meanwhile, so that windows of the
// thread stay responsive and what other threads send to them arrives.
#pragma once

#include <windows.h>

#include <functional>

namespace zembrin::test {

// Handles every message waiting on this thread's queue (a quit message is taken off, too).
inline void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Whether a wait handles this thread's messages, or leaves them queued as a busy thread does.
enum class Messages { kHandle, kLeave };

// Waits until done() holds; false when it still does not after timeoutMs. done() is asked again
// at least every stepMs and, while handling messages, whenever one came.
inline bool WaitUntil(const std::function<bool()>& done,
                      DWORD timeoutMs = 10000,
                      Messages messages = Messages::kHandle,
                      DWORD stepMs = 10) {
    const ULONGLONG start = GetTickCount64();
    while (!done()) {
        const ULONGLONG waited = GetTickCount64() - start;
        if (waited >= timeoutMs) {
            return false;
        }
        const DWORD left = static_cast<DWORD>(timeoutMs - waited);
        const DWORD step = left < stepMs ? left : stepMs;
        if (messages == Messages::kHandle) {
            PumpMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, step, QS_ALLINPUT);
        } else {
            Sleep(step);
        }
    }
    return true;
}

// Handles this thread's messages for a while (timers and posted work of that time included).
inline void PumpFor(DWORD milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
    PumpMessages();
}

}  // namespace zembrin::test
