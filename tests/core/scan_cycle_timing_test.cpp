#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "scan/scan_timing.h"

namespace zembrin {
namespace {

struct RateCase {
    std::int32_t updateRate;
    std::int32_t storedRate;
    std::int32_t expected;
};

TEST(ScanCycleTiming, RateFollowsUpdateRateOnlyWhenPositive) {
    const RateCase cases[] = {
        {1, 10, 10},   // high
        {2, 10, 20},   // medium
        {3, 10, 30},   // low: the period becomes 30 s
        {0, 45, 45},   // no update rate: the stored rate stays
        {-1, 45, 45},  // a negative one from an edited settings file as well
        {3, 45, 30},
        {std::numeric_limits<std::int32_t>::max(), 10, std::numeric_limits<std::int32_t>::max()},
        {214748365, 10, std::numeric_limits<std::int32_t>::max()},  // × 10 leaves the range
    };
    for (const RateCase& c : cases) {
        EXPECT_EQ(RefreshRateAfterDelivery(c.updateRate, c.storedRate), c.expected)
            << "UpdateRate " << c.updateRate << ", stored " << c.storedRate;
    }
}

TEST(ScanCycleTiming, DeliveryArmsTimerOnlyWithAutoRefreshAndPositiveRate) {
    EXPECT_EQ(TimerAfterDelivery(1, 10), std::optional<std::uint32_t>(10000));
    EXPECT_EQ(TimerAfterDelivery(1, 45), std::optional<std::uint32_t>(45000));
    EXPECT_EQ(TimerAfterDelivery(0, 10), std::nullopt);  // one cycle, then no more
    EXPECT_EQ(TimerAfterDelivery(1, 0), std::nullopt);
    EXPECT_EQ(TimerAfterDelivery(1, -5), std::nullopt);
    // Beyond the longest period a timer takes, the period is cut, not wrapped.
    EXPECT_EQ(TimerAfterDelivery(1, 3000000), std::optional<std::uint32_t>(kLongestTimerPeriod));
}

TEST(ScanCycleTiming, EmptyCycleAlwaysPollsAndNeverBusyLoops) {
    EXPECT_EQ(TimerAfterEmptyCycle(10), 10000u);
    EXPECT_EQ(TimerAfterEmptyCycle(45), 45000u);
    EXPECT_EQ(TimerAfterEmptyCycle(0), 10000u);
    EXPECT_EQ(TimerAfterEmptyCycle(-30), 10000u);
    EXPECT_EQ(TimerAfterEmptyCycle(std::numeric_limits<std::int32_t>::max()), kLongestTimerPeriod);
}

TEST(ScanCycleTiming, BeepNeverForTheFirstSnapshot) {
    struct Case {
        std::int32_t option;
        std::uint32_t added;
        std::uint32_t resultCount;
        bool beeps;
    } const cases[] = {
        {1, 25, 1, false},  // the first snapshot after start, however many rows it adds
        {1, 1, 2, true},    // the second snapshot (second interface of the first cycle)
        {1, 0, 5, false},   // nothing new
        {0, 3, 5, false},   // option off
        {1, 3, 5, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShouldBeepAfterMerge(c.option, c.added, c.resultCount), c.beeps)
            << c.option << " " << c.added << " " << c.resultCount;
    }
}

}  // namespace
}  // namespace zembrin
