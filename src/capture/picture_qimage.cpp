/*
 * Copies part of a picture into a new image that shares no memory with it.
 */
#include "capture/picture_qimage.h"

namespace parvello {

QImage toScreenImage(const Picture& picture, const ScreenArea& part) {
    const ScreenArea area = intersect(part, {0, 0, picture.width(), picture.height()});
    QImage image(area.width, area.height, QImage::Format_RGB32);
    if (area.isEmpty())
        return image;
    // Only a mono picture is converted; `rgb` has to outlive the loop because `source` refers to
    // it.
    const Picture rgb = picture.isMono() ? picture.toRgb24() : Picture();
    const Picture& source = picture.isMono() ? rgb : picture;
    for (int y = 0; y < area.height; ++y) {
        // Three bytes per pixel: an area at x = 10 starts at byte 30 of the row.
        const std::uint8_t* s = source.row(area.y + y) + static_cast<std::size_t>(area.x) * 3;
        auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < area.width; ++x, s += 3)
            d[x] = qRgb(s[0], s[1], s[2]);
    }
    return image;
}

} // namespace parvello
