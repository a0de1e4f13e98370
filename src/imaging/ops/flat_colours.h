#pragma once

// The colours that fill the large flat areas of a picture, such as a screenshot's backgrounds.

#include "imaging/picture.h"

#include <vector>

namespace parvello {

// Up to `most` colours of the 24-bit `picture`, most used first, each of which fills at least
// one pixel in `share` (0 to 1) of the picture with pixels that equal their left and upper
// neighbours.
std::vector<Rgb> flatColours(const Picture& picture, int most, double share);

} // namespace parvello
