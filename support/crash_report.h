// The text of the crash report: what faulted, where, the registers and the memory around the
// fault, in fixed English. Also the rule that finds the module holding an address.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/hex.h"

namespace zembrin {

// The longest report, in characters.
inline constexpr std::size_t kMaxCrashReportLength = 2047;

// The module name of an address that lies in no module of the process.
inline constexpr std::u16string_view kUnknownModuleName = u"{Unknown}";

using DumpBytes = std::array<std::uint8_t, kDumpByteCount>;

// Everything the report shows. A dump that could not be read is absent and shows as the empty
// text.
struct CrashFacts {
    std::uint32_t exceptionCode = 0;
    std::uint32_t exceptionAddress = 0;
    std::u16string moduleName{kUnknownModuleName};
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
    std::uint32_t esi = 0;
    std::uint32_t edi = 0;
    std::uint32_t ebp = 0;
    std::uint32_t esp = 0;
    std::uint32_t eip = 0;
    std::optional<DumpBytes> stackBytes;  // 128 bytes at esp
    std::optional<DumpBytes> codeBytes;   // 128 bytes at eip
};

// "Exception %8.8X at address %8.8X in module %s\r\nRegisters: \r\n
// EAX=%8.8X EBX=%8.8X ECX=%8.8X EDX=%8.8X\r\nESI=%8.8X EDI=%8.8X EBP=%8.8X ESP=%8.8X\r\n
// EIP=%8.8X\r\nStack Data: %s\r\nCode Data: %s\r\n", the stack dumped in groups of four and the
// code byte by byte; cut at kMaxCrashReportLength characters.
std::u16string FormatCrashReport(const CrashFacts& facts);

// One module of the process, as the system lists it.
struct ModuleInfo {
    std::uint32_t processId = 0;
    std::uint32_t handle = 0;
    std::u16string path;  // full path, at most 260 characters
    std::uint32_t imageSize = 0;
    std::uint32_t base = 0;
};

// base <= address < base + imageSize (a module of size 0 holds nothing; an image that reaches
// the top of the address space does not wrap around).
bool ModuleContains(const ModuleInfo& module, std::uint32_t address);

}  // namespace zembrin
