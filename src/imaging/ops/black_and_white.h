#pragma once

// Turning a true-colour picture into a black-and-white one, and reducing its colours. Each works
// on the whole picture and keeps its size and resolution; a picture that is already black and
// white is left alone (the functions return false, so no undo copy is due).

#include "imaging/picture.h"
#include "imaging/result.h"

namespace parvello {

inline constexpr int AutomaticThreshold = -1;

// The luminance of the picture's mean colour, each channel's mean being the sum over the rows of
// (row sum div width), divided (div) by the height. 0 for an empty picture.
int automaticThreshold(const Picture& picture);

// A pixel turns black when its luminance is below `threshold`, white otherwise;
// AutomaticThreshold (-1) uses automaticThreshold().
bool convertToBWThreshold(Picture& picture, int threshold);

// The standard 8 x 8 Bayer matrix, values 0 to 63; the first index is the matrix row.
extern const int BayerMatrix[8][8];

// Ordered dithering: the pixel at column x, row y turns white when
// (luminance div 4) > BayerMatrix[x mod 8][y mod 8], black otherwise.
bool convertToBWOrdered(Picture& picture);

// More than 2 colours: every pixel takes the colour of an adaptive palette of at most
// `colours` colours (256 at most) and the picture stays true colour. 2 or fewer (and any
// non-number the prompt read as 0): ordered black and white. The value says whether the picture
// changed; the error is the quantiser's, with the picture left as it was.
Result<bool> convertTo(Picture& picture, int colours);

} // namespace parvello
