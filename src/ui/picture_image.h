#pragma once

// Crossing between the program's pictures and Qt's images, for painting and the clipboard.

#include "imaging/picture.h"

#include <QImage>

namespace parvello {

// A 24-bit image that shares nothing with the picture.
QImage toQImage(const Picture& picture);
// A 24-bit picture; transparent areas are laid on white, since slides have no transparency.
// A null image gives a null picture.
Picture fromQImage(const QImage& image);

} // namespace parvello
