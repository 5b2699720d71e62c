// Hexadecimal texts: the memory dump of the crash report, the byte encoding of byte-array
// settings, and GUID texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zembrin {

// A dump always shows this many bytes.
inline constexpr std::size_t kDumpByteCount = 128;

// The bytes as two upper-case hexadecimal digits each. Byte i > 0 is preceded by one space;
// when group > 0 and i is a multiple of group, by two more. So a grouped dump begins with two
// spaces and separates groups by three; with group 0 bytes are separated by single spaces.
std::u16string HexDump(std::span<const std::uint8_t, kDumpByteCount> bytes, int group);

// Appends the low digits * 4 bits of value as that many upper-case hexadecimal digits, leading
// zeros included (digits 1-8).
void AppendHex(std::u16string& text, std::uint32_t value, int digits);

// The value of a hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char16_t c);

// At most this many bytes are encoded (8192 characters).
inline constexpr std::size_t kMaxEncodedBytes = 2731;

// Each byte as two upper-case hexadecimal digits, separated by one space, no trailing space.
// Bytes beyond kMaxEncodedBytes are dropped. The empty text (nothing to store) for no bytes.
std::u16string EncodeHexBytes(std::span<const std::uint8_t> bytes);

// Reads bytes back: spaces are skipped; at every other position that character and the next
// are read as a base-16 number (as far as they are hexadecimal digits; none gives 0) and
// stored as the next byte. Stops at the end of the text or when bytes is full. Returns the
// number of bytes stored; 0 means failure, and then bytes is untouched.
std::size_t DecodeHexBytes(std::u16string_view text, std::span<std::uint8_t> bytes);

// A GUID as the core sees it, laid out like the system's.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
};
static_assert(sizeof(Guid) == 16);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::u16string FormatGuidText(const Guid& guid);

}  // namespace zembrin
