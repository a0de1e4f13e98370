#pragma once

// The "Morph filters" effect: grey-scale morphology per channel over a square window. Reads a
// true-colour `src` (a black-and-white or empty one comes back unchanged), writes `dst` of the same
// size (reused between calls, never `src`); a flat picture stays as it is.

#include "imaging/picture.h"

#include <cstdint>

namespace parvello {

enum class MorphOperation : std::uint8_t {
    Erode,  // each channel takes its window's smallest value: light areas shrink
    Dilate, // the largest value: light areas grow
    Open,   // erode, then dilate: removes light specks smaller than the window
    Close,  // dilate, then erode: fills dark specks smaller than the window
};

struct MorphParams {
    MorphOperation operation = MorphOperation::Erode;
    int windowSize = 3; // odd, 3 to 15; even sizes take the next odd one
};

void applyMorphology(const Picture& src, Picture& dst, const MorphParams& params);

} // namespace parvello
