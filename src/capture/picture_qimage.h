#pragma once

#include "capture/screen_geometry.h"
#include "imaging/picture.h"

#include <QImage>

namespace parvello {

// Part of a picture as a 32-bit image, the format Qt paints fastest; `part` is in the picture's
// pixels and is cut to the picture.
QImage toScreenImage(const Picture& picture, const ScreenArea& part);

} // namespace parvello
