// The simulated radio's scenario: which wireless interfaces exist, what each hears in every scan
// cycle, and which calls misbehave. Read from a small line format (SCENARIOS.md); portable so
// that the reader is tested natively as well.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace simradio {

// A set of cycle numbers (from 1): "1-3,5,8-". Empty means every cycle.
class CycleSet {
  public:
    bool Contains(std::uint32_t cycle) const;
    bool Parse(std::string_view text);

  private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;  // inclusive; 0 = open end
};

// A value that may change from cycle to cycle: "-50/-55/-60" gives -50 in cycle 1, -55 in
// cycle 2, -60 in cycle 3, -50 in cycle 4 and so on.
template <typename T>
struct PerCycle {
    std::vector<T> values;
    bool Given() const { return !values.empty(); }
    T At(std::uint32_t cycle) const { return values[(cycle == 0 ? 0 : cycle - 1) % values.size()]; }
};

struct GuidValue {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    bool operator==(const GuidValue&) const = default;
};
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string GuidText(const GuidValue& guid);
bool ParseGuid(std::string_view text, GuidValue& guid);

enum class DecoyKind { None, Address, NoAccess, Readable };

struct InterfaceDef {
    int number = 0;
    GuidValue guid;
    std::string description;  // UTF-8
    CycleSet cycles;
    int wzcSlot = 1;  // which candidate pair of the WZC record carries the BSSID list
    DecoyKind decoy = DecoyKind::None;  // what the other pair carries
    std::uint32_t decoyLength = 0;
    std::uint32_t decoyAddress = 0;
};

enum class Lists { Both, Bss, Available };

struct AccessPointDef {
    int line = 0;
    int iface = 0;
    CycleSet cycles;
    std::string ssid;                         // raw bytes, at most 32
    std::optional<std::uint32_t> ssidLength;  // the length field, when it should lie
    std::array<std::uint8_t, 6> bssid{};
    PerCycle<std::int32_t> rssi;
    PerCycle<std::uint32_t> linkQuality;
    PerCycle<std::uint32_t> signalQuality;
    PerCycle<std::uint32_t> frequency;  // kHz
    std::vector<std::uint16_t> rates;   // 500 kbit/s units, bit 15 = basic rate
    std::uint32_t phy = 6;
    std::vector<std::uint32_t> phys;  // the network's PHY list; empty: {phy}
    std::uint32_t auth = 1;
    std::uint32_t cipher = 0;
    bool connectable = true;
    std::optional<bool> security;
    std::string profile;  // UTF-8
    Lists lists = Lists::Both;
    std::uint32_t wzcLength = 152;
    std::optional<std::uint32_t> privacy;
    std::optional<std::uint32_t> authMode;
};

struct FaultDef {
    std::string entry;
    int iface = 0;  // 0: any
    CycleSet cycles;
    std::optional<std::uint32_t> code;
    bool noList = false;
    std::uint32_t blockMs = 0;
    std::uint32_t overclaim = 0;
    bool crash = false;
};

struct Scenario {
    std::uint32_t loop = 0;  // 0: cycles count on for ever
    std::vector<InterfaceDef> interfaces;
    std::vector<AccessPointDef> accessPoints;
    std::vector<FaultDef> faults;
};

// Reads a scenario; on failure error says "line N: ..." and the scenario is unusable.
bool ParseScenario(std::string_view text, Scenario& scenario, std::string& error);

// What one access point sounds like in one cycle.
struct Heard {
    const AccessPointDef* ap = nullptr;
    std::int32_t rssi = 0;
    std::uint32_t linkQuality = 0;
    std::uint32_t signalQuality = 0;
    std::uint32_t frequency = 0;
    bool security = false;
    std::uint32_t privacy = 0;
    std::uint32_t authMode = 0;
};

// The cycle as the scenario counts it (wrapped by "loop").
std::uint32_t EffectiveCycle(const Scenario& scenario, std::uint32_t cycle);
std::vector<const InterfaceDef*> InterfacesIn(const Scenario& scenario, std::uint32_t cycle);
const InterfaceDef* FindInterface(const Scenario& scenario, const GuidValue& guid);
std::vector<Heard> HeardBy(const Scenario& scenario, int iface, std::uint32_t cycle);

// The faults of one call, merged: the first code given wins; blocks add up.
struct FaultEffect {
    std::optional<std::uint32_t> code;
    bool noList = false;
    std::uint32_t blockMs = 0;
    std::uint32_t overclaim = 0;
    bool crash = false;
};
FaultEffect FaultsFor(const Scenario& scenario,
                      std::string_view entry,
                      int iface,
                      std::uint32_t cycle);

}  // namespace simradio
