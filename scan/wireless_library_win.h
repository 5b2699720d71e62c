// What the wireless back ends share: how they load their optional system libraries, and a small
// lock.
#pragma once

#include <windows.h>

namespace zembrin {

// Loads a library by its plain file name; null when it cannot be loaded. The program uses
// LoadSystemLibrary (the system folder only); tests may choose another.
using LibraryLoader = HMODULE (*)(const wchar_t* name);

// A critical section with its lifetime tied to the object.
class CriticalLock {
  public:
    CriticalLock() { InitializeCriticalSection(&section_); }
    ~CriticalLock() { DeleteCriticalSection(&section_); }
    CriticalLock(const CriticalLock&) = delete;
    CriticalLock& operator=(const CriticalLock&) = delete;

    void Lock() { EnterCriticalSection(&section_); }
    void Unlock() { LeaveCriticalSection(&section_); }

  private:
    CRITICAL_SECTION section_;
};

class LockGuard {
  public:
    explicit LockGuard(CriticalLock& lock) : lock_(lock) { lock_.Lock(); }
    ~LockGuard() { lock_.Unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

  private:
    CriticalLock& lock_;
};

}  // namespace zembrin
