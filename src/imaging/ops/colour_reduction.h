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
// Dithering is on by default: the error diffusion leaves pixels whose colour is in the palette
// untouched, and the colours of large flat areas are kept in the palette exactly, so the flat
// parts of a screenshot stay clean while gradients and photos lose their banding. Off gives
// slightly smaller compressed slides.
//
// The quantiser works on the calling thread alone: the palette it finds depends on how its work
// is split among threads, and a picture must give the same slide (the same saved bytes) however
// many cores the machine has and however many slides are reduced at once. Callers that reduce
// many pictures run one reduction per core.
Status reduceColours(Picture& picture, int maxColours, Dithering dithering = Dithering::On);

// How the palette is found and the picture mapped to it: libimagequant's speed (1 searches
// longest, 10 least) on all pixels or on one of every 2 x 2 (`sampled`), with up to
// `flatColours` colours of flat areas kept exactly, and the mapping with error diffusion scaled
// by `dithering` (0 to 1) done by libimagequant or by remapToPalette (`ownMapping`).
struct QuantiserEffort {
    int speed = 0;
    float dithering = 0.0f;
    bool sampled = false;
    int flatColours = 0;
    bool ownMapping = false;
};

// What reduceColours uses with and without dithering, chosen by measurement on screenshot
// slides (bench/README.md, "Adding and saving slides"): with dithering, the palette from a
// quarter of the pixels plus the flat colours, mapped by remapToPalette, costs less than half of
// libimagequant alone at speed 7 and recolours fewer flat pixels; passing on three quarters of
// the error scores a higher PSNR than all of it and, unlike half, shows no banding. From speed 8
// on libimagequant drops its edge map and its palettes miss more flat colours.
inline constexpr QuantiserEffort DitheredEffort{7, 0.75f, true, 32, true};
inline constexpr QuantiserEffort PlainEffort{8, 0.0f};

// reduceColours with the effort given, for measuring other choices.
Status reduceColours(Picture& picture, int maxColours, QuantiserEffort effort);

} // namespace parvello
