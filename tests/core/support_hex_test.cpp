#include "support/hex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zembrin {
namespace {

std::array<std::uint8_t, kDumpByteCount> CountingBytes() {
    std::array<std::uint8_t, kDumpByteCount> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

TEST(HexDumpTest, GroupsOfFourBeginWithTwoSpacesAndAreSeparatedByThree) {
    const std::u16string dump = HexDump(CountingBytes(), 4);
    EXPECT_EQ(dump.substr(0, 19), u"  00 01 02 03   04 ");
    EXPECT_EQ(dump.substr(dump.size() - 16), u"7B   7C 7D 7E 7F");
    // 128 byte texts, 127 single spaces, two more before each of 32 groups.
    EXPECT_EQ(dump.size(), 128u * 2 + 127 + 32 * 2);
}

TEST(HexDumpTest, GroupSizes) {
    struct Case {
        int group;
        std::u16string_view start;
        std::size_t length;
    };
    const Case cases[] = {
        {0, u"00 01 02 03 04", 128 * 3 - 1},
        {-4, u"00 01 02 03 04", 128 * 3 - 1},  // no grouping below 1
        {1, u"  00   01   02", 128 * 5 - 1},
        {3, u"  00 01 02   03", 128 * 3 - 1 + 43 * 2},
        {128, u"  00 01 02", 128 * 3 - 1 + 2},
        {1000, u"  00 01 02", 128 * 3 - 1 + 2},
    };
    for (const Case& c : cases) {
        const std::u16string dump = HexDump(CountingBytes(), c.group);
        EXPECT_EQ(dump.substr(0, c.start.size()), c.start) << "group " << c.group;
        EXPECT_EQ(dump.size(), c.length) << "group " << c.group;
        EXPECT_LE(dump.size(), 1023u);
    }
}

TEST(HexDumpTest, UpperCaseDigits) {
    std::array<std::uint8_t, kDumpByteCount> bytes{};
    bytes[0] = 0xAB;
    bytes[1] = 0xF0;
    bytes[127] = 0x0E;
    const std::u16string dump = HexDump(bytes, 0);
    EXPECT_EQ(dump.substr(0, 6), u"AB F0 ");
    EXPECT_EQ(dump.substr(dump.size() - 3), u" 0E");
}

TEST(HexBytesTest, EncodeSeparatesBytesBySingleSpaces) {
    const std::vector<std::pair<std::vector<std::uint8_t>, std::u16string_view>> cases = {
        {{}, u""},
        {{0x00}, u"00"},
        {{0x0A, 0xFF, 0x10}, u"0A FF 10"},
        {{0x2C, 0x00, 0x00, 0x00}, u"2C 00 00 00"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(EncodeHexBytes(bytes), text);
    }
}

TEST(HexBytesTest, EncodingStopsAt2731Bytes) {
    std::vector<std::uint8_t> bytes(3000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::u16string text = EncodeHexBytes(bytes);
    ASSERT_EQ(text.size(), 8192u);
    EXPECT_EQ(EncodeHexBytes(std::span(bytes).first(2731)), text);
    EXPECT_EQ(EncodeHexBytes(std::span(bytes).first(2730)).size(), 8189u);

    std::vector<std::uint8_t> back(3000);
    ASSERT_EQ(DecodeHexBytes(text, back), kMaxEncodedBytes);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 2731, back.begin()));
}

TEST(HexBytesTest, RoundTripOfEveryByteValue) {
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(255 - i);
    }
    std::vector<std::uint8_t> back(256);
    ASSERT_EQ(DecodeHexBytes(EncodeHexBytes(bytes), back), 256u);
    EXPECT_EQ(back, bytes);
}

struct DecodeCase {
    std::u16string_view text;
    std::size_t capacity;
    std::vector<std::uint8_t> expected;  // empty: failure
};

TEST(HexBytesTest, DecodeTable) {
    const DecodeCase cases[] = {
        {u"0A FF 10", 2, {0x0A, 0xFF}},  // stops when the capacity is reached
        {u"0A FF 10", 8, {0x0A, 0xFF, 0x10}},
        {u"0aff10", 8, {0x0A, 0xFF, 0x10}},  // no spaces needed; lower case read
        {u"   7f   ", 8, {0x7F}},
        {u"A", 8, {0x0A}},           // a lone last digit
        {u"A B", 8, {0x0A, 0x0B}},   // a space ends a byte's digits
        {u"G1 2", 8, {0x00, 0x02}},  // no leading digit gives 0
        {u"1G", 8, {0x01}},
        {u"-1 +2 0x", 8, {0x00, 0x00, 0x00}},  // signs and prefixes are no digits
        {u"123", 8, {0x12, 0x03}},
        {u"\t1", 8, {0x00}},  // only the space character is skipped
        {u"", 8, {}},
        {u"     ", 8, {}},
        {u"0A", 0, {}},  // no room
    };
    for (const DecodeCase& c : cases) {
        std::vector<std::uint8_t> bytes(c.capacity, 0xEE);
        const std::size_t count = DecodeHexBytes(c.text, bytes);
        ASSERT_EQ(count, c.expected.size()) << std::string(c.text.begin(), c.text.end());
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), bytes.begin()));
        // Nothing is written past the bytes read; on failure nothing at all.
        for (std::size_t i = count; i < bytes.size(); ++i) {
            EXPECT_EQ(bytes[i], 0xEE) << i;
        }
    }
}

TEST(GuidTextTest, FieldsInOrderUpperCaseWithLeadingZeros) {
    const std::pair<Guid, std::u16string_view> cases[] = {
        {Guid{}, u"{00000000-0000-0000-0000-000000000000}"},
        {Guid{0x0A1B2C3D, 0x04E5, 0xF607, {0x08, 0x19, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
         u"{0A1B2C3D-04E5-F607-0819-AABBCCDDEEFF}"},
        {Guid{0xFFFFFFFF, 0xFFFF, 0x0001, {0, 0, 0, 0, 0, 0, 0, 1}},
         u"{FFFFFFFF-FFFF-0001-0000-000000000001}"},
    };
    for (const auto& [guid, text] : cases) {
        EXPECT_EQ(FormatGuidText(guid), text);
    }
}

}  // namespace
}  // namespace zembrin
