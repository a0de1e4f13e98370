#pragma once

// Negative and grey scale: per-pixel changes that keep the picture's size and form.
//
// Each returns false, leaving the picture as it was, when the operation does not suit the
// picture (so the caller keeps no undo copy), and true when it changed it.

#include "imaging/ops/pixel_area.h"
#include "imaging/picture.h"

#include <optional>

namespace parvello {

// Every channel value v of the area becomes 255 - v; a black-and-white picture has its bits
// inverted. Works on either form.
bool negative(Picture& picture, std::optional<PixelArea> area = std::nullopt);

// The three channels of each pixel of the area become its luminance; the picture stays true
// colour. A black-and-white picture is left alone.
bool convertToGray(Picture& picture, std::optional<PixelArea> area = std::nullopt);

} // namespace parvello
