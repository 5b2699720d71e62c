#include "support/utf8.h"

#include <cstdint>

namespace zembrin {

std::optional<std::u16string> DecodeStrictUtf8(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        if (lead < 0x80) {
            text.push_back(static_cast<char16_t>(lead));
            ++at;
            continue;
        }
        std::size_t count = 0;  // continuation bytes
        std::uint32_t code = 0;
        // The smallest second byte allowed and the largest, which rule out overlong forms,
        // surrogates and values above U+10FFFF.
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            count = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            count = 2;
            code = lead & 0x0Fu;
            if (lead == 0xE0) {
                low = 0xA0;
            } else if (lead == 0xED) {
                high = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            count = 3;
            code = lead & 0x07u;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F;
            }
        } else {
            return std::nullopt;  // a continuation byte, C0, C1 or F5-FF
        }
        if (bytes.size() - at <= count) {
            return std::nullopt;  // cut short
        }
        for (std::size_t i = 1; i <= count; ++i) {
            const auto next = static_cast<std::uint8_t>(bytes[at + i]);
            const std::uint8_t min = i == 1 ? low : 0x80;
            const std::uint8_t max = i == 1 ? high : 0xBF;
            if (next < min || next > max) {
                return std::nullopt;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code));
        }
        at += count + 1;
    }
    return text;
}

}  // namespace zembrin
