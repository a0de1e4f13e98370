/*
 * Copies the overlapping rectangle of two pictures without scaling, and resizes a canvas by
 * filling a new picture and drawing the old one over it. All clipping is done before the first
 * pixel is touched, so the copy loops need no bounds checks. Matching formats are copied directly,
 * as row bytes or as bits, and only a mix goes through the slower pixel conversion.
 */
#include "imaging/ops/canvas.h"

#include <algorithm>
#include <cstring>

namespace parvello {

void drawPicture(Picture& dst, const Picture& src, int x, int y) {
    // Wide arithmetic: offsets far outside the canvas must not overflow.
    const long long left = std::max(0LL, -static_cast<long long>(x));
    const long long top = std::max(0LL, -static_cast<long long>(y));
    const long long dstX = std::max(0LL, static_cast<long long>(x));
    const long long dstY = std::max(0LL, static_cast<long long>(y));
    // A source 10 wide drawn at x = -3 on a canvas 5 wide skips 3 columns and starts at 0, so
    // min(10 - 3, 5 - 0) = 5 columns are copied.
    const long long width = std::min(src.width() - left, dst.width() - dstX);
    const long long height = std::min(src.height() - top, dst.height() - dstY);
    if (width <= 0 || height <= 0)
        return;
    const int sx = static_cast<int>(left), sy = static_cast<int>(top);
    const int dx = static_cast<int>(dstX), dy = static_cast<int>(dstY);
    const int w = static_cast<int>(width), h = static_cast<int>(height);

    if (!src.isMono() && !dst.isMono()) {
        for (int row = 0; row < h; ++row)
            std::memcpy(dst.row(dy + row) + 3 * static_cast<std::size_t>(dx),
                        src.row(sy + row) + 3 * static_cast<std::size_t>(sx),
                        3 * static_cast<std::size_t>(w));
        return;
    }
    if (src.isMono() && dst.isMono()) {
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                dst.setBit(dx + col, dy + row, src.bit(sx + col, sy + row));
        return;
    }
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            dst.setPixel(dx + col, dy + row, src.pixel(sx + col, sy + row));
}

Picture resizeCanvas(const Picture& src, int width, int height, Rgb background, int offsetX,
                     int offsetY) {
    if (width < 1 || height < 1)
        return {};
    Picture out(width, height, src.format());
    out.setDpi(src.dpiX(), src.dpiY());
    out.fill(background);
    drawPicture(out, src, offsetX, offsetY);
    return out;
}

} // namespace parvello
