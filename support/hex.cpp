#include "support/hex.h"

#include <algorithm>

namespace zembrin {

namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";

void AppendByte(std::u16string& text, std::uint8_t byte) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
}

}  // namespace

void AppendHex(std::u16string& text, std::uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        text += kDigits[(value >> shift) & 0x0F];
    }
}

std::u16string HexDump(std::span<const std::uint8_t, kDumpByteCount> bytes, int group) {
    std::u16string text;
    text.reserve(kDumpByteCount * 5);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += u' ';
        }
        if (group > 0 && i % static_cast<std::size_t>(group) == 0) {
            text += u"  ";
        }
        AppendByte(text, bytes[i]);
    }
    return text;
}

std::u16string EncodeHexBytes(std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> kept =
        bytes.first(std::min(bytes.size(), kMaxEncodedBytes));
    std::u16string text;
    text.reserve(kept.size() * 3);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            text += u' ';
        }
        AppendByte(text, kept[i]);
    }
    return text;
}

int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

std::size_t DecodeHexBytes(std::u16string_view text, std::span<std::uint8_t> bytes) {
    std::size_t stored = 0;
    std::size_t i = 0;
    while (i < text.size() && stored < bytes.size()) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        // At most two characters, as far as they are hexadecimal digits.
        unsigned value = 0;
        for (std::size_t j = i; j < std::min(i + 2, text.size()); ++j) {
            const int digit = HexDigitValue(text[j]);
            if (digit < 0) {
                break;
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        bytes[stored++] = static_cast<std::uint8_t>(value);
        i += 2;
    }
    return stored;
}

std::u16string FormatGuidText(const Guid& guid) {
    std::u16string text;
    text.reserve(38);
    text += u'{';
    AppendHex(text, guid.data1, 8);
    text += u'-';
    AppendHex(text, guid.data2, 4);
    text += u'-';
    AppendHex(text, guid.data3, 4);
    text += u'-';
    for (std::size_t i = 0; i < guid.data4.size(); ++i) {
        if (i == 2) {
            text += u'-';
        }
        AppendByte(text, guid.data4[i]);
    }
    text += u'}';
    return text;
}

}  // namespace zembrin
