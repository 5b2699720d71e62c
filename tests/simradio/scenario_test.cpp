#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "scenario.h"

namespace simradio {
namespace {

Scenario MustParse(const std::string& text) {
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ParseScenario(text, scenario, error)) << error;
    return scenario;
}

TEST(SimRadioScenario, InterfacesComeAndGoByCycle) {
    const Scenario s = MustParse(
        "loop 6\n"
        "interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10} description=\"Radio A\"\n"
        "interface 2 {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE} cycles=2-3,5-\n");
    ASSERT_EQ(s.interfaces.size(), 2u);
    EXPECT_EQ(GuidText(s.interfaces[0].guid), "{01020304-0506-0708-090A-0B0C0D0E0F10}");
    EXPECT_EQ(s.interfaces[0].guid.data4[7], 0x10);
    EXPECT_EQ(s.interfaces[0].description, "Radio A");
    const std::size_t expected[] = {1, 2, 2, 1, 2, 2, /* wraps: */ 1, 2};
    for (std::uint32_t cycle = 1; cycle <= 8; ++cycle) {
        EXPECT_EQ(InterfacesIn(s, cycle).size(), expected[cycle - 1]) << "cycle " << cycle;
    }
}

TEST(SimRadioScenario, AccessPointValuesPerCycleAndDefaults) {
    const Scenario s = MustParse(
        "interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10}\n"
        "ap 1 ssid=\"Caf\\xE9 \\\"1\\\"\" bssid=00:1a:2B:3c:4D:5e rssi=-50/-70/-90 channel=6 "
        "auth=wpa2-psk cipher=ccmp rates=1*,5.5,54 phy=ht phys=ht,erp cycles=1-2\n"
        "ap 1 ssidhex=00FF41 ssidlen=40 khz=5180000 quality=33 signal=44 security=0 lists=bss\n");
    ASSERT_EQ(s.accessPoints.size(), 2u);
    const AccessPointDef& first = s.accessPoints[0];
    EXPECT_EQ(first.ssid, std::string("Caf\xE9 \"1\""));
    EXPECT_EQ(first.bssid[1], 0x1A);
    EXPECT_EQ(first.bssid[5], 0x5E);
    EXPECT_EQ(first.rates, (std::vector<std::uint16_t>{0x8002, 11, 108}));
    EXPECT_EQ(first.phys, (std::vector<std::uint32_t>{7, 6}));

    const std::vector<Heard> cycle2 = HeardBy(s, 1, 2);
    ASSERT_EQ(cycle2.size(), 2u);
    EXPECT_EQ(cycle2[0].rssi, -70);
    EXPECT_EQ(cycle2[0].linkQuality, 60u);  // derived from the RSSI
    EXPECT_EQ(cycle2[0].signalQuality, 60u);
    EXPECT_EQ(cycle2[0].frequency, 2437000u);
    EXPECT_TRUE(cycle2[0].security);  // derived from authentication and cipher
    EXPECT_EQ(cycle2[0].privacy, 0u);
    EXPECT_EQ(cycle2[0].authMode, 7u);

    const Heard& hidden = cycle2[1];
    EXPECT_EQ(hidden.ap->ssid, std::string("\x00\xFF\x41", 3));
    EXPECT_EQ(hidden.ap->ssidLength, 40u);
    EXPECT_EQ(hidden.frequency, 5180000u);
    EXPECT_EQ(hidden.ap->phy, 4u);  // 5 GHz default
    EXPECT_EQ(hidden.linkQuality, 33u);
    EXPECT_EQ(hidden.signalQuality, 44u);
    EXPECT_FALSE(hidden.security);
    EXPECT_EQ(hidden.privacy, 1u);

    ASSERT_EQ(HeardBy(s, 1, 3).size(), 1u);  // the first one is gone
    EXPECT_EQ(HeardBy(s, 1, 4).size(), 1u);
}

TEST(SimRadioScenario, FaultsMergeByEntryInterfaceAndCycle) {
    const Scenario s = MustParse(
        "interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10}\n"
        "interface 2 {01020304-0506-0708-090A-0B0C0D0E0F11}\n"
        "fault WlanGetAvailableNetworkList iface=1 code=access_denied\n"
        "fault WlanGetAvailableNetworkList cycles=2 code=87 block=300\n"
        "fault WlanGetAvailableNetworkList cycles=2 block=200 overclaim=3\n"
        "fault WlanEnumInterfaces cycles=3 nolist\n"
        "fault WlanCloseHandle cycles=5- crash\n");
    FaultEffect f = FaultsFor(s, "WlanGetAvailableNetworkList", 1, 1);
    EXPECT_EQ(f.code, 5u);
    EXPECT_EQ(f.blockMs, 0u);
    f = FaultsFor(s, "WlanGetAvailableNetworkList", 1, 2);
    EXPECT_EQ(f.code, 5u);  // the first code given wins
    EXPECT_EQ(f.blockMs, 500u);
    EXPECT_EQ(f.overclaim, 3u);
    f = FaultsFor(s, "WlanGetAvailableNetworkList", 2, 1);
    EXPECT_FALSE(f.code.has_value());
    EXPECT_TRUE(FaultsFor(s, "WlanEnumInterfaces", 0, 3).noList);
    EXPECT_FALSE(FaultsFor(s, "WlanEnumInterfaces", 0, 4).noList);
    EXPECT_FALSE(FaultsFor(s, "WlanCloseHandle", 0, 4).crash);
    EXPECT_TRUE(FaultsFor(s, "WlanCloseHandle", 0, 5).crash);
}

TEST(SimRadioScenario, ErrorsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } const cases[] = {
        {"interface 1 {nonsense}\n", "line 1:"},
        {"interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10}\nap 2 ssid=x\n", "line 2:"},
        {"interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10}\n\nap 1 rsi=-5\n", "line 3:"},
        {"interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10}\n"
         "ap 1 ssid=\"123456789012345678901234567890123\"\n",
         "line 2:"},
        {"interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10}\nap 1 wzclen=100\n", "line 2:"},
        {"interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10}\nap 1 ssid=\"open\n", "line 2:"},
        {"fault WlanConnect code=5\n", "line 1:"},
        {"fault 5 code=5\n", "line 1:"},
        {"# fine\nloop x\n", "line 2:"},
        {"interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10} cycles=0-3\n", "line 1:"},
        {"interface 1 {01020304-0506-0708-090A-0B0C0D0E0F10} cycles=5-3\n", "line 1:"},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        std::string error;
        EXPECT_FALSE(ParseScenario(c.text, scenario, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
        EXPECT_TRUE(scenario.interfaces.empty());
    }
}

TEST(SimRadioScenario, DemoPlaysWithChurnOnBothBands) {
    std::ifstream file(SIMRADIO_DEMO, std::ios::binary);
    ASSERT_TRUE(file) << SIMRADIO_DEMO;
    std::stringstream text;
    text << file.rdbuf();
    const Scenario s = MustParse(text.str());
    EXPECT_GE(s.accessPoints.size(), 25u);
    std::set<std::string> heard[13];
    bool fiveGhz = false;
    bool twoGhz = false;
    for (std::uint32_t cycle = 1; cycle <= 12; ++cycle) {
        for (const InterfaceDef* def : InterfacesIn(s, cycle)) {
            for (const Heard& h : HeardBy(s, def->number, cycle)) {
                heard[cycle].insert(h.ap->ssid);
                (h.frequency > 3000000 ? fiveGhz : twoGhz) = true;
            }
        }
    }
    EXPECT_TRUE(fiveGhz);
    EXPECT_TRUE(twoGhz);
    // Networks appear and disappear between cycles.
    int changes = 0;
    for (std::uint32_t cycle = 2; cycle <= 12; ++cycle) {
        changes += heard[cycle] != heard[cycle - 1];
    }
    EXPECT_GE(changes, 5);
    EXPECT_EQ(InterfacesIn(s, 13).size(), InterfacesIn(s, 1).size());  // the loop
}

}  // namespace
}  // namespace simradio
