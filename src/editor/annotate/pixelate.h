#pragma once

// Pixelation that leaves nothing of the detail behind: every block of the area becomes the mean
// colour of its own pixels. Blocks start at the area's top-left corner; those at the right and
// bottom edges may be smaller.

#include "imaging/ops/region.h"
#include "imaging/picture.h"

namespace parvello {

void pixelate(Picture& picture, const PixelRect& area, int blockSize);

} // namespace parvello
