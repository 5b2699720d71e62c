// Texts kept scrambled in the program: the About box's product line and link, and the status
// bar's link. One byte per character, ending with a zero byte; character i is
// ((byte XOR 0x42) XOR (242 - i)) taken as 16 bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zembrin {

// An unscrambled text holds at most this many characters.
inline constexpr std::size_t kScrambledTextLimit = 255;

// The text of a scrambled byte sequence up to its zero byte, cut at kScrambledTextLimit
// characters. A null source gives the empty text.
std::u16string Unscramble(const std::uint8_t* source);

// The byte that makes character c at position i; throws (a compile error when evaluated at
// compile time) when no nonzero byte gives c there.
constexpr std::uint8_t ScrambleCharacter(char16_t c, std::size_t i) {
    const auto key = static_cast<std::uint16_t>(242 - static_cast<int>(i));
    const auto value = static_cast<std::uint16_t>(c ^ key ^ 0x42);
    if (value == 0 || value > 0xFF) {
        throw std::invalid_argument("character cannot be scrambled at this position");
    }
    return static_cast<std::uint8_t>(value);
}

// Scrambles a text literal at compile time, so that only the scrambled bytes reach the program.
template <std::size_t N>
consteval std::array<std::uint8_t, N> Scramble(const char16_t (&text)[N]) {
    static_assert(N - 1 <= kScrambledTextLimit, "scrambled texts hold at most 255 characters");
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i + 1 < N; ++i) {
        bytes[i] = ScrambleCharacter(text[i], i);
    }
    return bytes;
}

// The program's scrambled texts, each ending with its zero byte.
const std::uint8_t* ScrambledProductLine();     // About box, IDC_ABOUT_PRODUCT
const std::uint8_t* ScrambledLinkText();        // About box, IDC_ABOUT_LINK: the address it opens
const std::uint8_t* ScrambledStatusLinkText();  // status bar, pane 1
const std::uint8_t* ScrambledLinkAddress();     // what a click on the status bar link opens

}  // namespace zembrin
