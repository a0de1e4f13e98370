#pragma once

// Mapping a 24-bit picture onto a palette it was reduced to, with error diffusion.

#include "imaging/picture.h"

#include <span>

namespace parvello {

// Every pixel of `picture` (24-bit) becomes the nearest colour of `palette` after the error of
// its neighbours, scaled by `dithering` (0 to 1), is added to it (Floyd-Steinberg, rows in
// alternating directions). A pixel whose colour is in the palette keeps it and takes no error
// from its neighbours, so flat areas drawn in a palette colour stay clean; the error stops
// there. Only the first 256 colours of the palette are used; an empty palette leaves the picture
// as it is. The result depends on nothing but the picture, the palette and the dithering.
void remapToPalette(Picture& picture, std::span<const Rgb> palette, float dithering);

} // namespace parvello
