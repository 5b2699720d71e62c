// Merging scan snapshots into the network table: pairing of network and access-point records,
// the template copy, the fold into persistent rows, signal statistics, channels and the best
// open network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/network_table.h"
#include "tests/core/fake_platform.h"
#include "tests/core/scan_test_records.h"

namespace zembrin {
namespace {

using test::FakePlatform;
using test::MakeAvailable;
using test::MakeBss;
using test::MakeWzcBlock;

constexpr MacBytes kMacA = {0x00, 0x1A, 0x2B, 0x00, 0x00, 0x01};
constexpr MacBytes kMacB = {0x00, 0x50, 0xF2, 0x00, 0x00, 0x02};
constexpr MacBytes kMacC = {0x12, 0x34, 0x56, 0x00, 0x00, 0x03};  // no vendor
constexpr MacBytes kMacD = {0x00, 0x1A, 0x2B, 0x00, 0x00, 0x04};

constexpr std::string_view kVendors =
    "00-1A-2B   (hex)\t\tExample Corp\r\n"
    "001A2B     (base 16)\t\tExample Corp\r\n"
    "00-50-F2   (hex)\t\tMICROSOFT CORP.\r\n";

// A table with the small vendor list, and the snapshot lists it is handed.
class MergeTest : public ::testing::Test {
  protected:
    MergeTest() : table_(platform_.Get()) { table_.Vendors().Load(std::string(kVendors)); }

    void Merge(std::vector<AvailableNetworkRecord> available,
               std::vector<BssRecord> bss,
               std::optional<std::vector<std::uint8_t>> wzc = {},
               bool hasAvailable = true,
               bool hasBss = true) {
        available_ = std::move(available);
        bss_ = std::move(bss);
        wzc_ = std::move(wzc);
        SnapshotLists lists;
        if (hasAvailable) {
            lists.AvailableList = std::span<const AvailableNetworkRecord>(available_);
        }
        if (hasBss) {
            lists.BssList = std::span<const BssRecord>(bss_);
        }
        if (wzc_) {
            lists.WzcList = std::span<const std::uint8_t>(*wzc_);
        }
        table_.SetSnapshotLists(lists);
        table_.MergeSnapshot();
    }

    void MergeWzcOnly(std::vector<std::uint8_t> block) {
        Merge({}, {}, std::move(block), false, false);
    }

    const NetworkEntry& Row(std::size_t index) const { return table_.EntryAt(index); }
    std::u16string Text(std::size_t row, int column) {
        std::u16string buffer;
        return std::u16string(table_.GetColumnText(row, column, buffer));
    }

    FakePlatform platform_;
    NetworkTable table_;
    std::vector<AvailableNetworkRecord> available_;
    std::vector<BssRecord> bss_;
    std::optional<std::vector<std::uint8_t>> wzc_;
};

TEST_F(MergeTest, OneNetworkWithThreeAccessPoints) {
    const FileTime now = platform_.clock.Now;
    Merge(
        {MakeAvailable({.ssid = "Home", .security = 0, .auth = 1, .quality = 11, .profile = true}),
         MakeAvailable({.ssid = "Home",
                        .security = 1,
                        .auth = 7,
                        .cipher = 4,
                        .connectable = 1,
                        .phyTypes = {6, 7},
                        .quality = 90})},
        {MakeBss({.ssid = "Home",
                  .mac = kMacA,
                  .phy = 7,
                  .rssi = -50,
                  .quality = 80,
                  .frequency = 2437000,
                  .rates = {0x8002, 0x8004, 0x006C, 0x0030}}),
         MakeBss({.ssid = "Home",
                  .mac = kMacB,
                  .phy = 4,
                  .rssi = -60,
                  .quality = 60,
                  .frequency = 2412000,
                  .rates = {0x8016, 0x000C}}),
         MakeBss({.ssid = "Home",
                  .mac = kMacC,
                  .phy = 5,
                  .rssi = -70,
                  .quality = 40,
                  .frequency = 5180000})});

    ASSERT_EQ(table_.RowCount(), 3u);
    EXPECT_EQ(table_.NewEntryCount(), 3u);

    struct Expected {
        MacBytes mac;
        std::uint32_t firstPhy;
        std::int32_t rssi;
        std::uint16_t signal;
        std::uint32_t speed;
        std::int32_t channel;
        std::u16string company;
    };
    const Expected expected[] = {
        {kMacA, 6, -50, 80, 54, 6, u"Example Corp"},
        {kMacB, 4, -60, 60, 11, 1, u"MICROSOFT CORP."},
        // The vendor of the access point the entry was copied from does not carry over.
        {kMacC, 5, -70, 40, 0, 0, u""},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const NetworkEntry& row = Row(i);
        EXPECT_EQ(row.Ssid.View(), u"Home");
        // The network's security, connectability and PHY list reach every access point.
        EXPECT_EQ(row.SecurityEnabled, 1);
        EXPECT_EQ(row.AuthAlgorithm, 7u);
        EXPECT_EQ(row.CipherAlgorithm, 4u);
        EXPECT_EQ(row.Connectable, 1);
        EXPECT_EQ(row.PhyTypeCount, 2u);
        EXPECT_EQ(row.PhyTypes[0], expected[i].firstPhy);
        EXPECT_EQ(row.PhyTypes[1], 7u);
        EXPECT_EQ(row.MacAddress, expected[i].mac);
        EXPECT_EQ(row.Rssi, expected[i].rssi);
        EXPECT_EQ(row.LastSignal, expected[i].signal);
        EXPECT_EQ(row.AverageSignal, expected[i].signal);
        EXPECT_EQ(row.MaxSpeed, expected[i].speed);
        EXPECT_EQ(row.ChannelNumber, expected[i].channel);
        EXPECT_EQ(row.CompanyName.View(), expected[i].company);
        EXPECT_EQ(row.DetectionCount, 1u);
        EXPECT_EQ(row.FirstDetection, now);
        EXPECT_EQ(row.LastDetection, now);
        EXPECT_EQ(row.ImageIndex, -1);
    }
}

TEST_F(MergeTest, UnclaimedAvailableRecordAndBssOnlyNetwork) {
    Merge(
        {MakeAvailable({.ssid = "Cafe", .security = 0, .auth = 1, .phyTypes = {4}, .quality = 55})},
        {MakeBss({.ssid = "Office", .mac = kMacA, .phy = 7, .rssi = -65, .quality = 70})});

    ASSERT_EQ(table_.RowCount(), 2u);
    // The network record nobody claimed: no access point, so no address and no vendor.
    EXPECT_EQ(Row(0).Ssid.View(), u"Cafe");
    EXPECT_EQ(Row(0).MacAddress, MacBytes{});
    EXPECT_EQ(Row(0).LastSignal, 55);
    EXPECT_EQ(Text(0, kColumnMacAddress), u"");
    EXPECT_EQ(Text(0, kColumnCompanyName), u"");
    EXPECT_EQ(Text(0, kColumnPhyTypes), u"OFDM");

    // Heard only as an access point: nothing known of its security, no PHY types shown.
    const NetworkEntry& office = Row(1);
    EXPECT_EQ(office.Ssid.View(), u"Office");
    EXPECT_EQ(office.SecurityEnabled, 0);
    EXPECT_EQ(office.AuthAlgorithm, 0u);
    EXPECT_EQ(office.CipherAlgorithm, 0u);
    EXPECT_EQ(office.Connectable, 0);
    EXPECT_EQ(office.PhyTypeCount, 0u);
    EXPECT_EQ(office.PhyTypes[0], 7u);
    EXPECT_EQ(Text(1, kColumnPhyTypes), u"");
    EXPECT_EQ(Text(1, kColumnCompanyName), u"Example Corp");
    EXPECT_EQ(office.LastSignal, 70);
}

TEST_F(MergeTest, WzcOnlySnapshotMapsSignalAndPrivacy) {
    MergeWzcOnly(MakeWzcBlock({
        {.mac = kMacA,
         .ssid = "Alpha",
         .privacy = 1,
         .rssi = -60,
         .frequency = 2437000,
         .rates = {0x82, 0x84, 0x8B, 0x96, 0x24, 0x30, 0x48, 0x6C},
         .authMode = 0},
        {.mac = kMacB,
         .ssid = "Beta",
         .privacy = 0,
         .rssi = -45,
         .frequency = 2462000,
         .rates = {0x82, 0x84},
         .authMode = 1},
        {.mac = kMacC, .ssid = "Gamma", .privacy = 2, .rssi = -110, .authMode = 4},
        {.mac = kMacD, .ssid = "Delta", .privacy = 1, .rssi = -100},
    }));

    struct Expected {
        std::u16string ssid;
        std::uint16_t signal;
        std::int32_t security;
        std::uint32_t auth;
        std::uint32_t speed;
        std::int32_t channel;
    };
    const Expected expected[] = {
        {u"Alpha", 80, 0, 0, 54, 6},
        {u"Beta", 100, 1, 1, 2, 11},
        {u"Gamma", 0, 1, 4, 0, 0},
        {u"Delta", 0, 0, 0, 0, 0},
    };
    ASSERT_EQ(table_.RowCount(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Row(i).Ssid.View(), expected[i].ssid);
        EXPECT_EQ(Row(i).LastSignal, expected[i].signal);
        EXPECT_EQ(Row(i).SecurityEnabled, expected[i].security);
        EXPECT_EQ(Row(i).AuthAlgorithm, expected[i].auth);
        EXPECT_EQ(Row(i).MaxSpeed, expected[i].speed);
        EXPECT_EQ(Row(i).ChannelNumber, expected[i].channel);
        EXPECT_EQ(Row(i).Connectable, 1);
    }
    EXPECT_EQ(Row(0).CompanyName.View(), u"Example Corp");
    EXPECT_EQ(Row(0).Rssi, -60);
    EXPECT_EQ(Row(0).Frequency, 2437000u);
    EXPECT_EQ(Text(2, kColumnAuthentication), u"WPA-PSK");
}

TEST_F(MergeTest, WzcRecordsPairWithNetworkRecordsWhenTheAvailableListIsPresent) {
    Merge({MakeAvailable({.ssid = "Alpha", .security = 1, .auth = 7, .cipher = 4, .quality = 33})},
          {},
          MakeWzcBlock({{.mac = kMacA,
                         .ssid = "ALPHA",
                         .privacy = 1,
                         .rssi = -60,
                         .frequency = 2412000,
                         .authMode = 0},
                        {.mac = kMacB, .ssid = "Beta", .privacy = 1, .rssi = -50}}),
          true, false);

    ASSERT_EQ(table_.RowCount(), 2u);
    // The network record keeps its security and signal; the access point adds address and RSSI.
    EXPECT_EQ(Row(0).Ssid.View(), u"Alpha");
    EXPECT_EQ(Row(0).MacAddress, kMacA);
    EXPECT_EQ(Row(0).SecurityEnabled, 1);
    EXPECT_EQ(Row(0).AuthAlgorithm, 7u);
    EXPECT_EQ(Row(0).LastSignal, 33);
    EXPECT_EQ(Row(0).Rssi, -60);
    EXPECT_EQ(Row(0).ChannelNumber, 1);
    // An access point without a network record: with a network list present its signal and
    // security are not derived from the WZC record.
    EXPECT_EQ(Row(1).Ssid.View(), u"Beta");
    EXPECT_EQ(Row(1).LastSignal, 0);
    EXPECT_EQ(Row(1).Connectable, 0);
    EXPECT_EQ(Row(1).Rssi, -50);
}

TEST_F(MergeTest, SsidsDifferingInCaseAreOneRowKeepingTheFirstCase) {
    Merge({}, {MakeBss({.ssid = "Home", .mac = kMacA, .quality = 50})});
    Merge({MakeAvailable({.ssid = "home", .security = 1, .quality = 60})},
          {MakeBss({.ssid = "HOME", .mac = kMacA, .quality = 70})});

    ASSERT_EQ(table_.RowCount(), 1u);
    EXPECT_EQ(table_.NewEntryCount(), 0u);
    EXPECT_EQ(Row(0).Ssid.View(), u"Home");
    EXPECT_EQ(Row(0).DetectionCount, 2u);
    EXPECT_EQ(Row(0).LastSignal, 70);
    EXPECT_EQ(Row(0).SecurityEnabled, 1);

    // Another address under the same name is another access point.
    Merge({}, {MakeBss({.ssid = "HOME", .mac = kMacB})});
    EXPECT_EQ(table_.RowCount(), 2u);
    EXPECT_EQ(Row(1).Ssid.View(), u"HOME");
}

TEST_F(MergeTest, FoldUpdatesOnlyTheMeasuredFields) {
    platform_.clock.Now = test::MakeFileTime(2024, 1, 1, 12);
    const FileTime first = platform_.clock.Now;
    Merge({MakeAvailable({.ssid = "Net",
                          .security = 0,
                          .auth = 1,
                          .cipher = 0,
                          .connectable = 1,
                          .phyTypes = {4},
                          .quality = 10})},
          {MakeBss({.ssid = "Net",
                    .mac = kMacA,
                    .phy = 7,
                    .rssi = -80,
                    .quality = 20,
                    .frequency = 2412000,
                    .rates = {0x0016}})});
    platform_.clock.Now += 10 * test::kFileTimeSecond;
    const FileTime second = platform_.clock.Now;
    Merge({MakeAvailable({.ssid = "NET",
                          .security = 1,
                          .auth = 7,
                          .cipher = 4,
                          .connectable = 0,
                          .phyTypes = {6, 6, 6},
                          .quality = 99})},
          {MakeBss({.ssid = "NET",
                    .mac = kMacA,
                    .phy = 5,
                    .rssi = -40,
                    .quality = 90,
                    .frequency = 5180000,
                    .rates = {0x006C}})});

    ASSERT_EQ(table_.RowCount(), 1u);
    const NetworkEntry& row = Row(0);
    // Copied from the new detection.
    EXPECT_EQ(row.LastSignal, 90);
    EXPECT_EQ(row.SecurityEnabled, 1);
    EXPECT_EQ(row.AuthAlgorithm, 7u);
    EXPECT_EQ(row.CipherAlgorithm, 4u);
    EXPECT_EQ(row.Rssi, -40);
    EXPECT_EQ(row.Frequency, 5180000u);
    EXPECT_EQ(row.ChannelNumber, 0);
    EXPECT_EQ(row.LastDetection, second);
    // Kept from the first detection.
    EXPECT_EQ(row.Ssid.View(), u"Net");
    EXPECT_EQ(row.Connectable, 1);
    EXPECT_EQ(row.PhyTypeCount, 1u);
    EXPECT_EQ(row.PhyTypes[0], 4u);
    EXPECT_EQ(row.MaxSpeed, 11u);
    EXPECT_EQ(row.FirstDetection, first);
    // Statistics.
    EXPECT_EQ(row.DetectionCount, 2u);
    EXPECT_EQ(row.SignalSum, 110u);
    EXPECT_EQ(row.AverageSignal, 55);
}

TEST_F(MergeTest, AverageRoundsHalvesUp) {
    struct Case {
        std::uint32_t first;
        std::uint32_t second;
        std::uint16_t average;
    };
    const Case cases[] = {{71, 72, 72}, {70, 71, 71}, {0, 1, 1}, {100, 0, 50}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << "+" << c.second);
        NetworkTable table(platform_.Get());
        for (std::uint32_t quality : {c.first, c.second}) {
            const std::vector<BssRecord> bss = {
                MakeBss({.ssid = "S", .mac = kMacA, .quality = quality})};
            table.SetSnapshotLists({.BssList = std::span<const BssRecord>(bss)});
            table.MergeSnapshot();
        }
        ASSERT_EQ(table.RowCount(), 1u);
        EXPECT_EQ(table.EntryAt(0).AverageSignal, c.average);
    }
    EXPECT_EQ(AverageOf(3, 3 * 2), 1);  // 0.5 rounds up
    EXPECT_EQ(AverageOf(200, 3), 67);
    EXPECT_EQ(AverageOf(0xFFFFFFFFu, 0xFFFFFFFFu), 1);  // no overflow on large sums
}

// Network names sent as UTF-8 read as UTF-8; anything else passes the ANSI code page (here
// Latin-1).
TEST_F(MergeTest, SsidsReadAsUtf8OnlyWhenValid) {
    struct Case {
        std::string_view bytes;
        std::u16string ssid;
    };
    const Case cases[] = {
        {"Plain", u"Plain"},
        {"\xE4\xB8\xAD\xE6\x96\x87", u"中文"},
        {"Caf\xC3\xA9 \xF0\x9F\x93\xB6", u"Café \U0001F4F6"},
        {"Caf\xE9", u"Caf\u00E9"},                          // Latin-1, not UTF-8
        {"\xC0\xAF", u"\u00C0\u00AF"},                      // overlong '/'
        {"\xED\xA0\x80", u"\u00ED\u00A0\u0080"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"},  // above U+10FFFF
        {"ab\xE4\xB8", u"ab\u00E4\u00B8"},                  // cut short
    };
    std::vector<BssRecord> bss;
    for (const Case& c : cases) {
        const MacBytes mac = {2, 0, 0, 0, 1, static_cast<std::uint8_t>(bss.size())};
        bss.push_back(MakeBss({.ssid = c.bytes, .mac = mac}));
    }
    Merge({}, bss);
    ASSERT_EQ(table_.RowCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Row(i).Ssid.View(), cases[i].ssid) << i;
    }
}

TEST_F(MergeTest, ChannelNumbersFromFrequency) {
    struct Case {
        std::uint32_t frequency;
        std::int32_t channel;
    };
    const Case cases[] = {{2412000, 1},  {2437000, 6},  {2472000, 13}, {2476999, 13},
                          {2477000, 14}, {2484000, 14}, {2486999, 14}, {2487000, 0},
                          {2411999, 0},  {5180000, 0},  {0, 0},        {2417000, 2}};
    std::vector<BssRecord> bss;
    for (const Case& c : cases) {
        const MacBytes mac = {2, 0, 0, 0, 0, static_cast<std::uint8_t>(bss.size())};
        bss.push_back(MakeBss({.ssid = "C", .mac = mac, .frequency = c.frequency}));
    }
    Merge({}, bss);
    ASSERT_EQ(table_.RowCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Row(i).ChannelNumber, cases[i].channel) << cases[i].frequency;
        EXPECT_EQ(ChannelFromFrequency(cases[i].frequency), cases[i].channel);
    }
}

TEST_F(MergeTest, BestMarkGoesToTheFirstStrongestOpenRow) {
    Merge({}, {MakeBss({.ssid = "Open1", .mac = kMacA, .quality = 50}),
               MakeBss({.ssid = "Open2", .mac = kMacB, .quality = 50}),
               MakeBss({.ssid = "Open3", .mac = kMacC, .quality = 30})});
    // A secured network with a stronger signal is never marked.
    Merge({MakeAvailable({.ssid = "Locked", .security = 1, .quality = 95})},
          {MakeBss({.ssid = "Locked", .mac = kMacD, .quality = 95})});
    ASSERT_EQ(table_.RowCount(), 4u);
    EXPECT_EQ(Row(0).IsBest, 1);  // tie with row 1: the first stored wins
    EXPECT_EQ(Row(1).IsBest, 0);
    EXPECT_EQ(Row(2).IsBest, 0);
    EXPECT_EQ(Row(3).IsBest, 0);

    // Rows not heard in the latest cycle still count with their averages: raising row 2 to an
    // average of 54 ((30 + 78) / 2) moves the mark there while rows 0 and 1 stay at 50.
    Merge({}, {MakeBss({.ssid = "Open3", .mac = kMacC, .quality = 78})});
    EXPECT_EQ(Row(2).AverageSignal, 54);
    EXPECT_EQ(Row(0).IsBest, 0);
    EXPECT_EQ(Row(2).IsBest, 1);

    RowColors colors{0x123456, 0x654321};
    table_.GetRowColors(Row(0), colors);
    EXPECT_EQ(colors.Text, 0x123456u);  // not the best row: left alone
    table_.GetRowColors(Row(2), colors);
    EXPECT_EQ(colors.Text, 0x000000u);
    EXPECT_EQ(colors.Background, 0xE8FFE8u);  // RGB(232, 255, 232)
    table_.SetMarkBestNetwork(false);
    RowColors untouched{1, 2};
    table_.GetRowColors(Row(2), untouched);
    EXPECT_EQ(untouched.Text, 1u);
    EXPECT_EQ(untouched.Background, 2u);
}

TEST_F(MergeTest, NoRowIsMarkedWhenEveryOpenAverageIsZero) {
    Merge({}, {MakeBss({.ssid = "Silent", .mac = kMacA, .quality = 0})});
    Merge({MakeAvailable({.ssid = "Locked", .security = 1, .quality = 90})}, {});
    ASSERT_EQ(table_.RowCount(), 2u);
    EXPECT_EQ(Row(0).IsBest, 0);
    EXPECT_EQ(Row(1).IsBest, 0);
}

TEST_F(MergeTest, SameKeyTwiceInOneSnapshotCountsTwoDetections) {
    Merge({}, {MakeBss({.ssid = "Twice", .mac = kMacA, .quality = 40}),
               MakeBss({.ssid = "TWICE", .mac = kMacA, .quality = 60})});
    ASSERT_EQ(table_.RowCount(), 1u);
    EXPECT_EQ(table_.NewEntryCount(), 1u);
    EXPECT_EQ(table_.FreshEntries().size(), 2u);
    EXPECT_EQ(Row(0).DetectionCount, 2u);
    EXPECT_EQ(Row(0).SignalSum, 100u);
    EXPECT_EQ(Row(0).LastSignal, 60);
    EXPECT_EQ(Row(0).Ssid.View(), u"Twice");

    // The same again for a row that already existed.
    Merge({}, {MakeBss({.ssid = "Twice", .mac = kMacA, .quality = 10}),
               MakeBss({.ssid = "Twice", .mac = kMacA, .quality = 10})});
    EXPECT_EQ(table_.RowCount(), 1u);
    EXPECT_EQ(table_.NewEntryCount(), 0u);
    EXPECT_EQ(Row(0).DetectionCount, 4u);
}

TEST_F(MergeTest, SnapshotWithoutListsRecomputesChannelsAndTheMark) {
    Merge({}, {MakeBss({.ssid = "A", .mac = kMacA, .quality = 40, .frequency = 2412000}),
               MakeBss({.ssid = "B", .mac = kMacB, .quality = 60, .frequency = 2437000})});
    ASSERT_EQ(Row(1).IsBest, 1);
    // Rows changed in place outside a merge are noted, as the merge notes its own.
    table_.ClearChangedRows();
    table_.EntryAt(0).Frequency = 2462000;
    table_.NoteRowChanged(0);
    table_.EntryAt(1).SecurityEnabled = 1;
    table_.NoteRowChanged(1);

    Merge({}, {}, std::nullopt, false, false);
    EXPECT_EQ(table_.NewEntryCount(), 0u);
    EXPECT_TRUE(table_.FreshEntries().empty());
    EXPECT_EQ(Row(0).ChannelNumber, 11);
    EXPECT_EQ(Row(0).IsBest, 1);
    EXPECT_EQ(Row(1).IsBest, 0);
    EXPECT_EQ(Row(0).DetectionCount, 1u);
    EXPECT_EQ(Row(1).DetectionCount, 1u);
}

// A free slot filled again outside a merge gets its channel and counts for the best mark at the
// next merge, even when the changes were cleared in between (as a sort of the list does).
TEST_F(MergeTest, ARowStoredOverAFreeSlotGetsItsChannelAndCanBeBest) {
    Merge({}, {MakeBss({.ssid = "A", .mac = kMacA, .quality = 40, .frequency = 2412000}),
               MakeBss({.ssid = "B", .mac = kMacB, .quality = 60, .frequency = 2437000})});
    ASSERT_EQ(Row(1).IsBest, 1);
    table_.FreeRow(0);
    NetworkEntry stored;
    stored.Ssid.Assign(u"C");
    stored.MacAddress = kMacC;
    stored.Frequency = 2462000;
    stored.AverageSignal = 90;
    ASSERT_EQ(table_.AddRow(stored), std::optional<std::size_t>(0));
    table_.ClearChangedRows();

    Merge({}, {}, std::nullopt, false, false);
    EXPECT_EQ(Row(0).ChannelNumber, 11);
    EXPECT_EQ(Row(0).IsBest, 1);
    EXPECT_EQ(Row(1).IsBest, 0);
}

TEST_F(MergeTest, SsidBytesAreCutToTheirField) {
    BssRecord longLength = MakeBss({.ssid = "abcdefghijklmnopqrstuvwxyz012345", .mac = kMacA});
    longLength.Ssid.Length = 200;  // claims more than the 32 bytes the record holds
    BssRecord hidden = MakeBss({.ssid = "", .mac = kMacB});
    BssRecord latin = MakeBss({.ssid = "Caf\xE9", .mac = kMacC});
    Merge({}, {longLength, hidden, latin});
    ASSERT_EQ(table_.RowCount(), 3u);
    EXPECT_EQ(Row(0).Ssid.View(), u"abcdefghijklmnopqrstuvwxyz012345");
    EXPECT_EQ(Row(1).Ssid.View(), u"");
    EXPECT_EQ(Row(2).Ssid.View(), u"Caf\u00E9");
}

TEST_F(MergeTest, RatesBeyondTheRateSetAreIgnored) {
    BssRecord record = MakeBss({.ssid = "R", .mac = kMacA, .rates = {0x0002, 0x8004}});
    record.RateSet[2] = 0x00D8;  // 108 Mbps, but past the set's length
    BssRecord full = MakeBss({.ssid = "F", .mac = kMacB});
    full.RateSetLength = 1000;  // never more than the 126 entries
    full.RateSet[125] = 0xFFFF;
    Merge({}, {record, full});
    EXPECT_EQ(Row(0).MaxSpeed, 2u);
    EXPECT_EQ(Row(1).MaxSpeed, 0x3FFFu);
}

TEST_F(MergeTest, ListsAreForgottenAfterTheMerge) {
    Merge({}, {MakeBss({.ssid = "Once", .mac = kMacA, .quality = 40})});
    table_.MergeSnapshot();  // nothing set again: no detection
    EXPECT_EQ(Row(0).DetectionCount, 1u);
}

// The walk of a WZC block stays inside the bytes it was given.
TEST(WzcBlockTest, WalkEndsWhereTheBlockEnds) {
    using test::WzcSpec;
    const WzcSpec a{.mac = kMacA, .ssid = "A", .rssi = -50};
    const WzcSpec b{.mac = kMacB, .ssid = "B", .rssi = -60, .length = 200};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        std::size_t records;
    };
    std::vector<std::uint8_t> cutLast = MakeWzcBlock({a, b});
    cutLast.resize(cutLast.size() - 1);
    std::vector<std::uint8_t> cutLengthField = MakeWzcBlock({a});
    cutLengthField.resize(cutLengthField.size() + 3, 0);
    std::vector<std::uint8_t> header = MakeWzcBlock({a});
    header.resize(7);
    const Case cases[] = {
        {"records of different lengths", MakeWzcBlock({a, b, a}), 3},
        {"count above the records present", MakeWzcBlock({a, b}, 5), 2},
        {"count below the records present", MakeWzcBlock({a, b}, 1), 1},
        {"last record runs past the end", cutLast, 1},
        {"no room for a length field",
         [&] {
             std::vector<std::uint8_t> block = cutLengthField;
             test::PutU32(block, 0, 2);
             return block;
         }(),
         1},
        {"record too short for its fields", MakeWzcBlock({a, {.ssid = "S", .length = 151}, a}), 1},
        {"record length zero", MakeWzcBlock({{.length = 0}, a}), 0},
        {"block shorter than its header", header, 0},
        {"empty block", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadWzcBssidList(c.block).size(), c.records);
    }

    const std::vector<WzcBssidRecord> records = ReadWzcBssidList(MakeWzcBlock({a, b, a}));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].MacAddress, kMacB);
    EXPECT_EQ(records[1].Rssi, -60);
    EXPECT_EQ(records[2].MacAddress, kMacA);
}

TEST(WzcBlockTest, FieldsAtTheirOffsets) {
    const std::vector<std::uint8_t> block = MakeWzcBlock({{.mac = {1, 2, 3, 4, 5, 6},
                                                           .ssid = "Name",
                                                           .privacy = 0x01020304,
                                                           .rssi = -77,
                                                           .frequency = 2462000,
                                                           .rates = {1, 2, 3, 4, 5, 6, 7, 0xFF},
                                                           .authMode = 0xA0B0C0D0,
                                                           .ssidLength = 40}});
    const std::vector<WzcBssidRecord> records = ReadWzcBssidList(block);
    ASSERT_EQ(records.size(), 1u);
    const WzcBssidRecord& r = records[0];
    EXPECT_EQ(r.MacAddress, (MacBytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.Ssid.Length, 40u);
    EXPECT_EQ(r.Ssid.Bytes[0], 'N');
    EXPECT_EQ(r.Privacy, 0x01020304u);
    EXPECT_EQ(r.Rssi, -77);
    EXPECT_EQ(r.Frequency, 2462000u);
    EXPECT_EQ(r.SupportedRates[7], 0xFF);
    EXPECT_EQ(r.AuthenticationMode, 0xA0B0C0D0u);
}

}  // namespace
}  // namespace zembrin
