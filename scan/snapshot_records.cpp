#include "scan/snapshot_records.h"

#include <algorithm>

namespace zembrin {

namespace {

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

WzcBssidRecord ReadRecord(std::span<const std::uint8_t> record) {
    WzcBssidRecord out;
    std::copy_n(record.begin() + kWzcRecordMacOffset, out.MacAddress.size(),
                out.MacAddress.begin());
    out.Ssid.Length = ReadU32(record, kWzcRecordSsidLengthOffset);
    std::copy_n(record.begin() + kWzcRecordSsidOffset, out.Ssid.Bytes.size(),
                out.Ssid.Bytes.begin());
    out.Privacy = ReadU32(record, kWzcRecordPrivacyOffset);
    out.Rssi = static_cast<std::int32_t>(ReadU32(record, kWzcRecordRssiOffset));
    out.Frequency = ReadU32(record, kWzcRecordFrequencyOffset);
    std::copy_n(record.begin() + kWzcRecordRatesOffset, out.SupportedRates.size(),
                out.SupportedRates.begin());
    out.AuthenticationMode = ReadU32(record, kWzcRecordAuthModeOffset);
    return out;
}

}  // namespace

std::vector<WzcBssidRecord> ReadWzcBssidList(std::span<const std::uint8_t> block) {
    std::vector<WzcBssidRecord> records;
    if (block.size() < kWzcBlockHeaderLength) {
        return records;
    }
    const std::uint32_t count = ReadU32(block, 0);
    std::size_t offset = kWzcBlockHeaderLength;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t remaining = block.size() - offset;
        if (remaining < 4) {
            break;
        }
        const std::uint32_t length = ReadU32(block, offset);
        if (length < kWzcMinRecordLength || length > remaining) {
            break;
        }
        records.push_back(ReadRecord(block.subspan(offset, length)));
        offset += length;
    }
    return records;
}

}  // namespace zembrin
