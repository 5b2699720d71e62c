#include "support/color.h"

#include <algorithm>

namespace zembrin {

namespace {

std::uint32_t Component(std::uint32_t color, int shift) {
    return (color >> shift) & 0xFF;
}

std::uint32_t Blend(std::uint32_t current, std::uint32_t next, double t, int shift) {
    const double from = Component(current, shift);
    const double to = Component(next, shift);
    const double value = (to - from) * t + from;
    return static_cast<std::uint32_t>(std::clamp(value, 0.0, 255.0)) << shift;
}

}  // namespace

std::uint32_t InterpolateColor(std::span<const std::uint32_t> palette, int position, int range) {
    if (palette.empty()) {
        return 0;
    }
    if (palette.size() == 1) {
        return palette[0];
    }
    const double f = range > 0 ? std::clamp(static_cast<double>(position) / range, 0.0, 1.0) : 0.0;
    const double m = static_cast<double>(palette.size() - 1);
    const std::size_t last = palette.size() - 2;
    const std::size_t k = std::min(static_cast<std::size_t>(m * f), last);
    const double t = m * (f - static_cast<double>(k) / m);
    const std::uint32_t current = palette[k];
    const std::uint32_t next = palette[k + 1];
    return Blend(current, next, t, 0) | Blend(current, next, t, 8) | Blend(current, next, t, 16);
}

}  // namespace zembrin
