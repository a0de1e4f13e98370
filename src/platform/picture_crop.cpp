/*
 * Clips the wanted area to the picture and copies what is left into a new picture, by whole rows
 * for Rgb24 and pixel by pixel otherwise.
 */
#include "platform/picture_crop.h"

#include <cstring>

namespace parvello {

Picture cropPicture(const Picture& source, const ScreenArea& area) {
    const ScreenArea part = intersect(area, {0, 0, source.width(), source.height()});
    if (part.isEmpty())
        return {};
    Picture out(part.width, part.height, source.format());
    out.setDpi(source.dpiX(), source.dpiY());
    if (source.format() == PixelFormat::Rgb24) {
        // Three bytes per pixel: a part that starts at x = 10 is copied from byte 30 of the source
        // row.
        for (int y = 0; y < part.height; ++y)
            std::memcpy(out.row(y), source.row(part.y + y) + static_cast<std::size_t>(part.x) * 3,
                        out.stride());
        return out;
    }
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            out.setBit(x, y, source.bit(part.x + x, part.y + y));
    return out;
}

} // namespace parvello
