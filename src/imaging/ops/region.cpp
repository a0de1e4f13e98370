/*
 * Cuts out, fills and stretches into rectangles of a picture. Copying and filling clip the
 * rectangle first and stop when nothing is left. Stretching passes on the unclipped rectangle, so
 * the scale comes from its full size and only the drawing is cut at the edges.
 */
#include "imaging/ops/region.h"

#include "imaging/ops/canvas.h"
#include "imaging/ops/resample.h"

#include <algorithm>

namespace parvello {

std::optional<PixelRect> clipToPicture(const PixelRect& rect, int width, int height) {
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    // 64-bit sums: a rectangle read from outside may sit near the integer limits.
    const auto right = std::min<long long>(static_cast<long long>(rect.x) + rect.width, width);
    const auto bottom = std::min<long long>(static_cast<long long>(rect.y) + rect.height, height);
    if (rect.isEmpty() || right <= left || bottom <= top)
        return std::nullopt;
    // The far edges are at most the picture's sides here, so the casts back to int lose nothing.
    // With x = -5 and width 20 in a picture 12 wide, left is 0, right is 12 and the width becomes
    // 12.
    return PixelRect{left, top, static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

Picture copyRegion(const Picture& picture, const PixelRect& rect) {
    const auto part = clipToPicture(rect, picture.width(), picture.height());
    if (!part)
        return {};
    // A canvas of the part's size with the picture moved so that the part lands at its origin.
    return resizeCanvas(picture, part->width, part->height, Rgb{255, 255, 255}, -part->x, -part->y);
}

void fillRegion(Picture& picture, const PixelRect& rect, Rgb colour) {
    const auto part = clipToPicture(rect, picture.width(), picture.height());
    if (!part)
        return;
    if (picture.isMono()) {
        // One bright channel is enough for white: (0, 0, 255) fills white, (127, 127, 127) black.
        const bool white = colour.r >= 128 || colour.g >= 128 || colour.b >= 128;
        for (int y = part->y; y < part->y + part->height; ++y)
            for (int x = part->x; x < part->x + part->width; ++x)
                picture.setBit(x, y, white);
        return;
    }
    for (int y = part->y; y < part->y + part->height; ++y) {
        std::uint8_t* p = picture.row(y) + static_cast<std::size_t>(part->x) * 3;
        for (int x = 0; x < part->width; ++x, p += 3) {
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
}

void drawStretched(Picture& dst, const Picture& src, const PixelRect& rect) {
    if (rect.isEmpty() || src.isNull())
        return;
    // At equal size there is nothing to scale, so the temporary picture is saved.
    if (rect.width == src.width() && rect.height == src.height()) {
        drawPicture(dst, src, rect.x, rect.y);
        return;
    }
    drawPicture(dst, resample(src, rect.width, rect.height, ResampleFilter::None), rect.x, rect.y);
}

} // namespace parvello
