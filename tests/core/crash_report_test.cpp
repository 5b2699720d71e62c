#include "support/crash_report.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrin {
namespace {

CrashFacts SampleFacts() {
    CrashFacts facts;
    facts.exceptionCode = 0xC0000005;
    facts.exceptionAddress = 0x0040123A;
    facts.moduleName = u"Zembrin.exe";
    facts.eax = 0;
    facts.ebx = 0x1;
    facts.ecx = 0xABCDEF;
    facts.edx = 0xFFFFFFFF;
    facts.esi = 0x7FFE0000;
    facts.edi = 0x10;
    facts.ebp = 0x0012FF80;
    facts.esp = 0x0012FF40;
    facts.eip = 0x0040123A;
    return facts;
}

TEST(CrashReportTest, WithoutDumpsEveryLineIsExact) {
    EXPECT_EQ(FormatCrashReport(SampleFacts()),
              u"Exception C0000005 at address 0040123A in module Zembrin.exe\r\n"
              u"Registers: \r\n"
              u"EAX=00000000 EBX=00000001 ECX=00ABCDEF EDX=FFFFFFFF\r\n"
              u"ESI=7FFE0000 EDI=00000010 EBP=0012FF80 ESP=0012FF40\r\n"
              u"EIP=0040123A\r\n"
              u"Stack Data: \r\n"
              u"Code Data: \r\n");
}

TEST(CrashReportTest, StackIsDumpedInGroupsOfFourAndCodeByteByByte) {
    CrashFacts facts = SampleFacts();
    facts.moduleName = std::u16string(kUnknownModuleName);
    DumpBytes stack{};
    DumpBytes code{};
    for (std::size_t i = 0; i < stack.size(); ++i) {
        stack[i] = static_cast<std::uint8_t>(i);
        code[i] = static_cast<std::uint8_t>(0xFF - i);
    }
    facts.stackBytes = stack;
    facts.codeBytes = code;
    const std::u16string report = FormatCrashReport(facts);
    EXPECT_NE(report.find(u"in module {Unknown}\r\n"), std::u16string::npos);
    const std::size_t stackAt = report.find(u"\r\nStack Data: ");
    const std::size_t codeAt = report.find(u"\r\nCode Data: ");
    ASSERT_NE(stackAt, std::u16string::npos);
    ASSERT_NE(codeAt, std::u16string::npos);
    const std::u16string stackText = report.substr(stackAt + 14, codeAt - stackAt - 14);
    EXPECT_EQ(stackText.substr(0, 25), u"  00 01 02 03   04 05 06 ");
    EXPECT_EQ(stackText.size(), 128u * 2 + 127 + 32 * 2);
    const std::u16string codeText = report.substr(codeAt + 13);
    EXPECT_EQ(codeText.substr(0, 12), u"FF FE FD FC ");
    EXPECT_EQ(codeText.size(), 128u * 2 + 127 + 2);  // and the closing line break
    EXPECT_EQ(codeText.substr(codeText.size() - 5), u" 80\r\n");
}

TEST(CrashReportTest, LongReportIsCutAt2047Characters) {
    CrashFacts facts = SampleFacts();
    facts.moduleName = std::u16string(3000, u'm');
    const std::u16string report = FormatCrashReport(facts);
    EXPECT_EQ(report.size(), kMaxCrashReportLength);
    EXPECT_EQ(report.substr(0, 20), u"Exception C0000005 a");
    EXPECT_EQ(report.back(), u'm');
}

TEST(CrashReportTest, ModuleHoldsAddressesFromItsBaseUpToItsEnd) {
    struct Case {
        std::uint32_t base;
        std::uint32_t size;
        std::uint32_t address;
        bool contains;
    };
    const Case cases[] = {
        {0x00400000, 0x1000, 0x003FFFFF, false},
        {0x00400000, 0x1000, 0x00400000, true},
        {0x00400000, 0x1000, 0x00400FFF, true},
        {0x00400000, 0x1000, 0x00401000, false},
        {0x00400000, 0, 0x00400000, false},
        // An image at the top of the address space: its end does not wrap around to 0.
        {0xFFFF0000, 0x10000, 0xFFFFFFFF, true},
        {0xFFFF0000, 0x10000, 0x00000010, false},
    };
    for (const Case& c : cases) {
        ModuleInfo module;
        module.base = c.base;
        module.imageSize = c.size;
        EXPECT_EQ(ModuleContains(module, c.address), c.contains)
            << std::hex << c.base << "+" << c.size << " @" << c.address;
    }
}

}  // namespace
}  // namespace zembrin
