#pragma once

#include "imaging/picture.h"
#include "platform/screen_geometry.h"

namespace parvello {

// The part of a picture inside `area` (in the picture's own pixels), cut to the picture's bounds;
// an empty picture when they do not meet. Keeps the format and the resolution.
Picture cropPicture(const Picture& source, const ScreenArea& area);

} // namespace parvello
