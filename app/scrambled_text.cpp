#include "app/scrambled_text.h"

namespace zembrin {
namespace {

constexpr auto kProductLine = Scramble(u"Zembrin 1.0 - watches the wireless networks around you");
constexpr auto kLinkText = Scramble(u"https://zembrin.example/");
constexpr auto kStatusLinkText = Scramble(u"zembrin.example");
constexpr auto kLinkAddress = Scramble(u"https://zembrin.example/");

}  // namespace

std::u16string Unscramble(const std::uint8_t* source) {
    std::u16string text;
    if (source == nullptr) {
        return text;
    }
    for (std::size_t i = 0; source[i] != 0 && i < kScrambledTextLimit; ++i) {
        const int key = 242 - static_cast<int>(i);
        text += static_cast<char16_t>(static_cast<std::uint16_t>((source[i] ^ 0x42) ^ key));
    }
    return text;
}

const std::uint8_t* ScrambledProductLine() {
    return kProductLine.data();
}
const std::uint8_t* ScrambledLinkText() {
    return kLinkText.data();
}
const std::uint8_t* ScrambledStatusLinkText() {
    return kStatusLinkText.data();
}
const std::uint8_t* ScrambledLinkAddress() {
    return kLinkAddress.data();
}

}  // namespace zembrin
