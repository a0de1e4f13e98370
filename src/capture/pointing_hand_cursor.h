#pragma once

#include <QCursor>

namespace parvello {

// The object overlay's pointer: our own 32 x 32 black-and-white hand, the hot spot at the tip of
// its index finger in the top-left corner.
QCursor pointingHandCursor();

} // namespace parvello
