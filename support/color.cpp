#include "support/color.h"

#include <algorithm>

namespace zembrin {

namespace {

// Rounds toward minus infinity; divisor above 0.
std::int64_t FloorDivide(std::int64_t dividend, std::int64_t divisor) {
    const std::int64_t quotient = dividend / divisor;
    return (dividend % divisor != 0 && dividend < 0) ? quotient - 1 : quotient;
}

// current + (next - current) * fraction / denominator, truncated. The result lies between the
// two components, so truncating toward zero is rounding down.
std::uint32_t Blend(std::uint32_t current,
                    std::uint32_t next,
                    std::int64_t fraction,
                    std::int64_t denominator,
                    int shift) {
    const std::int64_t from = (current >> shift) & 0xFF;
    const std::int64_t to = (next >> shift) & 0xFF;
    const std::int64_t value = from + FloorDivide((to - from) * fraction, denominator);
    return static_cast<std::uint32_t>(value) << shift;
}

}  // namespace

// The position along the palette is f = position / range over m = n - 1 intervals: interval
// k = trunc(m * f) (the last one for f = 1), and t = m * f - k within it. Worked out in exact
// integer arithmetic, so that a colour does not depend on how a build rounds floating point
// (x87 extended precision turns 255 / 3 into 84.999...).
std::uint32_t InterpolateColor(std::span<const std::uint32_t> palette, int position, int range) {
    if (palette.empty()) {
        return 0;
    }
    if (palette.size() == 1) {
        return palette[0];
    }
    const std::int64_t denominator = range > 0 ? range : 1;
    const std::int64_t at = range > 0 ? std::clamp(position, 0, range) : 0;
    const std::int64_t intervals = static_cast<std::int64_t>(palette.size()) - 1;
    const std::int64_t k = std::min(intervals * at / denominator, intervals - 1);
    const std::int64_t fraction = intervals * at - k * denominator;  // t = fraction / denominator
    const std::uint32_t current = palette[static_cast<std::size_t>(k)];
    const std::uint32_t next = palette[static_cast<std::size_t>(k) + 1];
    return Blend(current, next, fraction, denominator, 0) |
           Blend(current, next, fraction, denominator, 8) |
           Blend(current, next, fraction, denominator, 16);
}

}  // namespace zembrin
