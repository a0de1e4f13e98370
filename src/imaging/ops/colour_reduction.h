#pragma once

// Reducing a 24-bit picture to an adaptive palette while it stays 24-bit.

#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>

namespace parvello {

enum class Dithering : std::uint8_t { Off, On };

inline constexpr int MinPaletteColours = 2;
inline constexpr int MaxPaletteColours = 256;

// Every pixel takes the colour of an adaptive palette of at most `maxColours` colours (clamped
// to 2..256: at most 256 also honours a larger request). A picture that already has that few
// colours is left exactly as it is, as is a black-and-white picture.
//
// Dithering is on by default: the quantiser's dithering is edge-aware and leaves areas whose
// colour is in the palette untouched, so the flat parts of a screenshot stay clean while
// gradients and photos lose their banding. Off gives slightly smaller compressed slides.
Status reduceColours(Picture& picture, int maxColours, Dithering dithering = Dithering::On);

} // namespace parvello
