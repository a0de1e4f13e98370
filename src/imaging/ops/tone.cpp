/*
 * Rewrites pixels in place, row by row, inside the rectangle areaWithin makes of the optional
 * area.
 */
#include "imaging/ops/tone.h"

#include "imaging/ops/luminance.h"

namespace parvello {

bool negative(Picture& picture, std::optional<PixelArea> area) {
    const PixelArea a = areaWithin(picture, area);
    if (a.isEmpty())
        return true;
    for (int y = a.y; y < a.y + a.height; ++y) {
        if (picture.isMono()) {
            for (int x = a.x; x < a.x + a.width; ++x)
                picture.setBit(x, y, !picture.bit(x, y));
            continue;
        }
        // From here the loop runs over channels, not pixels: an area 10 wide at x = 4 covers bytes
        // 12 to 41 of the row.
        std::uint8_t* p = picture.row(y) + static_cast<std::size_t>(a.x) * 3;
        std::uint8_t* const end = p + static_cast<std::size_t>(a.width) * 3;
        for (; p != end; ++p)
            *p = static_cast<std::uint8_t>(255 - *p);
    }
    return true;
}

bool convertToGray(Picture& picture, std::optional<PixelArea> area) {
    if (picture.isMono())
        return false;
    const PixelArea a = areaWithin(picture, area);
    for (int y = a.y; y < a.y + a.height; ++y) {
        std::uint8_t* p = picture.row(y) + static_cast<std::size_t>(a.x) * 3;
        // The luminance is worked out from all three old channels before the first of them is
        // overwritten.
        for (int x = 0; x < a.width; ++x, p += 3)
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(luminance(p[0], p[1], p[2]));
    }
    return true;
}

} // namespace parvello
