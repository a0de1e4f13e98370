#pragma once

// The check every operation makes before it allocates a picture of a size the user typed.

#include "imaging/picture.h"
#include "imaging/result.h"

namespace parvello {

// Fails with a message the user can read when width x height is not positive or would not fit
// the limits every picture of the program keeps (MaxPictureSide, MaxPicturePixels).
Status checkNewPictureSize(long long width, long long height);

} // namespace parvello
