#include "support/crash_report.h"

namespace zembrin {
namespace {

// Every number of the report is eight upper-case hexadecimal digits (its "%8.8X").
constexpr int kNumberDigits = 8;

void AppendRegister(std::u16string& text, std::u16string_view name, std::uint32_t value) {
    text += name;
    text += u'=';
    AppendHex(text, value, kNumberDigits);
}

}  // namespace

std::u16string FormatCrashReport(const CrashFacts& facts) {
    std::u16string text;
    text.reserve(kMaxCrashReportLength + 1);
    text += u"Exception ";
    AppendHex(text, facts.exceptionCode, kNumberDigits);
    text += u" at address ";
    AppendHex(text, facts.exceptionAddress, kNumberDigits);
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
