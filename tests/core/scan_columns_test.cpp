// The 17 columns of a network row: titles, texts and orderings.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <functional>
#include <string>

#include "scan/network_table.h"
#include "tests/core/fake_platform.h"

namespace zembrin {
namespace {

using test::FakePlatform;
using test::MakeFileTime;

using Setup = std::function<void(NetworkEntry&)>;

struct TextCase {
    const char* name;
    int column;
    Setup setup;
    std::u16string text;
};

TEST(ColumnTextTest, EveryColumnAsTheListShowsIt) {
    const TextCase cases[] = {
        {"ssid", kColumnSsid, [](NetworkEntry& e) { e.Ssid.Assign(u"Home Net"); }, u"Home Net"},
        {"last signal", kColumnLastSignal, [](NetworkEntry& e) { e.LastSignal = 80; }, u"80%"},
        {"last signal 0", kColumnLastSignal, [](NetworkEntry&) {}, u"0%"},
        {"average", kColumnAverageSignal, [](NetworkEntry& e) { e.AverageSignal = 72; }, u"72%"},
        {"count", kColumnDetectionCount, [](NetworkEntry& e) { e.DetectionCount = 4294967295u; },
         u"4294967295"},
        {"security on", kColumnSecurityEnabled, [](NetworkEntry& e) { e.SecurityEnabled = 1; },
         u"是"},
        {"security any non-zero", kColumnSecurityEnabled,
         [](NetworkEntry& e) { e.SecurityEnabled = -2; }, u"是"},
        {"security off", kColumnSecurityEnabled, [](NetworkEntry&) {}, u"否"},
        {"connectable", kColumnConnectable, [](NetworkEntry& e) { e.Connectable = 1; }, u"是"},
        {"not connectable", kColumnConnectable, [](NetworkEntry&) {}, u"否"},
        {"auth 0", kColumnAuthentication, [](NetworkEntry&) {}, u""},
        {"auth 1", kColumnAuthentication, [](NetworkEntry& e) { e.AuthAlgorithm = 1; },
         u"802.11 Open"},
        {"auth 2", kColumnAuthentication, [](NetworkEntry& e) { e.AuthAlgorithm = 2; },
         u"802.11 Shared Key"},
        {"auth 7", kColumnAuthentication, [](NetworkEntry& e) { e.AuthAlgorithm = 7; },
         u"RSNA-PSK"},
        {"auth 8", kColumnAuthentication, [](NetworkEntry& e) { e.AuthAlgorithm = 8; }, u""},
        {"auth vendor", kColumnAuthentication,
         [](NetworkEntry& e) { e.AuthAlgorithm = 0x80000001u; }, u""},
        {"cipher 0", kColumnCipher, [](NetworkEntry&) {}, u"None"},
        {"cipher 3", kColumnCipher, [](NetworkEntry& e) { e.CipherAlgorithm = 3; }, u""},
        {"cipher 4", kColumnCipher, [](NetworkEntry& e) { e.CipherAlgorithm = 4; }, u"CCMP"},
        {"cipher 5", kColumnCipher, [](NetworkEntry& e) { e.CipherAlgorithm = 5; }, u"WEP-104"},
        {"cipher 6", kColumnCipher, [](NetworkEntry& e) { e.CipherAlgorithm = 6; }, u""},
        {"cipher 256", kColumnCipher, [](NetworkEntry& e) { e.CipherAlgorithm = 256; }, u""},
        {"cipher 257", kColumnCipher, [](NetworkEntry& e) { e.CipherAlgorithm = 257; }, u"WEP"},
        {"phy 4 7 6", kColumnPhyTypes,
         [](NetworkEntry& e) {
             e.PhyTypeCount = 3;
             e.PhyTypes = {4, 7, 6};
         },
         u"OFDM, 误差校正过程"},
        {"phy count 12 shows 8", kColumnPhyTypes,
         [](NetworkEntry& e) {
             e.PhyTypeCount = 12;
             e.PhyTypes = {1, 2, 3, 4, 5, 6, 2, 1};
         },
         u"FHSS, DSSS, 红外基带, OFDM, 高-速率 DSSS, 误差校正过程, DSSS, FHSS"},
        {"phy beyond count", kColumnPhyTypes,
         [](NetworkEntry& e) {
             e.PhyTypeCount = 1;
             e.PhyTypes = {2, 4};
         },
         u"DSSS"},
        {"phy none qualifies", kColumnPhyTypes,
         [](NetworkEntry& e) {
             e.PhyTypeCount = 3;
             e.PhyTypes = {0, 7, 0xFFFFFFFFu};
         },
         u""},
        {"first detection", kColumnFirstDetection,
         [](NetworkEntry& e) { e.FirstDetection = MakeFileTime(2024, 5, 17, 9, 30, 5); },
         u"2024-05-17 17:30:05"},
        {"first detection zero", kColumnFirstDetection, [](NetworkEntry&) {}, u""},
        {"last detection", kColumnLastDetection,
         [](NetworkEntry& e) { e.LastDetection = MakeFileTime(2023, 12, 31, 20, 0, 0); },
         u"2024-01-01 04:00:00"},
        {"last detection 1985", kColumnLastDetection,
         [](NetworkEntry& e) { e.LastDetection = MakeFileTime(1985, 6, 1); }, u""},
        {"mac all zero", kColumnMacAddress, [](NetworkEntry&) {}, u""},
        {"mac all ff", kColumnMacAddress,
         [](NetworkEntry& e) { e.MacAddress = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; }, u""},
        {"mac mixed", kColumnMacAddress,
         [](NetworkEntry& e) { e.MacAddress = {0x00, 0x1A, 0x2B, 0x3D, 0x4E, 0x5F}; },
         u"00-1a-2b-3d-4e-5f"},
        {"mac almost ff", kColumnMacAddress,
         [](NetworkEntry& e) { e.MacAddress = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}; },
         u"ff-ff-ff-ff-ff-fe"},
        {"rssi 0", kColumnRssi, [](NetworkEntry&) {}, u""},
        {"rssi -56", kColumnRssi, [](NetworkEntry& e) { e.Rssi = -56; }, u"-56"},
        {"rssi positive", kColumnRssi, [](NetworkEntry& e) { e.Rssi = 3; }, u"3"},
        {"frequency 0", kColumnFrequency, [](NetworkEntry&) {}, u""},
        {"frequency 2.4", kColumnFrequency, [](NetworkEntry& e) { e.Frequency = 2437000; },
         u"2,437"},
        {"frequency 5", kColumnFrequency, [](NetworkEntry& e) { e.Frequency = 5180000; }, u"5,180"},
        {"frequency rounds to the MHz", kColumnFrequency,
         [](NetworkEntry& e) { e.Frequency = 2411501; }, u"2,412"},
        {"frequency below 1 GHz", kColumnFrequency, [](NetworkEntry& e) { e.Frequency = 5000; },
         u"0,005"},
        {"frequency at a half MHz below the double", kColumnFrequency,
         [](NetworkEntry& e) { e.Frequency = 4942500; }, u"4,942"},
        {"frequency at a half MHz above the double", kColumnFrequency,
         [](NetworkEntry& e) { e.Frequency = 2412500; }, u"2,413"},
        {"frequency largest", kColumnFrequency, [](NetworkEntry& e) { e.Frequency = 4294967295u; },
         u"4294,967"},
        {"channel", kColumnChannelNumber, [](NetworkEntry& e) { e.ChannelNumber = 6; }, u"6"},
        {"channel 0", kColumnChannelNumber, [](NetworkEntry&) {}, u""},
        {"channel negative", kColumnChannelNumber, [](NetworkEntry& e) { e.ChannelNumber = -3; },
         u""},
        {"company", kColumnCompanyName, [](NetworkEntry& e) { e.CompanyName.Assign(u"Acme"); },
         u"Acme"},
        {"speed 0", kColumnMaxSpeed, [](NetworkEntry&) {}, u"0 Mbps"},
        {"speed 54", kColumnMaxSpeed, [](NetworkEntry& e) { e.MaxSpeed = 54; }, u"54 Mbps"},
        {"column 17", 17, [](NetworkEntry& e) { e.Ssid.Assign(u"x"); }, u""},
        {"column -1", -1, [](NetworkEntry& e) { e.Ssid.Assign(u"x"); }, u""},
    };

    FakePlatform platform;
    platform.locale.DecimalSeparator = std::u16string(1, u',');  // the frequency passes the locale
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkEntry entry;
        c.setup(entry);
        std::u16string buffer(9, u'x');  // left over from an earlier cell
        EXPECT_EQ(entry.GetColumnText(c.column, platform.Get(), buffer), c.text);
    }
}

// The frequency text is the fixed three-decimal form of the double Frequency / 1 000 000, including
// the values halfway between two thousandths, where the double's side of the exact value decides.
TEST(ColumnTextTest, FrequencyMatchesThreeDecimalsOfTheDouble) {
    std::vector<std::uint32_t> frequencies;
    for (std::uint32_t f = 500; f < 7000000; f += 1000) {
        frequencies.push_back(f);  // every half MHz up to 7 GHz
    }
    for (std::uint32_t f = 15625; f < 7000000; f += 15625) {
        frequencies.push_back(f);  // exact doubles, some of them true ties
    }
    std::uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        frequencies.push_back(state);
        frequencies.push_back(state / 1000 * 1000 + 500);
    }
    frequencies.push_back(4294967295u);
    frequencies.push_back(1);

    FakePlatform platform;
    std::u16string buffer;
    for (const std::uint32_t f : frequencies) {
        char expected[32];
        const auto result =
            std::to_chars(expected, expected + sizeof expected, static_cast<double>(f) / 1000000.0,
                          std::chars_format::fixed, 3);
        ASSERT_EQ(result.ec, std::errc()) << f;
        NetworkEntry entry;
        entry.Frequency = f;
        const std::u16string_view text =
            entry.GetColumnText(kColumnFrequency, platform.Get(), buffer);
        ASSERT_EQ(std::string(text.begin(), text.end()), std::string(expected, result.ptr)) << f;
    }
}

TEST(ColumnTextTest, TranslatedSpeedFormatFillsOnlyItsNumber) {
    FakePlatform platform;
    NetworkEntry entry;
    entry.MaxSpeed = 54;
    std::u16string buffer;
    platform.text.Set(16, u"%d%% %s %d");
    EXPECT_EQ(entry.GetColumnText(kColumnMaxSpeed, platform.Get(), buffer), u"54% %s %d");
    platform.text.Set(16, u"");
    EXPECT_EQ(entry.GetColumnText(kColumnMaxSpeed, platform.Get(), buffer), u"");
}

TEST(ColumnTextTest, LongTextsAreCut) {
    FakePlatform platform;
    platform.text.Set(606, std::u16string(200, u'x'));
    NetworkEntry entry;
    entry.PhyTypeCount = 8;
    entry.PhyTypes.fill(6);
    std::u16string buffer;
    EXPECT_EQ(entry.GetColumnText(kColumnPhyTypes, platform.Get(), buffer).size(),
              kMaxColumnTextCount);

    entry.Ssid.Assign(std::u16string(40, u's'));
    EXPECT_EQ(entry.Ssid.View().size(), 33u);
    entry.CompanyName.Assign(std::u16string(300, u'c'));
    EXPECT_EQ(entry.CompanyName.View().size(), 255u);
}

TEST(ColumnTextTest, TitlesAndWidths) {
    const std::u16string titles[] = {
        u"SSID",     u"最后信号",       u"平均值信号", u"发现次数",     u"安全启用",     u"连接",
        u"身份验证", u"密码算法",       u"PHY 类型",   u"首次发现时间", u"最后发现时间", u"MAC地址",
        u"RSSI",     u"频道频率 (GHz)", u"频道数目",   u"公司名称",     u"最快速度"};
    const int widths[] = {100, 80,  80,  80,  80,  80,  110, 110, 110,
                          110, 110, 120, 120, 120, 100, 140, 110};
    FakePlatform platform;
    for (int c = 0; c < kNetworkColumnCount; ++c) {
        EXPECT_EQ(kNetworkColumns[c].Id, c);
        EXPECT_EQ(platform.text.LoadText(kNetworkColumns[c].TitleId), titles[c]) << c;
        EXPECT_EQ(kNetworkColumns[c].DefaultWidth, widths[c]) << c;
    }
}

struct CompareCase {
    const char* name;
    int column;
    Setup a;
    Setup b;
    int result;
};

TEST(ColumnCompareTest, OrderOfEachColumn) {
    const auto rssi = [](std::int32_t v) { return [v](NetworkEntry& e) { e.Rssi = v; }; };
    const auto frequency = [](std::uint32_t v) {
        return [v](NetworkEntry& e) {
            e.Frequency = v;
            e.ChannelNumber = ChannelFromFrequency(v);
        };
    };
    const CompareCase cases[] = {
        {"rssi 0 after negatives", kColumnRssi, rssi(0), rssi(-56), 1},
        {"rssi negatives", kColumnRssi, rssi(-70), rssi(-56), -1},
        {"rssi equal", kColumnRssi, rssi(-56), rssi(-56), 0},
        {"channel 5 GHz after 2.4 GHz", kColumnChannelNumber, frequency(5180000),
         frequency(2462000), 1},
        {"channel by frequency", kColumnChannelNumber, frequency(2412000), frequency(2437000), -1},
        {"frequency", kColumnFrequency, frequency(5180000), frequency(2412000), 1},
        {"last signal", kColumnLastSignal, [](NetworkEntry& e) { e.LastSignal = 9; },
         [](NetworkEntry& e) { e.LastSignal = 10; }, -1},
        {"average", kColumnAverageSignal, [](NetworkEntry& e) { e.AverageSignal = 50; },
         [](NetworkEntry& e) { e.AverageSignal = 50; }, 0},
        {"count unsigned", kColumnDetectionCount,
         [](NetworkEntry& e) { e.DetectionCount = 0x80000000u; },
         [](NetworkEntry& e) { e.DetectionCount = 1; }, 1},
        {"first detection unsigned", kColumnFirstDetection,
         [](NetworkEntry& e) { e.FirstDetection = 0x8000000000000000ull; },
         [](NetworkEntry& e) { e.FirstDetection = 1; }, 1},
        {"last detection", kColumnLastDetection, [](NetworkEntry& e) { e.LastDetection = 5; },
         [](NetworkEntry& e) { e.LastDetection = 6; }, -1},
        {"speed", kColumnMaxSpeed, [](NetworkEntry& e) { e.MaxSpeed = 0xFFFFFFFFu; },
         [](NetworkEntry& e) { e.MaxSpeed = 54; }, 1},
        {"ssid by text", kColumnSsid, [](NetworkEntry&) {}, [](NetworkEntry&) {}, kNoOpinion},
        {"security by text", kColumnSecurityEnabled, [](NetworkEntry&) {}, [](NetworkEntry&) {},
         kNoOpinion},
        {"connectable by text", kColumnConnectable, [](NetworkEntry&) {}, [](NetworkEntry&) {},
         kNoOpinion},
        {"auth by text", kColumnAuthentication, [](NetworkEntry&) {}, [](NetworkEntry&) {},
         kNoOpinion},
        {"cipher by text", kColumnCipher, [](NetworkEntry&) {}, [](NetworkEntry&) {}, kNoOpinion},
        {"phy by text", kColumnPhyTypes, [](NetworkEntry&) {}, [](NetworkEntry&) {}, kNoOpinion},
        {"mac by text", kColumnMacAddress, [](NetworkEntry&) {}, [](NetworkEntry&) {}, kNoOpinion},
        {"company by text", kColumnCompanyName, [](NetworkEntry&) {}, [](NetworkEntry&) {},
         kNoOpinion},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkEntry a;
        NetworkEntry b;
        c.a(a);
        c.b(b);
        EXPECT_EQ(a.CompareColumn(c.column, b), c.result);
        if (c.result != kNoOpinion) {
            EXPECT_EQ(b.CompareColumn(c.column, a), -c.result);
        }
    }
}

TEST(ColumnCompareTest, TextFallbackIgnoresLetterCase) {
    FakePlatform platform;
    NetworkTable table(platform.Get());
    const auto add = [&table](std::u16string_view ssid, std::uint32_t cipher, MacBytes mac) {
        NetworkEntry entry;
        entry.Ssid.Assign(ssid);
        entry.CipherAlgorithm = cipher;
        entry.MacAddress = mac;
        return *table.AddRow(entry);
    };
    const std::size_t home = add(u"home", 2, {0, 0, 0, 0, 0, 0x0A});
    const std::size_t upper = add(u"HOME", 4, {0, 0, 0, 0, 0, 0x0B});
    const std::size_t under = add(u"_net", 257, {0, 0, 0, 0, 0, 0x0C});

    struct Case {
        int column;
        std::size_t a;
        std::size_t b;
        int result;
    };
    const Case cases[] = {
        {kColumnSsid, home, upper, 0},
        {kColumnSsid, under, home, -1},   // '_' sorts before letters: letters fold to lower case
        {kColumnCipher, home, upper, 1},  // "TKIP" after "CCMP"
        {kColumnCipher, under, home, 1},  // "WEP" after "TKIP"
        {kColumnMacAddress, upper, home, 1},
        {kColumnSsid, upper, upper, 0},
    };
    std::u16string bufferA;
    std::u16string bufferB;
    for (const Case& c : cases) {
        EXPECT_EQ(table.CompareRowsOrTexts(c.column, c.a, c.b, bufferA, bufferB), c.result)
            << c.column << " " << c.a << " " << c.b;
    }
}

TEST(ColumnCompareTest, CompareTextNoCase) {
    struct Case {
        std::u16string_view a;
        std::u16string_view b;
        int result;
    };
    const Case cases[] = {
        {u"abc", u"ABC", 0}, {u"a", u"B", -1}, {u"B", u"a", 1},
        {u"_", u"a", -1},    {u"_", u"A", -1}, {u"ab", u"abc", -1},
        {u"", u"", 0},       {u"", u"a", -1},  {u"\u00C9", u"\u00E9", -1},  // only A-Z fold
        {u"Z", u"[", 1},  // letters fold to lower case, after the brackets
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareTextNoCase(c.a, c.b), c.result);
    }
}

}  // namespace
}  // namespace zembrin
