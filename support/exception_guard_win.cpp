// The structured exception frame behind RunGuarded, for 32-bit x86.
//
// A guarded call links a record of its own onto the thread's frame chain (the list that
// starts at FS:[0] and that the system walks when a fault is dispatched), saves the registers
// it must come back with, and calls the function. A fault that nobody above us handles reaches
// our handler during the system's first (search) pass. The handler copies what the report needs
// while the faulting frames still exist, lets the system unwind every frame above ours
// (RtlUnwind runs their unwind handlers and leaves our record at the head of the chain), then
// puts back the saved registers and jumps to the resume point inside the guarded call, which
// unlinks the record and returns "faulted". This is what a compiler's __except does; the
// compiler we build with has none, so the frame is written by hand.
//
// A stack overflow leaves too little stack for the snapshot and the unwinding: they run on a
// spare stack, and afterwards the stack gets a guard page again so that the next overflow is
// reported too.
//
// Not taken here: faults on other threads (each thread has its own chain), faults that a frame
// nearer the fault handles itself, faults while no guarded call runs (in callbacks the message
// loop calls directly, such as timer procedures and hooks), and faults of the handler itself.
// The frames that are abandoned run no C++ destructors: what they held stays held.
#include "support/exception_guard_win.h"

#include <cstddef>
#include <cstring>

#if !defined(__i386__)
#error "the exception guard is written for 32-bit x86"
#endif

namespace zembrin {
namespace {

// Our record on the frame chain. The first two fields are the system's registration record;
// the rest is ours and is read by the assembly below at fixed offsets.
struct GuardRecord {
    GuardRecord* next;  // the previous head of the chain
    void* handler;      // zembrin_guard_handler
    std::uint32_t ebx;  // registers of the guarded call's frame, restored on resume
    std::uint32_t esi;
    std::uint32_t edi;
    std::uint32_t ebp;
    std::uint32_t esp;
    std::uint32_t resume;  // where the guarded call goes on after a fault
    FaultSnapshot* snapshot;
    const EXCEPTION_RECORD* faultRecord;  // valid while the handler runs
    const CONTEXT* faultContext;
    bool stackOverflow;
    bool onSpareStack;
};
static_assert(offsetof(GuardRecord, next) == 0);
static_assert(offsetof(GuardRecord, handler) == 4);
static_assert(offsetof(GuardRecord, ebx) == 8);
static_assert(offsetof(GuardRecord, esp) == 24);
static_assert(offsetof(GuardRecord, resume) == 28);

// After a stack overflow the faulting thread has only a few hundred bytes of stack left,
// less than taking the snapshot and unwinding need; that work then runs on this spare stack.
// One thread at a time: a second overflow meanwhile makes do with what its stack has left.
alignas(16) std::uint8_t gSpareStack[64 * 1024];
LONG gSpareStackBusy = 0;

void* TakeSpareStack(GuardRecord* guard) {
    if (InterlockedExchange(&gSpareStackBusy, 1) != 0) {
        return nullptr;
    }
    guard->onSpareStack = true;
    return gSpareStack + sizeof(gSpareStack);
}

void ReleaseSpareStack() {
    InterlockedExchange(&gSpareStackBusy, 0);
}

}  // namespace
}  // namespace zembrin

extern "C" {
// Links record, calls call(argument), unlinks. 0 when call returned, 1 after a fault.
int zembrin_guard_call(zembrin::GuardRecord* record, zembrin::GuardedFunction call, void* argument);
// Takes the snapshot, unwinds the frames above record and resumes its guarded call; does not
// return. With a stack top given, all that runs on that stack.
[[noreturn]] void zembrin_guard_resume(zembrin::GuardRecord* record, void* stackTop);
// Fills the record's snapshot from its fault record and context.
void zembrin_guard_snapshot(zembrin::GuardRecord* record);
// The frame's handler, called by the system's dispatcher (cdecl, as every frame handler).
EXCEPTION_DISPOSITION zembrin_guard_handler(EXCEPTION_RECORD* record,
                                            void* establisherFrame,
                                            CONTEXT* context,
                                            void* dispatcherContext);
}

// clang-format off
__asm__(
    ".text\n"
    ".p2align 4\n"
    ".globl _zembrin_guard_call\n"
    ".def _zembrin_guard_call; .scl 2; .type 32; .endef\n"
    "_zembrin_guard_call:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl 8(%ebp), %eax\n"            // the record
    "    movl %ebx, 8(%eax)\n"
    "    movl %esi, 12(%eax)\n"
    "    movl %edi, 16(%eax)\n"
    "    movl %ebp, 20(%eax)\n"
    "    movl %esp, 24(%eax)\n"
    "    movl $Lzembrin_guard_resumed, 28(%eax)\n"
    "    movl $_zembrin_guard_handler, 4(%eax)\n"
    "    movl %fs:0, %ecx\n"
    "    movl %ecx, 0(%eax)\n"
    "    movl %eax, %fs:0\n"              // linked: from here on faults come to us
    "    pushl 16(%ebp)\n"
    "    call *12(%ebp)\n"
    "    addl $4, %esp\n"
    "    movl 8(%ebp), %eax\n"
    "    movl 0(%eax), %ecx\n"
    "    movl %ecx, %fs:0\n"              // unlinked
    "    xorl %eax, %eax\n"
    "    jmp Lzembrin_guard_done\n"
    "Lzembrin_guard_resumed:\n"           // ebx, esi, edi, ebp, esp are the saved ones again
    "    movl 8(%ebp), %eax\n"
    "    movl 0(%eax), %ecx\n"
    "    movl %ecx, %fs:0\n"              // RtlUnwind left our record at the head
    "    movl $1, %eax\n"
    "Lzembrin_guard_done:\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n"
    "\n"
    ".p2align 4\n"
    ".globl _zembrin_guard_resume\n"
    ".def _zembrin_guard_resume; .scl 2; .type 32; .endef\n"
    "_zembrin_guard_resume:\n"
    "    movl 4(%esp), %eax\n"
    "    movl 8(%esp), %ecx\n"
    "    testl %ecx, %ecx\n"
    "    jz 1f\n"
    "    movl %ecx, %esp\n"               // the spare stack
    "1:\n"
    "    pushl %eax\n"                     // kept across the calls: RtlUnwind may change any register
    "    pushl %eax\n"
    "    call _zembrin_guard_snapshot\n"
    "    addl $4, %esp\n"
    "    movl (%esp), %eax\n"
    "    pushl $0\n"                       // return value
    "    pushl $0\n"                       // no record: the system makes an unwind record
    "    pushl $Lzembrin_guard_unwound\n"  // target address (where RtlUnwind comes back)
    "    pushl %eax\n"                     // target frame: our record
    "    call *__imp__RtlUnwind@16\n"
    "Lzembrin_guard_unwound:\n"
    "    popl %eax\n"
    "    movl 8(%eax), %ebx\n"
    "    movl 12(%eax), %esi\n"
    "    movl 16(%eax), %edi\n"
    "    movl 20(%eax), %ebp\n"
    "    movl 24(%eax), %esp\n"
    "    jmp *28(%eax)\n");
// clang-format on

extern "C" EXCEPTION_DISPOSITION zembrin_guard_handler(EXCEPTION_RECORD* record,
                                                       void* establisherFrame,
                                                       CONTEXT* context,
                                                       void* /*dispatcherContext*/) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
        return ExceptionContinueSearch;  // being unwound by an outer frame: nothing to undo
    }
    auto* guard = static_cast<zembrin::GuardRecord*>(establisherFrame);
    guard->faultRecord = record;
    guard->faultContext = context;
    guard->stackOverflow = record->ExceptionCode == EXCEPTION_STACK_OVERFLOW;
    zembrin_guard_resume(guard, guard->stackOverflow ? zembrin::TakeSpareStack(guard) : nullptr);
}

extern "C" void zembrin_guard_snapshot(zembrin::GuardRecord* guard) {
    zembrin::TakeFaultSnapshot(*guard->faultRecord, *guard->faultContext, *guard->snapshot);
}

namespace zembrin {
namespace {

// Reads length bytes of the process's own memory; false (and nothing written) when any part of
// the range cannot be read.
bool ReadOwnMemory(std::uint32_t address, std::uint8_t* out, std::size_t length) {
    SIZE_T read = 0;
    std::array<std::uint8_t, kFaultDumpLength> buffer;
    if (length > buffer.size()) {
        return false;
    }
    if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(address),
                           buffer.data(), length, &read) ||
        read != length) {
        return false;
    }
    std::memcpy(out, buffer.data(), length);
    return true;
}

// After a stack overflow the page that stopped it is an ordinary page; without a new guard page
// the next overflow would find no room to report itself. The lowest committed page of the
// stack becomes the guard page again (the run-time library's stack reset does the same).
void RearmStackGuard() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::uintptr_t pageSize = system.dwPageSize;
    MEMORY_BASIC_INFORMATION here{};
    const int local = 0;
    if (!VirtualQuery(&local, &here, sizeof(here))) {
        return;
    }
    const auto reservationBase = reinterpret_cast<std::uintptr_t>(here.AllocationBase);
    const auto currentPage = reinterpret_cast<std::uintptr_t>(&local) & ~(pageSize - 1);
    // Walk up from the bottom of the reservation to the first usable committed page.
    std::uintptr_t address = reservationBase;
    while (address < currentPage) {
        MEMORY_BASIC_INFORMATION region{};
        if (!VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof(region)) ||
            region.AllocationBase != here.AllocationBase || region.RegionSize == 0) {
            return;
        }
        // Committed pages without access are the system's hard guard at the very bottom.
        if (region.State == MEM_COMMIT && !(region.Protect & PAGE_NOACCESS)) {
            if (region.Protect & PAGE_GUARD) {
                return;  // already armed
            }
            // Never the page we are standing on, nor the one just below it.
            if (address + 2 * pageSize <= currentPage) {
                DWORD old = 0;
                VirtualProtect(reinterpret_cast<void*>(address), pageSize,
                               PAGE_READWRITE | PAGE_GUARD, &old);
            }
            return;
        }
        address += region.RegionSize;
    }
}

}  // namespace

void TakeFaultSnapshot(const EXCEPTION_RECORD& record,
                       const CONTEXT& context,
                       FaultSnapshot& snapshot) {
    snapshot.record = record;
    snapshot.record.ExceptionRecord = nullptr;
    snapshot.context = context;
    snapshot.stackRead = ReadOwnMemory(context.Esp, snapshot.stack.data(), snapshot.stack.size());
    if (!snapshot.stackRead) {
        snapshot.stack.fill(0);
    }
    snapshot.codeRead = ReadOwnMemory(context.Eip, snapshot.code.data(), snapshot.code.size());
    if (!snapshot.codeRead) {
        snapshot.code.fill(0);
    }
}

bool RunGuarded(GuardedFunction call, void* argument, FaultSnapshot& snapshot) {
    GuardRecord record{};
    record.snapshot = &snapshot;
    if (zembrin_guard_call(&record, call, argument) == 0) {
        return true;
    }
    if (record.onSpareStack) {
        ReleaseSpareStack();
    }
    if (record.stackOverflow) {
        RearmStackGuard();
    }
    return false;
}

void RaiseCppExceptionFault() {
    RaiseException(kCppExceptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // A debugger could continue a non-continuable exception; never come back into the caller.
    for (;;) {
        RaiseException(kCppExceptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
}

const void* CurrentExceptionFrame() {
    const void* head = nullptr;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

}  // namespace zembrin
