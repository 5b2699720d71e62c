#include <gtest/gtest.h>

#include <windows.h>

#include "support/exception_guard_win.h"
#include "tests/win/crash_child_test.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// A function that loads known values into the general registers, pushes a known word and then
// writes to address 0x10 (the instruction A3 10 00 00 00), so a report of it can be checked
// register by register.
extern "C" void zembrin_test_fault_with_registers(void*);
extern "C" char zembrin_test_fault_instruction[];
// clang-format off
__asm__(
    ".text\n"
    ".globl _zembrin_test_fault_with_registers\n"
    "_zembrin_test_fault_with_registers:\n"
    "    pushl %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    pushl $0x44332211\n"
    "    movl $0x0A0A0A01, %eax\n"
    "    movl $0x0B0B0B02, %ebx\n"
    "    movl $0x0C0C0C03, %ecx\n"
    "    movl $0x0D0D0D04, %edx\n"
    "    movl $0x05050505, %esi\n"
    "    movl $0x06060606, %edi\n"
    "    movl $0x07070707, %ebp\n"
    ".globl _zembrin_test_fault_instruction\n"
    "_zembrin_test_fault_instruction:\n"
    "    movl %eax, 0x10\n"
    "    addl $4, %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n");
// clang-format on

namespace zembrin {
namespace {

int* volatile gNowhere = nullptr;
volatile int gZero = 0;
volatile int gHundred = 100;

void WriteNull() {
    *gNowhere = 1;
}
void DivideByZero() {
    volatile int result = gHundred / gZero;
    (void)result;
}
void RaiseOwnCode() {
    RaiseException(0xE0001234, 0, 0, nullptr);
}
void ThrowStandard() {
    throw std::runtime_error("handler failed");
}
void ThrowInteger() {
    throw 7;
}
void CallNowhere() {
    auto target = reinterpret_cast<void (*)()>(reinterpret_cast<std::uintptr_t>(gNowhere) + 16);
    target();
}

struct FaultCase {
    const char* name;
    void (*body)();
    DWORD code;
};

const FaultCase kFaultCases[] = {
    {"write through a null pointer", WriteNull, EXCEPTION_ACCESS_VIOLATION},
    {"integer division by zero", DivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO},
    {"raised exception", RaiseOwnCode, 0xE0001234},
    {"std exception", ThrowStandard, kCppExceptionCode},
    {"exception of another type", ThrowInteger, kCppExceptionCode},
    {"call to an address in no module", CallNowhere, EXCEPTION_ACCESS_VIOLATION},
};

TEST(CrashGuard, CallThatReturnsRunsOnceAndLeavesTheChain) {
    const void* head = CurrentExceptionFrame();
    int runs = 0;
    auto call = [&] {
        ++runs;
        EXPECT_NE(CurrentExceptionFrame(), head);  // our record is linked while it runs
    };
    FaultSnapshot snapshot;
    snapshot.record.ExceptionCode = 0x1234;
    EXPECT_TRUE(RunGuardedCall(call, snapshot));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(snapshot.record.ExceptionCode, 0x1234u);
    EXPECT_EQ(CurrentExceptionFrame(), head);
}

TEST(CrashGuard, EveryKindOfFaultIsTakenOverAndTheProgramGoesOn) {
    const void* head = CurrentExceptionFrame();
    for (const FaultCase& fault : kFaultCases) {
        SCOPED_TRACE(fault.name);
        // Twice: a guard that took a fault must leave the chain fit for the next one.
        for (int round = 0; round < 2; ++round) {
            bool passedTheFault = false;
            auto call = [&] {
                fault.body();
                passedTheFault = true;
            };
            FaultSnapshot snapshot;
            EXPECT_FALSE(RunGuardedCall(call, snapshot));
            EXPECT_FALSE(passedTheFault);
            EXPECT_EQ(snapshot.record.ExceptionCode, fault.code);
            EXPECT_EQ(snapshot.record.ExceptionAddress,
                      reinterpret_cast<void*>(snapshot.context.Eip));
            EXPECT_TRUE(snapshot.stackRead);
            EXPECT_EQ(CurrentExceptionFrame(), head);
        }
    }
    // The C++ run-time is still sound after exceptions were caught at the guard.
    int caught = 0;
    try {
        throw 3;
    } catch (int value) {
        caught = value;
    }
    EXPECT_EQ(caught, 3);
    EXPECT_EQ(std::uncaught_exceptions(), 0);
}

TEST(CrashGuard, SnapshotHoldsTheRegistersAndMemoryOfTheFault) {
    FaultSnapshot snapshot;
    ASSERT_FALSE(RunGuarded(zembrin_test_fault_with_registers, nullptr, snapshot));
    const CONTEXT& context = snapshot.context;
    EXPECT_EQ(snapshot.record.ExceptionCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(snapshot.record.ExceptionAddress, zembrin_test_fault_instruction);
    ASSERT_EQ(snapshot.record.NumberParameters, 2u);
    EXPECT_EQ(snapshot.record.ExceptionInformation[0], 1u);  // a write
    EXPECT_EQ(snapshot.record.ExceptionInformation[1], 0x10u);
    EXPECT_EQ(context.Eip, reinterpret_cast<DWORD>(zembrin_test_fault_instruction));
    EXPECT_EQ(context.Eax, 0x0A0A0A01u);
    EXPECT_EQ(context.Ebx, 0x0B0B0B02u);
    EXPECT_EQ(context.Ecx, 0x0C0C0C03u);
    EXPECT_EQ(context.Edx, 0x0D0D0D04u);
    EXPECT_EQ(context.Esi, 0x05050505u);
    EXPECT_EQ(context.Edi, 0x06060606u);
    EXPECT_EQ(context.Ebp, 0x07070707u);
    ASSERT_TRUE(snapshot.stackRead);
    EXPECT_EQ(snapshot.stack[0], 0x11);
    EXPECT_EQ(snapshot.stack[3], 0x44);
    ASSERT_TRUE(snapshot.codeRead);
    const std::uint8_t instruction[] = {0xA3, 0x10, 0x00, 0x00, 0x00};
    for (std::size_t i = 0; i < sizeof(instruction); ++i) {
        EXPECT_EQ(snapshot.code[i], instruction[i]) << "code byte " << i;
    }
}

TEST(CrashGuard, CodeAtAnAddressInNoModuleIsNotRead) {
    auto call = [] { CallNowhere(); };
    FaultSnapshot snapshot;
    snapshot.code.fill(0xCC);
    ASSERT_FALSE(RunGuardedCall(call, snapshot));
    EXPECT_EQ(snapshot.context.Eip, 0x10u);
    EXPECT_FALSE(snapshot.codeRead);
    EXPECT_EQ(snapshot.code[0], 0);
    EXPECT_TRUE(snapshot.stackRead);
}

TEST(CrashGuard, InnerGuardTakesTheFaultAndTheOuterCallGoesOn) {
    bool innerReturned = true;
    bool outerFinished = false;
    FaultSnapshot inner;
    auto outerCall = [&] {
        auto innerCall = [] { WriteNull(); };
        innerReturned = RunGuardedCall(innerCall, inner);
        outerFinished = true;
    };
    FaultSnapshot outer;
    EXPECT_TRUE(RunGuardedCall(outerCall, outer));
    EXPECT_FALSE(innerReturned);
    EXPECT_TRUE(outerFinished);
    EXPECT_EQ(inner.record.ExceptionCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(outer.record.ExceptionCode, 0u);
}

TEST(CrashGuard, FaultInsideTheSystemCalledFromAHandlerIsTaken) {
    // A system routine that faults on our behalf (no handler of its own in between).
    using Copy = void*(__cdecl*)(void*, const void*, std::size_t);
    auto copy = reinterpret_cast<Copy>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "memcpy")));
    ASSERT_NE(copy, nullptr);
    auto call = [&] {
        char target[8];
        copy(target, gNowhere, sizeof(target));
    };
    FaultSnapshot snapshot;
    ASSERT_FALSE(RunGuardedCall(call, snapshot));
    EXPECT_EQ(snapshot.record.ExceptionCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    HMODULE module = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        static_cast<LPCWSTR>(snapshot.record.ExceptionAddress), &module));
    EXPECT_EQ(module, GetModuleHandleW(L"msvcrt.dll"));
}

// --- cases that end their process, run in a child ---

volatile int gNoDepth = -1;

__attribute__((noinline)) int Recurse(int depth) {
    if (depth == gNoDepth) {
        return 0;
    }
    volatile char pad[256];
    pad[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + pad[0];
}

DWORD StackOverflowIsTakenTwice() {
    for (int round = 0; round < 2; ++round) {
        auto call = [] { Recurse(0); };
        FaultSnapshot snapshot;
        test::ChildCheck(!RunGuardedCall(call, snapshot), "overflow taken");
        test::ChildCheck(snapshot.record.ExceptionCode == EXCEPTION_STACK_OVERFLOW,
                         "reported as a stack overflow");
    }
    return test::ChildResult();
}
ZEMBRIN_CHILD_CASE(StackOverflowIsTakenTwice, StackOverflowIsTakenTwice);

DWORD FaultOutsideAnyGuard() {
    test::QuietUnhandledFaults();
    auto returns = [] {};
    auto faults = [] { WriteNull(); };
    FaultSnapshot snapshot;
    RunGuardedCall(returns, snapshot);
    RunGuardedCall(faults, snapshot);
    WriteNull();
    return test::kChildSurvived;
}
ZEMBRIN_CHILD_CASE(FaultOutsideAnyGuard, FaultOutsideAnyGuard);

DWORD WINAPI FaultingThread(void*) {
    WriteNull();
    return 0;
}

DWORD FaultOnAnotherThread() {
    test::QuietUnhandledFaults();
    auto call = [] {
        HANDLE thread = CreateThread(nullptr, 0, FaultingThread, nullptr, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    };
    FaultSnapshot snapshot;
    RunGuardedCall(call, snapshot);
    return test::kChildSurvived;
}
ZEMBRIN_CHILD_CASE(FaultOnAnotherThread, FaultOnAnotherThread);

TEST(CrashGuard, StackOverflowIsTakenButOtherFaultsEndTheProcess) {
    struct ChildCase {
        const wchar_t* name;
        DWORD exitCode;
    };
    const ChildCase cases[] = {
        {L"StackOverflowIsTakenTwice", test::kChildSurvived},
        {L"FaultOutsideAnyGuard", EXCEPTION_ACCESS_VIOLATION},
        {L"FaultOnAnotherThread", EXCEPTION_ACCESS_VIOLATION},
    };
    for (const ChildCase& child : cases) {
        const std::optional<DWORD> code = test::RunChildCase(child.name);
        ASSERT_TRUE(code.has_value()) << "child did not end";
        EXPECT_EQ(*code, child.exitCode)
            << std::string(child.name, child.name + wcslen(child.name));
    }
}

}  // namespace
}  // namespace zembrin
