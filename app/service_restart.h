// The rules of the wireless service restart that do not need the system: which service, how
// long to wait for it to stop, and the text of a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zembrin {

// The wireless configuration service: the WLAN service on systems whose major version is above
// 5, Wireless Zero Configuration before.
inline constexpr std::u16string_view kWlanServiceName = u"Wlansvc";
inline constexpr std::u16string_view kWzcServiceName = u"WZCSVC";
std::u16string_view WirelessServiceName(bool vistaOrLater);

// How the restart waits for the stopped state: up to kStopPolls status queries, each after a
// pause of kStopPollPauseMs milliseconds. The start is tried when they run out all the same.
struct StopPolling {
    std::uint32_t polls;
    std::uint32_t pauseMs;
};
inline constexpr StopPolling kStopPolling{2500, 1};

// The longest text of the failure box, in characters.
inline constexpr std::size_t kMaxRestartFailureLength = 4095;

// The failure box's text from its format (string 13, "错误 %d 在服务重启: %s"): the first %d (or
// %u, %i) receives the code as a signed decimal number, the first %s the error text, "%%" gives
// "%"; anything else is copied as it stands, so a translated format cannot ask for arguments
// that are not there. Cut at kMaxRestartFailureLength characters.
std::u16string ComposeRestartFailure(std::u16string_view format,
                                     std::int32_t code,
                                     std::u16string_view errorText);

}  // namespace zembrin
