/*
 * Mirrors a picture in place by swapping, so it takes no second picture. A horizontal flip works
 * within one row at a time; a vertical one exchanges whole rows and needs no knowledge of the
 * pixel form.
 */
#include "imaging/ops/flip.h"

#include <algorithm>
#include <vector>

namespace parvello {

namespace {

void mirrorRow(Picture& picture, int y) {
    const int width = picture.width();
    if (picture.isMono()) {
        for (int x = 0, mirror = width - 1; x < mirror; ++x, --mirror) {
            const bool left = picture.bit(x, y);
            picture.setBit(x, y, picture.bit(mirror, y));
            picture.setBit(mirror, y, left);
        }
        return;
    }
    std::uint8_t* left = picture.row(y);
    std::uint8_t* right = left + static_cast<std::size_t>(width - 1) * 3;
    // The pointers stop where they meet or cross: a width of 5 swaps pixels 0 with 4 and 1 with 3,
    // and leaves 2.
    for (; left < right; left += 3, right -= 3)
        std::swap_ranges(left, left + 3, right);
}

} // namespace

void flip(Picture& picture, FlipDirection direction) {
    if (picture.isNull())
        return;
    if (direction == FlipDirection::Horizontal) {
        for (int y = 0; y < picture.height(); ++y)
            mirrorRow(picture, y);
        return;
    }
    for (int top = 0, bottom = picture.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture.row(top), picture.row(top) + picture.stride(),
                         picture.row(bottom));
}

} // namespace parvello
