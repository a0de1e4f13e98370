#pragma once

// Reducing a full-colour picture to a palette for formats that cannot store more.

#include "imaging/codecs/colour_index.h"
#include "imaging/result.h"

namespace parvello::codecs {

// An adaptive palette of at most `maxColours` colours with error diffusion; the picture is
// 24-bit.
Result<IndexedPicture> quantise(const Picture& picture, int maxColours);

} // namespace parvello::codecs
