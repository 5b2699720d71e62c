// Keeps the clipboard tests of parallel test processes apart: they share one clipboard.
#pragma once

#include <windows.h>

namespace zembrin::test {

class ClipboardLock {
  public:
    ClipboardLock() : mutex_(CreateMutexW(nullptr, FALSE, L"ZembrinClipboardTest")) {
        if (mutex_) {
            WaitForSingleObject(mutex_, 30000);
        }
    }
    ~ClipboardLock() {
        if (mutex_) {
            ReleaseMutex(mutex_);
            CloseHandle(mutex_);
        }
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

  private:
    HANDLE mutex_;
};

}  // namespace zembrin::test
