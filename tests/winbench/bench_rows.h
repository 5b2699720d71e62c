// What the benchmarks under Wine share: an in-process timer and a generator of plausible
// network table rows.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "scan/network_entry.h"

namespace zembrin::bench {

// One second in FileTime units. MakeEntry moves each row's first detection back by i of them, so
// row 10 was first seen ten seconds before kStart.
inline constexpr FileTime kSecond = 10'000'000;
inline constexpr FileTime kStart = 133'600'000'000'000'000;  // a day in 2024

// Measures elapsed time from its construction with the performance counter. Each Milliseconds call
// reads the counter again, so one Timer can give several split times.
class Timer {
  public:
    Timer() {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        frequency_ = static_cast<double>(frequency.QuadPart);
        QueryPerformanceCounter(&start_);
    }
    double Milliseconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // Ticks since construction scaled to milliseconds: 3,000,000 ticks at a frequency of
        // 10,000,000 per second give 300.0.
        return static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 / frequency_;
    }

  private:
    double frequency_ = 1;
    LARGE_INTEGER start_{};
};

// Copies each char into one UTF-16 unit, which gives the right text only for ASCII input.
inline std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// A plausible access point; every row has its own key.
inline NetworkEntry MakeEntry(std::uint32_t i) {
    NetworkEntry entry;
    // Row 3 gets (3 * 7919) % 100000 = 23757. Every third row, from row 0 on, is upper-cased, so
    // row 3 becomes "NET-23757".
    std::string ssid = "Net-" + std::to_string((i * 7919u) % 100000u);
    if (i % 3 == 0) {
        std::transform(ssid.begin(), ssid.end(), ssid.begin(), ::toupper);
    }
    entry.Ssid.Assign(Ascii(ssid));
    entry.LastSignal = static_cast<std::uint16_t>(20 + (i * 37u) % 80u);
    entry.DetectionCount = 1 + i % 50;
    // The sum is LastSignal times DetectionCount: row 1 has 57 * 2 = 114.
    entry.SignalSum = entry.LastSignal * entry.DetectionCount;
    entry.AverageSignal = AverageOf(entry.SignalSum, entry.DetectionCount);
    entry.Connectable = i % 3 != 0;
    entry.PhyTypeCount = 2;
    entry.PhyTypes = {4, 6};
    entry.SecurityEnabled = i % 4 != 0;
    entry.AuthAlgorithm = 1 + i % 7;
    entry.CipherAlgorithm = i % 2 == 0 ? 4 : 0;
    entry.FirstDetection = kStart - i * kSecond;
    entry.LastDetection = kStart;
    // Bytes 2 to 4 carry the low 24 bits of i, so the addresses differ for every i below
    // 16,777,216.
    entry.MacAddress = {0x00,
                        0x1a,
                        static_cast<std::uint8_t>(i >> 16),
                        static_cast<std::uint8_t>(i >> 8),
                        static_cast<std::uint8_t>(i),
                        0x42};
    entry.Rssi = -30 - static_cast<std::int32_t>(i % 60);
    entry.MaxSpeed = i % 5 == 0 ? 300 : 54;
    // Every fourth row is at 5180000. The rest step by 5000 through 13 values from 2412000, so row
    // 5 is at 2437000.
    entry.Frequency = i % 4 == 0 ? 5180000 : 2412000 + 5000 * (i % 13);
    entry.ChannelNumber = ChannelFromFrequency(entry.Frequency);
    entry.CompanyName.Assign(Ascii("Vendor " + std::to_string(i % 20)));
    return entry;
}

}  // namespace zembrin::bench
