/*
 * Checks that pixelating an area gives every pixel the mean of its block and leaves the pixels
 * around the area alone. The expected values are worked out separately from an untouched copy of a
 * noisy picture, because pixelate() changes the picture it is given.
 */
#include "editor/annotate/pixelate.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

Picture noise(int width, int height) {
    Picture picture(width, height);
    // The fixed seed gives the same picture on each run. The unsigned arithmetic wraps by
    // definition, and the lowest byte is left unused because the low bits of such a generator
    // repeat after few steps.
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245 + 12345;
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(seed >> 16),
                              static_cast<std::uint8_t>(seed >> 8),
                              static_cast<std::uint8_t>(seed >> 24)});
        }
    return picture;
}

// The mean of a block computed independently, rounded to nearest.
Rgb blockMean(const Picture& p, int x0, int y0, int x1, int y1) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb c = p.pixel(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    // Adding half the count before dividing rounds to nearest: a sum of 10 over 4 pixels gives (10
    // + 2) / 4 = 3. The block must hold at least one pixel.
    return {static_cast<std::uint8_t>((r + n / 2) / n), static_cast<std::uint8_t>((g + n / 2) / n),
            static_cast<std::uint8_t>((b + n / 2) / n)};
}

TEST(Pixelate, EveryBlockBecomesExactlyTheMeanOfItsPixels) {
    const Picture original = noise(40, 30);
    // The second area is 23 x 17, so its last blocks are 3 wide and 2 high. In the third, blocks
    // start at x = -7, -3, 1 and so on, which leaves only column 0 of the second one inside the
    // picture.
    const struct {
        PixelRect area;
        int block;
    } cases[] = {
        {{4, 3, 20, 15}, 5},   // whole blocks
        {{4, 3, 23, 17}, 5},   // smaller blocks at the right and bottom
        {{-7, -3, 20, 20}, 4}, // cut by the picture's top-left corner: blocks count from the area
        {{30, 25, 50, 50}, 6}, // cut by the bottom-right corner
    };
    for (const auto& c : cases) {
        Picture picture = original;
        pixelate(picture, c.area, c.block);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const bool inside = x >= c.area.x && x < c.area.x + c.area.width && y >= c.area.y &&
                                    y < c.area.y + c.area.height;
                if (!inside) {
                    ASSERT_EQ(picture.pixel(x, y), original.pixel(x, y)) << x << "," << y;
                    continue;
                }
                // Finds the block's corner by whole division from the area's corner: x = 12 in an
                // area from 4 with blocks of 5 gives 4 + 8 / 5 * 5 = 9. The difference is never
                // negative, since pixels outside were skipped above.
                const int bx = c.area.x + (x - c.area.x) / c.block * c.block;
                const int by = c.area.y + (y - c.area.y) / c.block * c.block;
                // The mean covers only pixels inside both area and picture. At x = 39 in the last
                // case the block runs from 36 to 42 but is cut at 40, so four columns count.
                const Rgb expected = blockMean(
                    original, std::max(bx, 0), std::max(by, 0),
                    std::min({bx + c.block, c.area.x + c.area.width, original.width()}),
                    std::min({by + c.block, c.area.y + c.area.height, original.height()}));
                ASSERT_EQ(picture.pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(Pixelate, NoDetailSurvivesInsideABlock) {
    Picture picture = noise(16, 16);
    pixelate(picture, {0, 0, 16, 16}, 8);
    // Each pixel is compared with the top-left one of its block: x = 13 gives 13 / 8 * 8 = 8.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(picture.pixel(x, y), picture.pixel(x / 8 * 8, y / 8 * 8));
}

TEST(Pixelate, AreasOutsideThePictureAndEmptyBlocksChangeNothing) {
    const Picture original = noise(10, 10);
    Picture picture = original;
    pixelate(picture, {20, 20, 5, 5}, 2);
    // A block size of 0 leaves no block to average, so the call has to do nothing.
    pixelate(picture, {0, 0, 5, 5}, 0);
    EXPECT_EQ(picture, original);
}

} // namespace
} // namespace parvello::test
