/*
 * Replaces the blocks of a rectangle by their mean colours, in place. Each block is handled in two
 * passes, one that sums its pixels and one that writes the mean back; as blocks do not overlap,
 * none reads what another has written. Rgb24 pictures are walked through their raw rows, three
 * bytes a pixel, and other formats through pixel and setPixel.
 */
#include "editor/annotate/pixelate.h"

#include <algorithm>
#include <cstdint>

namespace parvello {

namespace {

// A 32-bit total would overflow once a block held more than 16,843,009 white pixels, hence 64
// bits.
struct Sum {
    std::uint64_t r = 0, g = 0, b = 0;
};

// Rounded to the nearest value, so a block of one colour keeps it exactly.
std::uint8_t mean(std::uint64_t sum, std::uint64_t count) {
    // Half the count is added before dividing: a sum of 7 over 2 pixels gives (7 + 1) / 2 = 4. The
    // count must not be zero.
    return static_cast<std::uint8_t>((sum + count / 2) / count);
}

} // namespace

void pixelate(Picture& picture, const PixelRect& area, int blockSize) {
    const auto clipped = clipToPicture(area, picture.width(), picture.height());
    // A block size of 0 would divide by zero below, and a negative one would keep the loops from
    // advancing.
    if (!clipped || blockSize < 1)
        return;
    const PixelRect r = *clipped;
    // Blocks are counted from the area as the user drew it, not from where the picture cuts it.
    const int firstX = r.x - (r.x - area.x) % blockSize;
    // With area.y = -5, r.y = 0 and blocks of 4, 5 % 4 = 1 puts firstY at -1, so the first band
    // covers rows 0 to 2.
    const int firstY = r.y - (r.y - area.y) % blockSize;
    const bool rgb = picture.format() == PixelFormat::Rgb24;
    for (int by = firstY; by < r.y + r.height; by += blockSize) {
        const int y0 = std::max(by, r.y);
        const int y1 = std::min(by + blockSize, r.y + r.height);
        for (int bx = firstX; bx < r.x + r.width; bx += blockSize) {
            const int x0 = std::max(bx, r.x);
            const int x1 = std::min(bx + blockSize, r.x + r.width);
            Sum sum;
            for (int y = y0; y < y1; ++y) {
                if (rgb) {
                    const std::uint8_t* p = picture.row(y) + 3 * x0;
                    for (int x = x0; x < x1; ++x, p += 3) {
                        sum.r += p[0];
                        sum.g += p[1];
                        sum.b += p[2];
                    }
                } else {
                    for (int x = x0; x < x1; ++x) {
                        const Rgb c = picture.pixel(x, y);
                        sum.r += c.r;
                        sum.g += c.g;
                        sum.b += c.b;
                    }
                }
            }
            // The first block begins less than blockSize before r and later ones begin inside it,
            // so a block keeps at least one pixel and the count is at least 1.
            const auto count = static_cast<std::uint64_t>(x1 - x0) * (y1 - y0);
            const Rgb colour{mean(sum.r, count), mean(sum.g, count), mean(sum.b, count)};
            for (int y = y0; y < y1; ++y) {
                if (rgb) {
                    std::uint8_t* p = picture.row(y) + 3 * x0;
                    for (int x = x0; x < x1; ++x, p += 3) {
                        p[0] = colour.r;
                        p[1] = colour.g;
                        p[2] = colour.b;
                    }
                } else {
                    for (int x = x0; x < x1; ++x)
                        picture.setPixel(x, y, colour);
                }
            }
        }
    }
}

} // namespace parvello
