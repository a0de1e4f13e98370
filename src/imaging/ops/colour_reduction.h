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
//
// The quantiser works on the calling thread alone: the palette it finds depends on how its work
// is split among threads, and a picture must give the same slide (the same saved bytes) however
// many cores the machine has and however many slides are reduced at once. Callers that reduce
// many pictures run one reduction per core.
Status reduceColours(Picture& picture, int maxColours, Dithering dithering = Dithering::On);

// The quantiser's effort (libimagequant's speed: 1 searches longest, 10 least) and its
// dithering level (0 to 1).
struct QuantiserEffort {
    int speed = 0;
    float dithering = 0.0f;
};

// What reduceColours uses with and without dithering, chosen by measurement on screenshot
// slides (bench/README.md, "Compressed slides"). From speed 8 on the quantiser drops its edge
// map and dithers flat areas, which only matters with dithering.
inline constexpr QuantiserEffort DitheredEffort{7, 1.0f};
inline constexpr QuantiserEffort PlainEffort{8, 0.0f};

// reduceColours with the effort given, for measuring other choices.
Status reduceColours(Picture& picture, int maxColours, QuantiserEffort effort);

} // namespace parvello
