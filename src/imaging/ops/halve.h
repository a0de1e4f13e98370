#pragma once

// Pictures at half the size, for drawing a picture shrunk on screen without reading every pixel
// of the original at every repaint.

#include "imaging/picture.h"

namespace parvello {

// Each pixel the mean of a 2 x 2 block (an odd last row or column is averaged with itself); a
// side of 1 stays 1. Always 24-bit.
Picture halvePicture(const Picture& src);
// The same into `dst`, whose memory is used again when it is large enough. `dst` is not `src`.
void halvePicture(const Picture& src, Picture& dst);

} // namespace parvello
