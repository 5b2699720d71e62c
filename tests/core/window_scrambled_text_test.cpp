#include "app/scrambled_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zembrin {
namespace {

TEST(ScrambledTextTest, EachByteIsKeyedByItsPosition) {
    const std::uint8_t hi[] = {0xF8, 0xDA, 0x00, 0xF8};
    EXPECT_EQ(Unscramble(hi), u"Hi");
    const std::uint8_t empty[] = {0x00};
    EXPECT_EQ(Unscramble(empty), u"");
    EXPECT_EQ(Unscramble(nullptr), u"");
}

TEST(ScrambledTextTest, PositionsPast242GiveSixteenBitCharacters) {
    std::vector<std::uint8_t> bytes(250, 0x42);  // 0x42 XOR 0x42 leaves the key alone
    bytes.push_back(0);
    const std::u16string text = Unscramble(bytes.data());
    ASSERT_EQ(text.size(), 250u);
    EXPECT_EQ(text[0], u'\x00F2');
    EXPECT_EQ(text[242], u'\x0000');
    EXPECT_EQ(text[243], u'\xFFFF');
    EXPECT_EQ(text[249], u'\xFFF9');
}

TEST(ScrambledTextTest, TextIsCutAt255Characters) {
    std::vector<std::uint8_t> bytes(300, 0x41);
    bytes.push_back(0);
    EXPECT_EQ(Unscramble(bytes.data()).size(), kScrambledTextLimit);
}

TEST(ScrambledTextTest, ScramblingRefusesCharactersNoByteCanHold) {
    EXPECT_EQ(ScrambleCharacter(u'H', 0), 0xF8);
    EXPECT_THROW(ScrambleCharacter(u'\x4E2D', 0), std::invalid_argument);  // not one byte
    EXPECT_THROW(ScrambleCharacter(u'\x00B0', 0), std::invalid_argument);  // would be the zero byte
    EXPECT_EQ(ScrambleCharacter(u'\xFFFE', 243), 0x43);
}

TEST(ScrambledTextTest, ProgramTextsComeBackAsWritten) {
    struct Case {
        const std::uint8_t* scrambled;
        std::u16string text;
    };
    const Case cases[] = {
        {ScrambledProductLine(), u"Zembrin 1.0 - watches the wireless networks around you"},
        {ScrambledLinkText(), u"https://zembrin.example/"},
        {ScrambledStatusLinkText(), u"zembrin.example"},
        {ScrambledLinkAddress(), u"https://zembrin.example/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unscramble(c.scrambled), c.text);
    }
}

}  // namespace
}  // namespace zembrin
