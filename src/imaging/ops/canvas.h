#pragma once

// Changing the canvas around a picture and drawing one picture onto another, without scaling.

#include "imaging/picture.h"

namespace parvello {

// A picture of width x height in the format of `src` (and with its dpi), filled with
// `background`, with `src` drawn unscaled at (offsetX, offsetY) and cut where it leaves the
// canvas. A width or height below 1 gives an empty picture.
Picture resizeCanvas(const Picture& src, int width, int height, Rgb background, int offsetX = 0,
                     int offsetY = 0);

// Copies `src` unscaled onto `dst` with its top-left corner at (x, y), cut at the edges of `dst`;
// offsets may be negative. Pixels change format as Picture::setPixel does when the formats differ.
void drawPicture(Picture& dst, const Picture& src, int x, int y);

} // namespace parvello
