#include "app/settings.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "support/hex.h"
#include "tests/core/settings_test_store.h"

namespace zembrin {
namespace {

using test::KeyValues;
using test::MemoryStore;

Settings Scrambled() {
    Settings settings;
    for (const SettingKey& key : kSettingKeys) {
        settings.*key.field = 77;
    }
    return settings;
}

TEST(SettingsKeysTest, NothingStoredGivesTheDefaults) {
    MemoryStore store(SettingsDirection::Load);
    Settings settings = Scrambled();
    ExchangeSettings(store, settings);

    EXPECT_EQ(settings.ShowGridLines, 0);
    EXPECT_EQ(settings.ShowInfoTip, 1);
    EXPECT_EQ(settings.AutoRefresh, 1);
    EXPECT_EQ(settings.MarkBestNetwork, 1);
    EXPECT_EQ(settings.AutoRefreshRate, 10);
    EXPECT_EQ(settings.SaveFilterIndex, 0);
    EXPECT_EQ(settings.SortOnEveryUpdate, 1);
    EXPECT_EQ(settings.TrayIcon, 0);
    EXPECT_EQ(settings.UpdateRate, 1);
    EXPECT_EQ(settings.BeepOnNewNetwork, 0);
    EXPECT_EQ(settings, Settings{});
}

TEST(SettingsKeysTest, SaveWritesEveryKeyInFileOrder) {
    Settings settings;
    settings.TrayIcon = 1;
    settings.SaveFilterIndex = 7;
    settings.AutoRefreshRate = 30;
    settings.UpdateRate = 3;
    settings.ShowInfoTip = 0;
    MemoryStore store(SettingsDirection::Save);
    ExchangeSettings(store, settings);

    const KeyValues expected = {
        {u"TrayIcon", u"1"},          {u"ShowGridLines", u"0"},   {u"SaveFilterIndex", u"7"},
        {u"ShowInfoTip", u"0"},       {u"AutoRefresh", u"1"},     {u"AutoRefreshRate", u"30"},
        {u"SortOnEveryUpdate", u"1"}, {u"MarkBestNetwork", u"1"}, {u"UpdateRate", u"3"},
        {u"BeepOnNewNetwork", u"0"},
    };
    EXPECT_EQ(store.Values(), expected);
}

TEST(SettingsKeysTest, SavedValuesLoadBack) {
    Settings saved;
    for (const SettingKey& key : kSettingKeys) {
        saved.*key.field = key.kind == SettingKind::Flag ? 1 - key.defaultValue : -42;
    }
    MemoryStore writer(SettingsDirection::Save);
    ExchangeSettings(writer, saved);

    MemoryStore reader(SettingsDirection::Load, writer.Values());
    Settings loaded;
    ExchangeSettings(reader, loaded);
    EXPECT_EQ(loaded, saved);
}

TEST(SettingsKeysTest, StoredTextsReadAsNumbersAndFlags) {
    struct Case {
        std::u16string_view key;
        std::u16string_view text;
        std::int32_t Settings::*field;
        std::int32_t expected;
    };
    const Case cases[] = {
        // Flags hold 0 or 1 whatever the file says, so flipping them always works.
        {u"ShowGridLines", u"2", &Settings::ShowGridLines, 1},
        {u"ShowInfoTip", u"0", &Settings::ShowInfoTip, 0},
        {u"TrayIcon", u"-1", &Settings::TrayIcon, 1},
        {u"MarkBestNetwork", u"no", &Settings::MarkBestNetwork, 0},
        // Numbers stay as stored, even outside the values the menus offer.
        {u"UpdateRate", u"0", &Settings::UpdateRate, 0},
        {u"UpdateRate", u"7", &Settings::UpdateRate, 7},
        {u"AutoRefreshRate", u"45s", &Settings::AutoRefreshRate, 45},
        {u"AutoRefreshRate", u"-5", &Settings::AutoRefreshRate, -5},
        {u"SaveFilterIndex", u"x3", &Settings::SaveFilterIndex, 0},
    };
    for (const Case& c : cases) {
        MemoryStore store(SettingsDirection::Load,
                          {{std::u16string(c.key), std::u16string(c.text)}});
        Settings settings;
        ExchangeSettings(store, settings);
        EXPECT_EQ(settings.*c.field, c.expected) << std::string(c.key.begin(), c.key.end());
    }
}

TEST(SettingsStoreTest, SixteenBitValuesWidenAndNarrow) {
    MemoryStore writer(SettingsDirection::Save);
    std::uint16_t word = 65535;
    std::int16_t shortValue = -2;
    writer.Word(u"W", word);
    writer.Short(u"S", shortValue);
    EXPECT_EQ(writer.Values(), (KeyValues{{u"W", u"65535"}, {u"S", u"-2"}}));

    MemoryStore reader(SettingsDirection::Load,
                       {{u"W", u"65536"}, {u"S", u"40000"}, {u"S2", u"-2"}, {u"W2", u"65535"}});
    word = 1;
    shortValue = 1;
    std::int16_t shortBack = 0;
    std::uint16_t wordBack = 0;
    reader.Word(u"W", word);
    reader.Short(u"S", shortValue);
    reader.Short(u"S2", shortBack);
    reader.Word(u"W2", wordBack);
    EXPECT_EQ(word, 0);             // 65536 keeps its low 16 bits
    EXPECT_EQ(shortValue, -25536);  // 40000 as a signed 16-bit value
    EXPECT_EQ(shortBack, -2);
    EXPECT_EQ(wordBack, 65535);

    std::uint16_t missing = 9;
    reader.Word(u"none", missing);
    EXPECT_EQ(missing, 9);
}

TEST(SettingsFilePathTest, ExtensionOfTheFileNameBecomesCfg) {
    struct Case {
        std::u16string_view program;
        std::u16string_view settings;
    };
    const Case cases[] = {
        {u"C:\\Tools\\Zembrin.exe", u"C:\\Tools\\Zembrin.cfg"},
        {u"C:\\Tools\\Zembrin.tar.exe", u"C:\\Tools\\Zembrin.tar.cfg"},
        {u"C:\\Tools\\Zembrin", u"C:\\Tools\\Zembrin.cfg"},
        // A dot in a folder name is not the file's extension.
        {u"C:\\My.Tools\\Zembrin", u"C:\\My.Tools\\Zembrin.cfg"},
        {u"\\\\server\\share.x/Zembrin", u"\\\\server\\share.x/Zembrin.cfg"},
        {u"Zembrin.exe", u"Zembrin.cfg"},
        {u"", u".cfg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsFilePath(c.program), c.settings);
    }
}

PlacementRecord SamplePlacement() {
    PlacementRecord p;
    p.Length = 44;
    p.Flags = 0;
    p.ShowState = 1;
    p.MinX = -1;
    p.MinY = -1;
    p.MaxX = -8;
    p.MaxY = -8;
    p.Left = 100;
    p.Top = 50;
    p.Right = 740;
    p.Bottom = 530;
    return p;
}

TEST(PlacementTest, StoredAsLittleEndianFieldsInOrder) {
    const auto bytes = PlacementToBytes(SamplePlacement());
    const std::u16string text = EncodeHexBytes(bytes);
    EXPECT_EQ(text.size(), 131u);
    EXPECT_EQ(text.substr(0, 36), u"2C 00 00 00 00 00 00 00 01 00 00 00 ");
    EXPECT_EQ(text.substr(36, 24), u"FF FF FF FF FF FF FF FF ");
    EXPECT_EQ(text.substr(text.size() - 23), u"E4 02 00 00 12 02 00 00");  // 740, 530
    EXPECT_EQ(PlacementFromBytes(bytes), SamplePlacement());
}

TEST(PlacementTest, UsableOnlyWhenSizedOnScreenAndShown) {
    constexpr int kWidth = 1280;
    constexpr int kHeight = 1024;
    struct Case {
        const char* what;
        std::int32_t left, top, right, bottom, show;
        bool usable;
    };
    const Case cases[] = {
        {"ordinary", 100, 50, 740, 530, 1, true},
        {"maximized", 100, 50, 740, 530, 3, true},
        {"20 wide", 100, 50, 120, 530, 1, false},
        {"21 wide", 100, 50, 121, 530, 1, true},
        {"20 high", 100, 50, 740, 70, 1, false},
        {"right edge at 5", -100, 50, 5, 530, 1, false},
        {"right edge at 6", -100, 50, 6, 530, 1, true},
        {"top at -10", 100, -10, 740, 530, 1, true},
        {"top at -11", 100, -11, 740, 530, 1, false},
        {"left off screen", kWidth - 20, 50, kWidth + 600, 530, 1, false},
        {"left just on screen", kWidth - 21, 50, kWidth + 600, 530, 1, true},
        {"top off screen", 100, kHeight - 20, 740, kHeight + 400, 1, false},
        {"top just on screen", 100, kHeight - 21, 740, kHeight + 400, 1, true},
        {"hidden", 100, 50, 740, 530, 0, false},
        {"all zero", 0, 0, 0, 0, 0, false},
        {"extremes do not overflow", INT_MIN, 0, INT_MAX, 100, 1, true},
        {"inverted extremes", INT_MAX, INT_MIN, INT_MIN, INT_MAX, 1, false},
    };
    for (const Case& c : cases) {
        PlacementRecord p;
        p.Left = c.left;
        p.Top = c.top;
        p.Right = c.right;
        p.Bottom = c.bottom;
        p.ShowState = c.show;
        EXPECT_EQ(IsPlacementUsable(p, kWidth, kHeight), c.usable) << c.what;
    }
}

TEST(PlacementTest, LoadFillsOnlyTheStoredBytes) {
    struct Case {
        std::u16string_view text;
        bool read;
        PlacementRecord expected;
    };
    PlacementRecord shortOne;
    shortOne.Length = 44;
    shortOne.Flags = 2;
    PlacementRecord partialField;
    partialField.ShowState = 0x0201;
    const std::u16string longer = EncodeHexBytes(PlacementToBytes(SamplePlacement())) + u" 11 22";
    const Case cases[] = {
        {u"2C 00 00 00 02", true, shortOne}, {u"00 00 00 00 00 00 00 00 01 02", true, partialField},
        {longer, true, SamplePlacement()},  // longer values are cut at 44 bytes
        {u"", false, PlacementRecord{}},     {u"   ", false, PlacementRecord{}},
    };
    for (const Case& c : cases) {
        MemoryStore store(SettingsDirection::Load, {{u"WinPos", std::u16string(c.text)}});
        PlacementRecord placement = SamplePlacement();  // loading starts from zero
        EXPECT_EQ(ExchangePlacement(store, placement), c.read);
        EXPECT_EQ(placement, c.expected);
    }

    MemoryStore empty(SettingsDirection::Load);
    PlacementRecord placement = SamplePlacement();
    EXPECT_FALSE(ExchangePlacement(empty, placement));
    EXPECT_EQ(placement, PlacementRecord{});
}

}  // namespace
}  // namespace zembrin
