#include "scan/scan_timing.h"

#include <limits>

namespace zembrin {

namespace {

std::uint32_t SecondsToTimerPeriod(std::int32_t seconds) {
    const std::uint64_t period = static_cast<std::uint64_t>(seconds) * 1000;
    return period > kLongestTimerPeriod ? kLongestTimerPeriod : static_cast<std::uint32_t>(period);
}

}  // namespace

std::int32_t RefreshRateAfterDelivery(std::int32_t updateRate, std::int32_t autoRefreshRate) {
    if (updateRate <= 0) {
        return autoRefreshRate;
    }
    const std::int64_t rate = static_cast<std::int64_t>(updateRate) * 10;
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rate > kMost ? kMost : rate);
}

std::optional<std::uint32_t> TimerAfterDelivery(std::int32_t autoRefresh,
                                                std::int32_t autoRefreshRate) {
    if (autoRefresh == 0 || autoRefreshRate <= 0) {
        return std::nullopt;
    }
    return SecondsToTimerPeriod(autoRefreshRate);
}

std::uint32_t TimerAfterEmptyCycle(std::int32_t autoRefreshRate) {
    return SecondsToTimerPeriod(autoRefreshRate > 0 ? autoRefreshRate : kDefaultAutoRefreshRate);
}

bool ShouldBeepAfterMerge(std::int32_t beepOnNewNetwork,
                          std::uint32_t newEntryCount,
                          std::uint32_t resultCount) {
    return beepOnNewNetwork != 0 && newEntryCount > 0 && resultCount > 1;
}

}  // namespace zembrin
