#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "scan/wzc_candidate.h"

namespace zembrin {
namespace {

void Put32(std::array<std::uint8_t, kWzcRecordLength>& record,
           std::size_t offset,
           std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

TEST(ScanCycleWzcCandidate, ReadsTheTwoPairsLittleEndian) {
    std::array<std::uint8_t, kWzcRecordLength> record{};
    Put32(record, 0, 0x11111111);  // the GUID text address is not a candidate
    Put32(record, 64, 101);
    Put32(record, 68, 0x00AB1000);
    Put32(record, 72, 0x12345678);
    Put32(record, 76, 0x9ABCDEF0);
    const auto candidates = ReadWzcCandidates(record);
    EXPECT_EQ(candidates[0].length, 101u);
    EXPECT_EQ(candidates[0].address, 0x00AB1000u);
    EXPECT_EQ(candidates[1].length, 0x12345678u);
    EXPECT_EQ(candidates[1].address, 0x9ABCDEF0u);
}

TEST(ScanCycleWzcCandidate, ChoosesTheFirstQualifyingCandidate) {
    const std::uint32_t kReadable = 0x00500000;
    const std::uint32_t kUnreadable = 0x00600000;
    struct Case {
        const char* name;
        WzcCandidate first;
        WzcCandidate second;
        std::optional<std::size_t> chosen;
    } const cases[] = {
        {"both qualify: the first wins", {200, kReadable}, {300, kReadable}, 0},
        {"length 100 is not above 100", {100, kReadable}, {300, kReadable}, 1},
        {"length 101 is", {101, kReadable}, {300, kReadable}, 0},
        {"address 4096 is too low", {200, 4096}, {300, kReadable}, 1},
        {"address 4097 is not", {200, 4097}, {0, 0}, 0},
        {"address 0", {200, 0}, {300, kReadable}, 1},
        {"unreadable address", {200, kUnreadable}, {300, kReadable}, 1},
        {"neither qualifies", {100, kReadable}, {200, kUnreadable}, std::nullopt},
        {"empty record", {0, 0}, {0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> probed;
        const WzcProbe probe = [&](std::uint32_t address) {
            probed.push_back(address);
            return address == kReadable || address == 4097;
        };
        const std::array<WzcCandidate, 2> candidates{c.first, c.second};
        EXPECT_EQ(ChooseWzcCandidate(candidates, probe), c.chosen) << c.name;
        // Only a candidate that passed the length and address tests is ever probed.
        for (std::uint32_t address : probed) {
            EXPECT_GT(address, kWzcLowestListAddress) << c.name;
        }
    }
}

TEST(ScanCycleWzcCandidate, NoProbeMeansNothingIsReadable) {
    const std::array<WzcCandidate, 2> candidates{WzcCandidate{200, 0x00500000},
                                                 WzcCandidate{300, 0x00600000}};
    EXPECT_EQ(ChooseWzcCandidate(candidates, WzcProbe()), std::nullopt);
}

}  // namespace
}  // namespace zembrin
