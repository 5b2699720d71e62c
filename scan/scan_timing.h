// The scan cycle's rules for its refresh period and its beep: pure functions of the options so
// that the user-interface side only applies their answers.
#pragma once

#include <cstdint>
#include <optional>

namespace zembrin {

// The period used when the stored refresh rate is not a usable number of seconds.
constexpr std::int32_t kDefaultAutoRefreshRate = 10;
// The longest period a window timer takes, in milliseconds.
constexpr std::uint32_t kLongestTimerPeriod = 0x7FFFFFFF;

// AutoRefreshRate after a delivery: UpdateRate × 10 seconds when UpdateRate is above 0 (high 1
// = 10 s, medium 2 = 20 s, low 3 = 30 s), otherwise the stored rate unchanged. A product beyond
// the 32-bit range saturates.
std::int32_t RefreshRateAfterDelivery(std::int32_t updateRate, std::int32_t autoRefreshRate);

// The timer period after a delivery, in milliseconds: the rate in seconds × 1000 when
// AutoRefresh is on and the rate is above 0; none (the timer is not set) otherwise.
std::optional<std::uint32_t> TimerAfterDelivery(std::int32_t autoRefresh,
                                                std::int32_t autoRefreshRate);

// The timer period after a cycle that found no interface: the stored rate × 1000, whatever
// AutoRefresh says, so that the program keeps polling for an adapter. A rate of 0 or below would
// turn the poll into a busy loop (or a timer that never fires) and uses the default instead.
std::uint32_t TimerAfterEmptyCycle(std::int32_t autoRefreshRate);

// Whether a merge beeps: the option is on, the merge added rows, and it was not the first
// snapshot merged since start (resultCount counts that snapshot already).
bool ShouldBeepAfterMerge(std::int32_t beepOnNewNetwork,
                          std::uint32_t newEntryCount,
                          std::uint32_t resultCount);

}  // namespace zembrin
