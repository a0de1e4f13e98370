#pragma once

// The "User filter" effect: a 3 x 3 kernel the user types, a divisor and a bias. Reads a
// true-colour `src` (a black-and-white or empty one comes back unchanged), writes `dst` of the same
// size (reused between calls, never `src`). Pixels beyond the edge repeat the edge, so a flat
// picture stays flat.

#include "imaging/picture.h"

#include <array>

namespace parvello {

struct UserFilterParams {
    // Rows from the top; the middle weight is the pixel's own.
    std::array<int, 9> kernel = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    int divisor = 1; // 0 counts as 1
    int bias = 0;    // added after the division
};

// Each channel becomes (weighted sum of its 3 x 3 neighbourhood) div divisor + bias, clamped to
// 0..255.
void applyUserFilter(const Picture& src, Picture& dst, const UserFilterParams& params);

} // namespace parvello
