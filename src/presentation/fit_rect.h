#pragma once

// The one sizing rule of the program: a picture scaled proportionally into a box. Its integer
// results become stored slide and thumbnail sizes, so the arithmetic is fixed to the last bit.

#include "imaging/result.h"
#include "presentation/rect.h"

namespace parvello {

enum class Centre : bool { No, Yes };

// Scales the size of `source` (its position is ignored) to fill `destination` along one axis and
// stay within it along the other, in the destination's coordinates; the scaled side is rounded up,
// so it may exceed the box by up to one pixel. Centre::Yes centres the result along the axis it
// does not fill, Centre::No puts it at the box's top-left corner. Both rectangles are inclusive,
// their sizes taken as absolute values so swapped corners give the same size.
// Fails for a zero width or height ("Floating point division by zero", or "Invalid floating
// point operation" for a 0 x 0 rectangle) and for a result whose edges do not fit in 32 bits.
Result<Rect> FitRect(const Rect& destination, const Rect& source, Centre centre);

} // namespace parvello
