// The WLAN and WZC back ends against the simulated radio in the system folder: loading, the
// exact arguments of each call, the client handle's lifetime, and locating the WZC BSSID list.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scan/wlan_api_win.h"
#include "scan/wzc_api_win.h"
#include "support/system_win.h"
#include "tests/simradio/sim_radio_control.h"
#include "tests/win/sim_radio_test.h"

namespace zembrin {
namespace {

using simradio::Control;

constexpr char kOneInterface[] =
    "interface 1 {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} description=\"Radio\"\n"
    "ap 1 ssid=Home bssid=00:11:22:33:44:55 rssi=-50\n";

using ScanBackendTest = test::SimRadioTest;
using test::BeforeVista;
using test::LoadClientWithoutBssList;
using test::LoadNothing;
using test::Vista;

TEST_F(ScanBackendTest, CallsCarryTheirExactArguments) {
    Play(kOneInterface);
    WlanApiTable api;
    struct Case {
        bool (*version)();
        const char* open;
    } const cases[] = {
        {Vista, "WlanOpenHandle version=2 reserved=null -> 0 h1"},
        {BeforeVista, "WlanOpenHandle version=1 reserved=null -> 0 h2"},
    };
    for (const Case& c : cases) {
        WlanClient client(api, c.version);
        client.Open();
        ASSERT_TRUE(client.IsOpen());
        EXPECT_EQ(Control::Calls("WlanOpenHandle").back(), c.open);
    }

    WlanClient client(api, Vista);
    client.Open();
    auto borrow = client.Use(client.Generation());
    ASSERT_TRUE(borrow);
    WLAN_INTERFACE_INFO_LIST* interfaces = nullptr;
    ASSERT_EQ(api.EnumInterfaces(borrow.Handle(), &interfaces), 0u);
    ASSERT_NE(interfaces, nullptr);
    ASSERT_EQ(interfaces->dwNumberOfItems, 1u);
    const GUID guid = interfaces->InterfaceInfo[0].InterfaceGuid;
    WLAN_BSS_LIST* bss = nullptr;
    WLAN_AVAILABLE_NETWORK_LIST* available = nullptr;
    EXPECT_EQ(api.GetNetworkBssList(borrow.Handle(), guid, &bss), 0u);
    EXPECT_EQ(api.GetAvailableNetworkList(borrow.Handle(), guid, &available), 0u);
    EXPECT_EQ(api.Scan(borrow.Handle(), guid), 0u);
    ASSERT_NE(bss, nullptr);
    ASSERT_NE(available, nullptr);
    EXPECT_EQ(bss->dwNumberOfItems, 1u);
    EXPECT_EQ(bss->wlanBssEntries[0].lRssi, -50);
    EXPECT_EQ(available->dwNumberOfItems, 1u);
    EXPECT_EQ(Control::Outstanding(), 3u);
    api.FreeMemory(bss);
    api.FreeMemory(available);
    api.FreeMemory(interfaces);
    api.FreeMemory(nullptr);  // not passed on
    EXPECT_EQ(Control::Outstanding(), 0u);

    const std::vector<std::string> expected = {
        "WlanEnumInterfaces h3 reserved=null -> 0 items=1 cycle=1",
        "WlanGetNetworkBssList h3 {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} ssid=null type=3 "
        "security=0 reserved=null -> 0 items=1",
        "WlanGetAvailableNetworkList h3 {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} flags=3 "
        "reserved=null -> 0 items=1",
        "WlanScan h3 {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} ssid=null ie=null reserved=null -> 0",
        "WlanFreeMemory bss",
        "WlanFreeMemory available",
        "WlanFreeMemory interfaces",
    };
    std::vector<std::string> lines = Control::LogLines();
    const auto third =
        std::find(lines.begin(), lines.end(), "WlanOpenHandle version=2 reserved=null -> 0 h3");
    ASSERT_NE(third, lines.end());
    EXPECT_EQ(std::vector<std::string>(third + 1, lines.end()), expected);
}

TEST_F(ScanBackendTest, CloseWaitsForTheCallThatBorrowedTheHandle) {
    Play(kOneInterface);
    WlanApiTable api;
    WlanClient client(api, Vista);
    client.Open();
    const unsigned first = client.Generation();
    {
        auto borrow = client.Use(first);
        ASSERT_TRUE(borrow);
        client.Close();  // the user-interface thread closes while the worker is in a call
        EXPECT_FALSE(client.IsOpen());
        EXPECT_TRUE(Control::Calls("WlanCloseHandle").empty());
        EXPECT_FALSE(client.Use(first));  // the next call of that cycle is not made
        WLAN_INTERFACE_INFO_LIST* list = nullptr;
        EXPECT_EQ(api.EnumInterfaces(borrow.Handle(), &list), 0u);  // still open for this one
        api.FreeMemory(list);
    }
    EXPECT_EQ(Control::Calls("WlanCloseHandle"),
              std::vector<std::string>{"WlanCloseHandle h1 reserved=null -> 0"});

    // A re-open (after a service restart) is a new generation: an old cycle stays out.
    client.Open();
    EXPECT_TRUE(client.IsOpen());
    EXPECT_FALSE(client.Use(first));
    const unsigned second = client.Generation();
    EXPECT_NE(second, first);
    EXPECT_TRUE(client.Use(second));
    client.Close();
    client.Close();  // closing twice closes once
    EXPECT_EQ(Control::Calls("WlanCloseHandle").size(), 2u);
    EXPECT_EQ(Control::Log().find("(closed)"), std::string::npos) << Control::Log();
}

TEST_F(ScanBackendTest, LibraryWithoutBssListSkipsOnlyThatCall) {
    Play(kOneInterface);
    WlanApiTable api(LoadClientWithoutBssList);
    WlanClient client(api, Vista);
    client.Open();
    auto borrow = client.Use(client.Generation());
    ASSERT_TRUE(borrow);
    WLAN_INTERFACE_INFO_LIST* interfaces = nullptr;
    ASSERT_EQ(api.EnumInterfaces(borrow.Handle(), &interfaces), 0u);
    const GUID guid = interfaces->InterfaceInfo[0].InterfaceGuid;
    WLAN_BSS_LIST* bss = nullptr;
    EXPECT_EQ(api.GetNetworkBssList(borrow.Handle(), guid, &bss), DWORD{ERROR_PROC_NOT_FOUND});
    EXPECT_EQ(bss, nullptr);
    WLAN_AVAILABLE_NETWORK_LIST* available = nullptr;
    EXPECT_EQ(api.GetAvailableNetworkList(borrow.Handle(), guid, &available), 0u);
    EXPECT_NE(available, nullptr);
    api.FreeMemory(available);
    api.FreeMemory(interfaces);
    EXPECT_TRUE(Control::Calls("WlanGetNetworkBssList").empty());
}

TEST(ScanBackendLoading, MissingLibraryFailsQuietlyAndIsTriedAgain) {
    test::MissingLoads() = 0;
    WlanApiTable wlan(LoadNothing);
    HANDLE handle = nullptr;
    EXPECT_EQ(wlan.OpenHandle(2, &handle), kWlanCallMissing);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(wlan.CloseHandle(reinterpret_cast<HANDLE>(1)), kWlanCallMissing);
    WLAN_INTERFACE_INFO_LIST* list = nullptr;
    EXPECT_NE(wlan.EnumInterfaces(reinterpret_cast<HANDLE>(1), &list), 0u);
    EXPECT_EQ(list, nullptr);
    wlan.FreeMemory(reinterpret_cast<void*>(0x1234));  // no entry point: nothing happens
    EXPECT_EQ(test::MissingLoads(), 4);                // every use tries the load again

    WzcApiTable wzc(LoadNothing);
    WzcKeyTable keys;
    EXPECT_EQ(wzc.EnumInterfaces(&keys), kWzcCallMissing);
    EXPECT_EQ(keys.count, 0u);
    WzcInterfaceRecord record;
    record.bytes.fill(0xAB);
    DWORD flags = 7;
    EXPECT_EQ(wzc.QueryInterface(&record, &flags), kWzcCallMissing);
    EXPECT_EQ(record.bytes[64], 0xAB);  // the record stays as it was
    EXPECT_EQ(flags, 7u);
}

TEST_F(ScanBackendTest, WzcQueryClearsTheRecordAndFindsTheList) {
    Play(
        "interface 1 {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} wzc=second decoy=100:readable\n"
        "interface 2 {11111111-2222-3333-4444-555555555555} decoy=300:noaccess\n"
        "ap 1 ssid=One\n"
        "ap 1 ssid=Two wzclen=200\n"
        "ap 2 ssid=Three\n");
    WzcApiTable wzc;
    WzcKeyTable keys;
    ASSERT_EQ(wzc.EnumInterfaces(&keys), 0u);
    ASSERT_EQ(keys.count, 2u);
    WzcInterfaceRecord record;
    record.bytes.fill(0xEE);
    DWORD flags = 0;
    const std::uint32_t expectedLength[] = {8 + 152 + 200, 8 + 152};
    for (DWORD i = 0; i < keys.count; ++i) {
        record.Prepare(keys.keys[i]);
        ASSERT_EQ(wzc.QueryInterface(&record, &flags), 0u);
        const std::optional<WzcBssidBlock> block = FindBssidList(record);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(block->length, expectedLength[i]);
        std::uint32_t count = 0;
        std::memcpy(&count, block->data, 4);
        EXPECT_EQ(count, i == 0 ? 2u : 1u);
        LocalFree(reinterpret_cast<HLOCAL>(const_cast<std::uint8_t*>(block->data)));
    }
    LocalFree(reinterpret_cast<HLOCAL>(keys.keys));
    const std::vector<std::string> queries = Control::Calls("WZCQueryInterface");
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0],
              "WZCQueryInterface server=null flags=0x0C000000 "
              "guid={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} record=zeroed outflags=0x0C000000 "
              "-> 0 items=2 slot=2");
    EXPECT_NE(queries[1].find("record=zeroed"), std::string::npos);
}

// A 104-byte record with two candidates, over memory of each kind.
TEST(ScanBackendFindBssidList, CandidateRules) {
    std::vector<std::uint8_t> readable(400, 0x5A);
    auto* noAccess =
        static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(noAccess, nullptr);
    // A block whose first 100 bytes straddle into an inaccessible page.
    auto* edge =
        static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 8192, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(VirtualAlloc(edge, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    auto address = [](const void* p) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
    };
    const std::uint32_t good = address(readable.data());
    struct Case {
        const char* name;
        std::uint32_t length1, address1, length2, address2;
        const void* expected;
        std::uint32_t expectedLength;
    } const cases[] = {
        {"first qualifies", 400, good, 300, good + 8, readable.data(), 400},
        {"length 100 rejected, second taken", 100, good, 300, good + 8, readable.data() + 8, 300},
        {"address 4096 rejected", 400, 4096, 300, good, readable.data(), 300},
        {"low address rejected", 400, 16, 300, good, readable.data(), 300},
        {"unreadable rejected without a fault", 400, address(noAccess), 300, good, readable.data(),
         300},
        {"partly readable rejected", 400, address(edge + 4096 - 50), 300, good, readable.data(),
         300},
        {"none", 100, good, 400, address(noAccess), nullptr, 0},
    };
    for (const Case& c : cases) {
        WzcInterfaceRecord record;
        record.Prepare(L"{GUID}");
        std::memcpy(&record.bytes[64], &c.length1, 4);
        std::memcpy(&record.bytes[68], &c.address1, 4);
        std::memcpy(&record.bytes[72], &c.length2, 4);
        std::memcpy(&record.bytes[76], &c.address2, 4);
        const std::optional<WzcBssidBlock> block = FindBssidList(record);
        if (c.expected == nullptr) {
            EXPECT_FALSE(block.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(block.has_value()) << c.name;
        EXPECT_EQ(static_cast<const void*>(block->data), c.expected) << c.name;
        EXPECT_EQ(block->length, c.expectedLength) << c.name;
    }
    VirtualFree(noAccess, 0, MEM_RELEASE);
    VirtualFree(edge, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace zembrin
