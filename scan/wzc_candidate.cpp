#include "scan/wzc_candidate.h"

namespace zembrin {

namespace {

std::uint32_t ReadLittleEndian32(std::span<const std::uint8_t, kWzcRecordLength> record,
                                 std::size_t offset) {
    return static_cast<std::uint32_t>(record[offset]) |
           static_cast<std::uint32_t>(record[offset + 1]) << 8 |
           static_cast<std::uint32_t>(record[offset + 2]) << 16 |
           static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

}  // namespace

std::array<WzcCandidate, 2> ReadWzcCandidates(
    std::span<const std::uint8_t, kWzcRecordLength> record) {
    return {WzcCandidate{ReadLittleEndian32(record, kWzcFirstCandidateOffset),
                         ReadLittleEndian32(record, kWzcFirstCandidateOffset + 4)},
            WzcCandidate{ReadLittleEndian32(record, kWzcSecondCandidateOffset),
                         ReadLittleEndian32(record, kWzcSecondCandidateOffset + 4)}};
}

std::optional<std::size_t> ChooseWzcCandidate(std::span<const WzcCandidate> candidates,
                                              const WzcProbe& probe) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const WzcCandidate& candidate = candidates[i];
        if (candidate.length > kWzcProbeLength && candidate.address > kWzcLowestListAddress &&
            probe && probe(candidate.address)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace zembrin
