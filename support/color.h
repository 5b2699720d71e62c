// Colour interpolation across a palette (colours as 0x00BBGGRR).
#pragma once

#include <cstdint>
#include <span>

namespace zembrin {

// The colour at position of range along the palette, each of red, green and blue interpolated
// linearly between the two neighbouring palette colours and truncated. A one-colour palette
// gives that colour, an empty one black. Positions outside 0..range are held at the ends, and a
// range of 0 or below counts as the start of the palette.
std::uint32_t InterpolateColor(std::span<const std::uint32_t> palette, int position, int range);

}  // namespace zembrin
