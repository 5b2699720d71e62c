// The shell's path from the wireless services' own lists to the network table, and the vendor
// list file beside the executable.
#include <gtest/gtest.h>

#include <windows.h>
#include <wlanapi.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "scan/network_table_win.h"
#include "support/system_win.h"
#include "support/text_win.h"
#include "tests/core/fake_platform.h"
#include "tests/core/scan_test_records.h"

namespace zembrin {
namespace {

using test::FakePlatform;

// A list of the wireless services' layout: a header and `count` elements in one block, sized by
// the offset of the element array (the declared one-element array is not the real size).
template <typename List, typename Element>
class ListBlock {
  public:
    ListBlock(std::size_t arrayOffset, std::size_t count)
        : arrayOffset_(arrayOffset), bytes_(arrayOffset + count * sizeof(Element) + 8) {}
    List* Get() { return reinterpret_cast<List*>(storage()); }
    Element& At(std::size_t index) {
        return reinterpret_cast<Element*>(storage() + arrayOffset_)[index];
    }

  private:
    std::byte* storage() {
        // Aligned for the 8-byte members of the elements.
        auto address = reinterpret_cast<std::uintptr_t>(bytes_.data());
        return bytes_.data() + ((8 - address % 8) % 8);
    }
    std::size_t arrayOffset_;
    std::vector<std::byte> bytes_;
};

void SetSsid(DOT11_SSID& ssid, const char* text) {
    ssid.uSSIDLength = static_cast<ULONG>(std::strlen(text));
    std::memcpy(ssid.ucSSID, text, ssid.uSSIDLength);
}

TEST(ScanTableSnapshotTest, WlanListsReachTheRows) {
    ListBlock<WLAN_AVAILABLE_NETWORK_LIST, WLAN_AVAILABLE_NETWORK> available(
        offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network), 3);
    available.Get()->dwNumberOfItems = 3;
    // A profile's record (ignored), then the profile-less records of two networks.
    WLAN_AVAILABLE_NETWORK& profile = available.At(0);
    wcscpy(profile.strProfileName, L"Home profile");
    SetSsid(profile.dot11Ssid, "Home");
    profile.wlanSignalQuality = 5;
    WLAN_AVAILABLE_NETWORK& home = available.At(1);
    SetSsid(home.dot11Ssid, "Home");
    home.bNetworkConnectable = TRUE;
    home.uNumberOfPhyTypes = 2;
    home.dot11PhyTypes[0] = dot11_phy_type_erp;
    home.dot11PhyTypes[1] = dot11_phy_type_ht;
    home.wlanSignalQuality = 90;
    home.bSecurityEnabled = TRUE;
    home.dot11DefaultAuthAlgorithm = DOT11_AUTH_ALGO_RSNA_PSK;
    home.dot11DefaultCipherAlgorithm = DOT11_CIPHER_ALGO_CCMP;
    WLAN_AVAILABLE_NETWORK& cafe = available.At(2);
    SetSsid(cafe.dot11Ssid, "Cafe");
    cafe.bNetworkConnectable = TRUE;
    cafe.wlanSignalQuality = 40;
    cafe.dot11DefaultAuthAlgorithm = DOT11_AUTH_ALGO_80211_OPEN;
    cafe.dot11DefaultCipherAlgorithm = DOT11_CIPHER_ALGO_NONE;

    ListBlock<WLAN_BSS_LIST, WLAN_BSS_ENTRY> bss(offsetof(WLAN_BSS_LIST, wlanBssEntries), 2);
    bss.Get()->dwNumberOfItems = 2;
    const UCHAR macs[2][6] = {{0x00, 0x1A, 0x2B, 1, 2, 3}, {0x00, 0x1A, 0x2B, 4, 5, 6}};
    const LONG rssis[2] = {-48, -71};
    const ULONG qualities[2] = {85, 55};
    const ULONG frequencies[2] = {2437000, 5180000};
    for (std::size_t i = 0; i < 2; ++i) {
        WLAN_BSS_ENTRY& entry = bss.At(i);
        SetSsid(entry.dot11Ssid, "HOME");
        std::memcpy(entry.dot11Bssid, macs[i], 6);
        entry.dot11BssPhyType = i == 0 ? dot11_phy_type_erp : dot11_phy_type_ofdm;
        entry.lRssi = rssis[i];
        entry.uLinkQuality = qualities[i];
        entry.ulChCenterFrequency = frequencies[i];
        // Three rates, given as a length in bytes; a stale fourth entry (127 Mbps) lies behind.
        entry.wlanRateSet.uRateSetLength = 3 * sizeof(USHORT);
        entry.wlanRateSet.usRateSet[0] = 0x8002;
        entry.wlanRateSet.usRateSet[1] = i == 0 ? 0x006C : 0x0030;
        entry.wlanRateSet.usRateSet[2] = 0x0016;
        entry.wlanRateSet.usRateSet[3] = 0x00FF;
    }

    const std::vector<std::uint8_t> wzc = test::MakeWzcBlock(
        {{.mac = {0x00, 0x50, 0xF2, 7, 8, 9}, .ssid = "Cafe", .privacy = 1, .rssi = -60}});

    FakePlatform platform;
    NetworkTable table(platform.Get());
    ASSERT_TRUE(table.Vendors().Load("00-1A-2B   (hex)\t\tExample Corp\r\n"));
    ScanSnapshot snapshot;
    snapshot.AvailableList = available.Get();
    snapshot.BssList = bss.Get();
    snapshot.WzcList = wzc.data();
    snapshot.WzcListLength = static_cast<std::uint32_t>(wzc.size());
    ASSERT_TRUE(MergeScanSnapshot(table, snapshot));

    ASSERT_EQ(table.RowCount(), 3u);
    EXPECT_EQ(table.NewEntryCount(), 3u);
    const std::u16string expected[3][17] = {
        {u"Home", u"85%", u"85%", u"1", u"是", u"是", u"RSNA-PSK", u"CCMP", u"误差校正过程",
         u"2024-05-17 17:30:00", u"2024-05-17 17:30:00", u"00-1a-2b-01-02-03", u"-48", u"2.437",
         u"6", u"Example Corp", u"54 Mbps"},
        {u"Cafe", u"40%", u"40%", u"1", u"否", u"是", u"802.11 Open", u"None", u"",
         u"2024-05-17 17:30:00", u"2024-05-17 17:30:00", u"00-50-f2-07-08-09", u"-60", u"", u"",
         u"", u"0 Mbps"},
        {u"HOME", u"55%", u"55%", u"1", u"是", u"是", u"RSNA-PSK", u"CCMP", u"OFDM",
         u"2024-05-17 17:30:00", u"2024-05-17 17:30:00", u"00-1a-2b-04-05-06", u"-71", u"5.180",
         u"", u"Example Corp", u"24 Mbps"},
    };
    std::u16string buffer;
    for (std::size_t row = 0; row < 3; ++row) {
        for (int column = 0; column < kNetworkColumnCount; ++column) {
            EXPECT_EQ(table.GetColumnText(row, column, buffer), expected[row][column])
                << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(table.EntryAt(0).PhyTypes[1], static_cast<std::uint32_t>(dot11_phy_type_ht));
    EXPECT_EQ(table.EntryAt(1).IsBest, 1);
}

TEST(ScanTableSnapshotTest, EmptySnapshotMergesNothing) {
    FakePlatform platform;
    NetworkTable table(platform.Get());
    ASSERT_TRUE(MergeScanSnapshot(table, ScanSnapshot{}));
    EXPECT_EQ(table.RowCount(), 0u);

    // A WZC block is read within its stated length only.
    const std::vector<std::uint8_t> wzc =
        test::MakeWzcBlock({{.ssid = "A", .rssi = -50}, {.ssid = "B", .rssi = -50}});
    ScanSnapshot snapshot;
    snapshot.WzcList = wzc.data();
    snapshot.WzcListLength = static_cast<std::uint32_t>(wzc.size() - 1);
    ASSERT_TRUE(MergeScanSnapshot(table, snapshot));
    EXPECT_EQ(table.RowCount(), 1u);
}

std::u16string WriteTestFile(const char* name, const std::string& content) {
    const std::string path = std::string(ZEMBRIN_TEST_OUT) + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return std::u16string(path.begin(), path.end());
}

TEST(ScanTableSnapshotTest, VendorListFile) {
    OuiDatabase database;
    const std::u16string path =
        WriteTestFile("scan_vendors.txt", "00-1A-2B   (hex)\t\tExample Corp\r\n");
    ASSERT_TRUE(LoadVendorListFile(database, path));
    const std::optional<std::string_view> name = database.Lookup({0x00, 0x1A, 0x2B});
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, "Example Corp");

    // A missing or empty file leaves the loaded list alone.
    EXPECT_FALSE(LoadVendorListFile(database, path + u".missing"));
    EXPECT_FALSE(LoadVendorListFile(database, WriteTestFile("scan_vendors_empty.txt", "")));
    EXPECT_FALSE(LoadVendorListFile(database, u""));
    EXPECT_TRUE(database.Lookup({0x00, 0x1A, 0x2B}).has_value());

    const std::u16string listPath = VendorListPath();
    EXPECT_EQ(listPath, GetExeFolder() + u"\\oui.txt");
}

}  // namespace
}  // namespace zembrin
