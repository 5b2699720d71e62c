// Builders for the records a scan snapshot carries, and for WZC BSSID list blocks, for tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "scan/network_entry.h"
#include "scan/snapshot_records.h"

namespace zembrin::test {

inline SsidBytes MakeSsid(std::string_view text) {
    SsidBytes ssid;
    ssid.Length = static_cast<std::uint32_t>(text.size());
    for (std::size_t i = 0; i < text.size() && i < ssid.Bytes.size(); ++i) {
        ssid.Bytes[i] = static_cast<std::uint8_t>(text[i]);
    }
    return ssid;
}

struct AvailableSpec {
    std::string_view ssid{};
    std::int32_t security = 0;
    std::uint32_t auth = 0;
    std::uint32_t cipher = 0;
    std::int32_t connectable = 1;
    std::initializer_list<std::uint32_t> phyTypes = {};
    std::uint32_t quality = 0;
    bool profile = false;
};

inline AvailableNetworkRecord MakeAvailable(const AvailableSpec& spec) {
    AvailableNetworkRecord record;
    record.HasProfileName = spec.profile;
    record.Ssid = MakeSsid(spec.ssid);
    record.NetworkConnectable = spec.connectable;
    record.SecurityEnabled = spec.security;
    record.DefaultAuthAlgorithm = spec.auth;
    record.DefaultCipherAlgorithm = spec.cipher;
    record.NumberOfPhyTypes = static_cast<std::uint32_t>(spec.phyTypes.size());
    std::size_t i = 0;
    for (std::uint32_t phy : spec.phyTypes) {
        if (i < record.PhyTypes.size()) {
            record.PhyTypes[i++] = phy;
        }
    }
    record.SignalQuality = spec.quality;
    return record;
}

struct BssSpec {
    std::string_view ssid{};
    MacBytes mac{};
    std::uint32_t phy = 0;
    std::int32_t rssi = 0;
    std::uint32_t quality = 0;
    std::uint32_t frequency = 0;
    std::initializer_list<std::uint16_t> rates = {};
};

// A MAC address of one maker, numbered: a distinct address for each number below 2^24.
inline MacBytes NumberedMac(int number) {
    return {0x00,
            0x1A,
            0x2B,
            static_cast<std::uint8_t>(number >> 16),
            static_cast<std::uint8_t>(number >> 8),
            static_cast<std::uint8_t>(number)};
}

inline BssRecord MakeBss(const BssSpec& spec) {
    BssRecord record;
    record.Ssid = MakeSsid(spec.ssid);
    record.Bssid = spec.mac;
    record.PhyType = spec.phy;
    record.Rssi = spec.rssi;
    record.LinkQuality = spec.quality;
    record.CenterFrequency = spec.frequency;
    record.RateSetLength = static_cast<std::uint32_t>(spec.rates.size());
    std::size_t i = 0;
    for (std::uint16_t rate : spec.rates) {
        record.RateSet[i++] = rate;
    }
    return record;
}

struct WzcSpec {
    MacBytes mac{};
    std::string_view ssid{};
    std::uint32_t privacy = 1;
    std::int32_t rssi = 0;
    std::uint32_t frequency = 0;
    std::array<std::uint8_t, 8> rates{};
    std::uint32_t authMode = 0;
    std::uint32_t length = kWzcMinRecordLength;  // the record's length field and size
    std::optional<std::uint32_t> ssidLength{};   // when the length field differs from the text
};

inline void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A WZC BSSID list block holding the records one after another; the count field says
// `count` when given, else the number of records.
inline std::vector<std::uint8_t> MakeWzcBlock(std::initializer_list<WzcSpec> records,
                                              std::optional<std::uint32_t> count = {}) {
    std::vector<std::uint8_t> block(kWzcBlockHeaderLength, 0xCC);
    PutU32(block, 0, count.value_or(static_cast<std::uint32_t>(records.size())));
    for (const WzcSpec& spec : records) {
        const std::size_t start = block.size();
        block.resize(start + std::max<std::size_t>(spec.length, kWzcMinRecordLength), 0xEE);
        PutU32(block, start, spec.length);
        std::copy(spec.mac.begin(), spec.mac.end(), block.begin() + start + kWzcRecordMacOffset);
        PutU32(block, start + kWzcRecordSsidLengthOffset,
               spec.ssidLength.value_or(static_cast<std::uint32_t>(spec.ssid.size())));
        std::fill_n(block.begin() + start + kWzcRecordSsidOffset, kMaxSsidLength, 0);
        std::copy(spec.ssid.begin(), spec.ssid.end(), block.begin() + start + kWzcRecordSsidOffset);
        PutU32(block, start + kWzcRecordPrivacyOffset, spec.privacy);
        PutU32(block, start + kWzcRecordRssiOffset, static_cast<std::uint32_t>(spec.rssi));
        PutU32(block, start + kWzcRecordFrequencyOffset, spec.frequency);
        std::copy(spec.rates.begin(), spec.rates.end(),
                  block.begin() + start + kWzcRecordRatesOffset);
        PutU32(block, start + kWzcRecordAuthModeOffset, spec.authMode);
        if (spec.length < kWzcMinRecordLength) {
            // A short record keeps at least its length field.
            block.resize(start + std::max<std::size_t>(spec.length, 4));
        }
    }
    return block;
}

}  // namespace zembrin::test
