#pragma once

// How a stored picture is to be turned to show it upright, numbered as the Exif and TIFF
// orientation tag numbers it: the place of the stored first row and column.

#include "imaging/picture.h"

namespace parvello {

enum class Orientation : int {
    TopLeft = 1,     // as stored
    TopRight = 2,    // mirrored left to right
    BottomRight = 3, // turned half round
    BottomLeft = 4,  // mirrored top to bottom
    LeftTop = 5,     // mirrored along the main diagonal
    RightTop = 6,    // turned a quarter clockwise
    RightBottom = 7, // mirrored along the other diagonal
    LeftBottom = 8,  // turned a quarter counter-clockwise
};

// The tag's value as an orientation; anything out of range counts as stored upright.
Orientation orientationFromTag(int value);

// Whether showing the picture upright swaps its width and height.
bool swapsSides(Orientation orientation);

// Turns and mirrors a stored picture so that it shows upright; a swapped picture swaps its
// resolution too.
Picture applyOrientation(Picture stored, Orientation orientation);

} // namespace parvello
