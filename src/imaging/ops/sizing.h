#pragma once

// Changing the canvas and resampling to sizes the user typed. Sizes are checked before any
// memory is taken, so a mistyped size gives a message instead of exhausting memory.

#include "imaging/ops/resample.h"
#include "imaging/picture.h"
#include "imaging/result.h"

namespace parvello {

// The picture stays at the top left unscaled, is cut where the canvas shrinks, and new area takes
// `background`; form and resolution are kept.
Result<Picture> imageResize(const Picture& src, int width, int height, Rgb background);

// Scales to width x height with the filter; a side of -1 is the one that keeps the proportions
// (rounded, halves to even, at least 1). A black-and-white picture stays black and white with
// "None" and becomes true colour with every other filter.
Result<Picture> resampleTo(const Picture& src, int width, int height, ResampleFilter filter);

// Every pixel takes `background`; size, form and resolution are kept.
void clearPicture(Picture& picture, Rgb background);

} // namespace parvello
