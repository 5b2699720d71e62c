// The guard around every window and dialog handler: a structured exception frame of our own on
// the thread's frame chain (the compiler has no __try/__except), which takes over any fault that
// escapes from the handler, unwinds the frames above it and resumes right after the guarded call.
// C++ exceptions are caught at the same place and reported like faults, so none crosses a Win32
// callback.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace zembrin {

// The exception code under which a C++ exception that escaped a guarded call is reported (the
// code the system's own C++ runtime raises its exceptions with).
inline constexpr DWORD kCppExceptionCode = 0xE06D7363;

// How many bytes of the stack and of the code around a fault are kept.
inline constexpr std::size_t kFaultDumpLength = 128;

// What a guard saw of a fault, taken while the faulting frames still existed.
struct FaultSnapshot {
    EXCEPTION_RECORD record{};  // its chained-record pointer is cleared
    CONTEXT context{};
    std::array<std::uint8_t, kFaultDumpLength> stack{};  // at context.Esp
    std::array<std::uint8_t, kFaultDumpLength> code{};   // at context.Eip
    bool stackRead = false;                              // false when that memory could not be read
    bool codeRead = false;
};

// Copies the record and the context and reads the two dumps from the process's own memory
// (an unreadable range leaves its flag false).
void TakeFaultSnapshot(const EXCEPTION_RECORD& record,
                       const CONTEXT& context,
                       FaultSnapshot& snapshot);

using GuardedFunction = void (*)(void* argument);

// Runs call(argument) inside a structured exception frame on the calling thread. Returns true
// when call returned. When a fault that call's own code does not handle escapes from it (an
// access violation, a division by zero, a stack overflow, any raised structured exception), the
// fault is recorded in snapshot, the frames of call are unwound (the unwind handlers of the
// exception frames they registered run; C++ destructors do not) and abandoned, and the result
// is false. call must not let a C++ exception escape: use RunGuardedCall.
bool RunGuarded(GuardedFunction call, void* argument, FaultSnapshot& snapshot);

// Raises kCppExceptionCode as a structured exception (non-continuable).
[[noreturn]] void RaiseCppExceptionFault();

// Runs callable() like RunGuarded. A C++ exception escaping from it is caught, finished, and
// then raised as kCppExceptionCode inside the same frame, so it reaches snapshot and the result
// like any fault.
template <typename Callable>
bool RunGuardedCall(Callable& callable, FaultSnapshot& snapshot) {
    GuardedFunction trampoline = [](void* argument) {
        bool thrown = false;
        try {
            (*static_cast<Callable*>(argument))();
        } catch (...) {
            thrown = true;
        }
        if (thrown) {
            RaiseCppExceptionFault();
        }
    };
    return RunGuarded(trampoline, &callable, snapshot);
}

// The head of the calling thread's exception frame chain (for checking that guards leave it as
// they found it).
const void* CurrentExceptionFrame();

}  // namespace zembrin
