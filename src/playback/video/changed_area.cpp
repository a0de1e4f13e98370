/*
 * Boxes in all differing pixels by narrowing whole rows from the top and bottom first, then
 * columns within the rows that remain.
 */
#include "playback/video/changed_area.h"

#include <algorithm>
#include <cstring>

namespace parvello {

std::optional<PixelRect> changedArea(const Picture& before, const Picture& after) {
    const int width = after.width();
    const int height = after.height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    int top = 0;
    while (top < height && std::memcmp(before.row(top), after.row(top), rowBytes) == 0)
        ++top;
    if (top == height)
        return std::nullopt;
    // Needs no bounds check: row `top` is known to differ, so the scan stops there at the latest.
    int bottom = height - 1;
    while (std::memcmp(before.row(bottom), after.row(bottom), rowBytes) == 0)
        --bottom;
    int left = width;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* a = before.row(y);
        const std::uint8_t* b = after.row(y);
        // Compares only pixels outside the bounds found so far, so a row can widen the box but
        // never shrink it.
        int x = 0;
        while (x < left && std::memcmp(a + x * 3, b + x * 3, 3) == 0)
            ++x;
        left = std::min(left, x);
        int r = width - 1;
        while (r > right && std::memcmp(a + r * 3, b + r * 3, 3) == 0)
            --r;
        right = std::max(right, r);
    }
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

} // namespace parvello
