// What the merge reads from one scan snapshot, in the core's own terms. The wireless back end's
// adapter copies these fields out of the operating system's lists (the WLAN available-network
// and BSS lists); the WZC BSSID list arrives as its raw block and is walked here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zembrin {

inline constexpr std::size_t kMaxSsidLength = 32;  // bytes
inline constexpr std::size_t kMaxRateCount = 126;  // entries of a WLAN rate set

// The SSID bytes of a record; Length may claim more than the 32 bytes that exist, the merge
// reads at most 32.
struct SsidBytes {
    std::uint32_t Length = 0;
    std::array<std::uint8_t, kMaxSsidLength> Bytes{};
};

// One record of the WLAN available-network list.
struct AvailableNetworkRecord {
    bool HasProfileName = false;  // strProfileName is not empty
    SsidBytes Ssid;               // dot11Ssid
    std::int32_t NetworkConnectable = 0;
    std::uint32_t NumberOfPhyTypes = 0;
    std::array<std::uint32_t, 8> PhyTypes{};
    std::uint32_t SignalQuality = 0;  // wlanSignalQuality, 0-100
    std::int32_t SecurityEnabled = 0;
    std::uint32_t DefaultAuthAlgorithm = 0;
    std::uint32_t DefaultCipherAlgorithm = 0;
};

// One record of the WLAN BSS list.
struct BssRecord {
    SsidBytes Ssid;  // dot11Ssid
    std::array<std::uint8_t, 6> Bssid{};
    std::uint32_t PhyType = 0;  // dot11BssPhyType
    std::int32_t Rssi = 0;      // lRssi, dBm
    std::uint32_t LinkQuality = 0;
    std::uint32_t CenterFrequency = 0;  // ulChCenterFrequency, kHz
    std::uint32_t RateSetLength = 0;    // wlanRateSet.uRateSetLength
    std::array<std::uint16_t, kMaxRateCount> RateSet{};
};

// One record of a WZC BSSID list block.
struct WzcBssidRecord {
    std::array<std::uint8_t, 6> MacAddress{};
    SsidBytes Ssid;
    std::uint32_t Privacy = 0;                     // 1 = no encryption
    std::int32_t Rssi = 0;                         // dBm
    std::uint32_t Frequency = 0;                   // kHz
    std::array<std::uint8_t, 8> SupportedRates{};  // 500 kbit/s units, bit 7 = basic rate
    std::uint32_t AuthenticationMode = 0;
};

// Byte layout of the WZC BSSID list block (little-endian): a 32-bit record count at 0, the
// records from byte 8, each starting with its own 32-bit length.
inline constexpr std::size_t kWzcBlockHeaderLength = 8;
inline constexpr std::size_t kWzcRecordMacOffset = 8;
inline constexpr std::size_t kWzcRecordSsidLengthOffset = 16;
inline constexpr std::size_t kWzcRecordSsidOffset = 20;
inline constexpr std::size_t kWzcRecordPrivacyOffset = 52;
inline constexpr std::size_t kWzcRecordRssiOffset = 56;
inline constexpr std::size_t kWzcRecordFrequencyOffset = 76;
inline constexpr std::size_t kWzcRecordRatesOffset = 100;
inline constexpr std::size_t kWzcRecordAuthModeOffset = 148;
// The shortest record that holds every field read.
inline constexpr std::size_t kWzcMinRecordLength = 152;

// The records of a WZC BSSID list block, in order. The walk reads nothing outside `block`: it
// ends at a record whose length field does not fit, whose length is shorter than
// kWzcMinRecordLength or runs past the block's end, or when the count claims more records than
// the block holds.
std::vector<WzcBssidRecord> ReadWzcBssidList(std::span<const std::uint8_t> block);

// The three lists of one snapshot; an absent list is nothing, an empty one is an empty span.
// The spans belong to the caller and are read only while the merge runs.
struct SnapshotLists {
    std::optional<std::span<const AvailableNetworkRecord>> AvailableList{};
    std::optional<std::span<const BssRecord>> BssList{};
    std::optional<std::span<const std::uint8_t>> WzcList{};
};

}  // namespace zembrin
