#pragma once

#include "imaging/picture.h"

#include <QImage>

namespace parvello {

// A QImage over a 24-bit picture's own pixels, without copying them: painting converts only
// what is drawn. It is valid while the picture lives unchanged.
QImage imageView(const Picture& picture);

} // namespace parvello
