// Finding the BSSID list in the interface record the WZC service fills in: the record carries two
// (length, address) pairs at fixed offsets, and the service's version decides which of them holds
// the list. The rule that picks one is pure; the readability probe is the caller's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace zembrin {

// The interface record exchanged with the service (its 32-bit layout): zero-filled before each
// query, the GUID text address in the first four bytes.
constexpr std::size_t kWzcRecordLength = 104;
// Where the two candidate pairs lie in the record: length first, then address.
constexpr std::size_t kWzcFirstCandidateOffset = 64;
constexpr std::size_t kWzcSecondCandidateOffset = 72;
// A candidate qualifies when its length is above this many bytes and this many bytes can be
// read at its address.
constexpr std::uint32_t kWzcProbeLength = 100;
// Addresses at or below this are never a list (the first page of the address space).
constexpr std::uint32_t kWzcLowestListAddress = 4096;

// One (length, address) pair of the record, both 32-bit values of the service's interface.
struct WzcCandidate {
    std::uint32_t length = 0;
    std::uint32_t address = 0;
};

// The two pairs of a record, in the order they are tried.
std::array<WzcCandidate, 2> ReadWzcCandidates(
    std::span<const std::uint8_t, kWzcRecordLength> record);

// Answers whether kWzcProbeLength bytes can be read at an address without a fault.
using WzcProbe = std::function<bool(std::uint32_t address)>;

// The index of the first candidate whose length is above kWzcProbeLength, whose address is above
// kWzcLowestListAddress and whose first kWzcProbeLength bytes the probe can read; none when
// neither qualifies. The probe is asked only for candidates that pass the first two tests.
std::optional<std::size_t> ChooseWzcCandidate(std::span<const WzcCandidate> candidates,
                                              const WzcProbe& probe);

}  // namespace zembrin
