// Splits random command lines and looks their words and the program's switches up in them. The
// split must stop at the first NUL, drop every double quote, keep spaces only inside quotes, and
// every argument must be found again at its own index or at an earlier one equal to it without
// regard to case.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/command_line.h"
#include "support/text_util.h"

namespace {

using namespace zembrin;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::u16string TakeLine(FuzzedDataProvider& input) {
    static constexpr char16_t kCommon[] = u" \"/ab\tSAVELANGFILEdeltrgkynosav\0x";
    std::u16string line;
    while (input.remaining_bytes() > 0) {
        const std::uint8_t pick = input.ConsumeIntegral<std::uint8_t>();
        line.push_back(pick < 0xF0 ? kCommon[pick % (std::size(kCommon) - 1)]
                                   : static_cast<char16_t>(input.ConsumeIntegral<std::uint16_t>()));
    }
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::u16string line = TakeLine(input);
    StringList words;
    words.Add(u"left over");  // the split starts from an empty list
    const int count = SplitCommandLine(words, line);
    Check(count >= 0 && count == words.Count());
    Check(words.SearchCount() == words.Count());

    const std::u16string_view used = std::u16string_view(line).substr(0, line.find(u'\0'));
    std::size_t nonSpace = 0;
    for (const char16_t c : used) {
        nonSpace += (c != u' ' && c != u'"') ? 1 : 0;
    }
    std::size_t kept = 0;
    for (int i = 0; i < words.Count(); ++i) {
        const std::optional<std::u16string_view> got = words.Get(i);
        Check(got.has_value());
        const std::u16string_view word = *got;
        Check(word.find(u'"') == std::u16string_view::npos);
        Check(word.find(u'\0') == std::u16string_view::npos);
        Check(word.empty() || word.front() != u' ');
        for (const char16_t c : word) {
            kept += c != u' ' ? 1 : 0;
        }
        const int found = FindArgument(words, word);
        Check(found >= 0 && found <= i);
        Check(EqualsNoCase(*words.Get(found), word));
    }
    Check(kept == nonSpace);  // nothing but spaces and quotes is dropped

    for (const std::u16string_view name : {u"/savelangfile", u"/deleteregkey", u"/nosaveload"}) {
        const int found = FindArgument(words, name);
        Check(found >= -1 && found < count);
        if (found >= 0) {
            Check(EqualsNoCase(*words.Get(found), name));
        }
    }
    return 0;
}
