#pragma once

// Pictures on the system clipboard.

#include "imaging/picture.h"

#include <optional>

namespace parvello {

// The clipboard's picture, or nothing when it holds none.
std::optional<Picture> clipboardPicture();
void putOnClipboard(const Picture& picture);

} // namespace parvello
