/*
 * Shrinks a picture to half size by averaging 2 x 2 blocks, with black and white turned into
 * 24-bit first so that one loop serves both forms. The returning overload starts from an empty
 * picture and hands over to the other.
 */
#include "imaging/ops/halve.h"

#include <algorithm>

namespace parvello {

Picture halvePicture(const Picture& source) {
    Picture out;
    halvePicture(source, out);
    return out;
}

void halvePicture(const Picture& source, Picture& out) {
    if (source.isNull()) {
        out = Picture();
        return;
    }
    const Picture converted = source.isMono() ? source.toRgb24() : Picture();
    const Picture& src = source.isMono() ? converted : source;
    // Rounding up keeps an odd last column: a width of 5 gives 3, and output column 2 reads source
    // column 4 twice, since 5 is held to 4.
    const int width = std::max(1, (src.width() + 1) / 2);
    const int height = std::max(1, (src.height() + 1) / 2);
    out.reset(width, height);
    out.setDpi(src.dpiX(), src.dpiY());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top = src.row(std::min(2 * y, src.height() - 1));
        const std::uint8_t* bottom = src.row(std::min(2 * y + 1, src.height() - 1));
        std::uint8_t* o = out.row(y);
        for (int x = 0; x < width; ++x) {
            const std::size_t left = static_cast<std::size_t>(std::min(2 * x, src.width() - 1)) * 3;
            const std::size_t right =
                static_cast<std::size_t>(std::min(2 * x + 1, src.width() - 1)) * 3;
            // Adding 2 before the division rounds to nearest: a sum of 11 gives 3, not 2.
            for (int c = 0; c < 3; ++c)
                o[x * 3 + c] = static_cast<std::uint8_t>(
                    (top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) /
                    4);
        }
    }
}

} // namespace parvello
