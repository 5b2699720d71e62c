#include "support/crash_report.h"

namespace zembrin {
namespace {

// value as eight upper-case hexadecimal digits (the "%8.8X" of the report).
void AppendHex32(std::u16string& text, std::uint32_t value) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += kDigits[(value >> shift) & 0x0F];
    }
}

void AppendRegister(std::u16string& text, std::u16string_view name, std::uint32_t value) {
    text += name;
    text += u'=';
    AppendHex32(text, value);
}

}  // namespace

std::u16string FormatCrashReport(const CrashFacts& facts) {
    std::u16string text;
    text.reserve(kMaxCrashReportLength + 1);
    text += u"Exception ";
    AppendHex32(text, facts.exceptionCode);
    text += u" at address ";
    AppendHex32(text, facts.exceptionAddress);
    text += u" in module ";
    text += facts.moduleName;
    text += u"\r\nRegisters: \r\n";
    AppendRegister(text, u"EAX", facts.eax);
    AppendRegister(text, u" EBX", facts.ebx);
    AppendRegister(text, u" ECX", facts.ecx);
    AppendRegister(text, u" EDX", facts.edx);
    text += u"\r\n";
    AppendRegister(text, u"ESI", facts.esi);
    AppendRegister(text, u" EDI", facts.edi);
    AppendRegister(text, u" EBP", facts.ebp);
    AppendRegister(text, u" ESP", facts.esp);
    text += u"\r\n";
    AppendRegister(text, u"EIP", facts.eip);
    text += u"\r\nStack Data: ";
    if (facts.stackBytes) {
        text += HexDump(*facts.stackBytes, 4);
    }
    text += u"\r\nCode Data: ";
    if (facts.codeBytes) {
        text += HexDump(*facts.codeBytes, 0);
    }
    text += u"\r\n";
    if (text.size() > kMaxCrashReportLength) {
        text.resize(kMaxCrashReportLength);
    }
    return text;
}

bool ModuleContains(const ModuleInfo& module, std::uint32_t address) {
    return address >= module.base && address - module.base < module.imageSize;
}

}  // namespace zembrin
