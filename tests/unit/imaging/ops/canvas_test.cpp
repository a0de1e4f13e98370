/*
 * Checks placing a picture on a larger or smaller canvas and drawing it onto an existing one,
 * including parts that fall outside. Most tests paint a source whose pixels name their own
 * position, run the operation, and pass the result with the offset to one checker that recomputes
 * the expected pixel for the whole canvas. Black and white pictures are checked bit by bit
 * instead.
 */
#include "imaging/ops/canvas.h"

#include <gtest/gtest.h>
#include <string>

namespace parvello {
namespace {

// Numbered pictures have blue 200 throughout, so this colour, with blue 7, cannot be mistaken for
// a source pixel.
constexpr Rgb Background{9, 8, 7};

// Each pixel carries its own coordinates, so a misplaced copy cannot pass.
Picture numbered(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y,
                       {static_cast<std::uint8_t>(x + 1), static_cast<std::uint8_t>(y + 1), 200});
    return p;
}

// Every pixel of `canvas` is the source pixel that (x, y) places there, or the background.
void expectPlaced(const Picture& canvas, const Picture& src, int x, int y,
                  const std::string& what) {
    for (int cy = 0; cy < canvas.height(); ++cy)
        for (int cx = 0; cx < canvas.width(); ++cx) {
            // Widened before subtracting: an offset of -2147483648 would overflow int even at
            // canvas row 0.
            const long long sx = static_cast<long long>(cx) - x;
            const long long sy = static_cast<long long>(cy) - y;
            const bool inside = sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height();
            ASSERT_EQ(canvas.pixel(cx, cy),
                      inside ? src.pixel(static_cast<int>(sx), static_cast<int>(sy)) : Background)
                << what << " at " << cx << "," << cy;
        }
}

TEST(CanvasTest, ResizeCanvasPlacesAndCutsThePicture) {
    const Picture src = numbered(10, 6);
    struct Case {
        int width, height, x, y;
    };
    // At -3,-2 the 4 x 3 canvas starts with source pixel (3, 2); 1 x 1 at -9,-5 shows just the
    // last pixel, (9, 5). Offsets 25,0 and 0,-6 put the picture wholly outside, leaving only
    // background.
    const Case cases[] = {
        {10, 6, 0, 0},    {20, 15, 0, 0},  {20, 15, 5, 4},  {4, 3, 0, 0},   {4, 3, -3, -2},
        {20, 15, -8, 12}, {20, 15, 25, 0}, {20, 15, 0, -6}, {1, 1, -9, -5}, {30, 2, 3, -4},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                                 std::to_string(c.x) + "," + std::to_string(c.y);
        const Picture out = resizeCanvas(src, c.width, c.height, Background, c.x, c.y);
        // The size is asserted first because the pixel check loops over the canvas's own size and
        // would pass on an empty one.
        ASSERT_EQ(out.width(), c.width) << what;
        ASSERT_EQ(out.height(), c.height) << what;
        expectPlaced(out, src, c.x, c.y, what);
    }
}

TEST(CanvasTest, ResizeCanvasKeepsFormatAndResolution) {
    Picture mono(9, 3, PixelFormat::Mono1);
    // With the offset 1,1 this white pixel must arrive at (9, 3), the last column and row the 9 x
    // 3 picture covers.
    mono.setBit(8, 2, true);
    mono.setDpi(200, 100);
    const Picture out = resizeCanvas(mono, 12, 5, Rgb{255, 255, 255}, 1, 1);
    ASSERT_EQ(out.format(), PixelFormat::Mono1);
    EXPECT_EQ(out.dpiX(), 200);
    EXPECT_EQ(out.dpiY(), 100);
    EXPECT_TRUE(out.bit(0, 0));  // background
    EXPECT_FALSE(out.bit(1, 1)); // the picture's black
    EXPECT_TRUE(out.bit(9, 3));  // its white pixel
    EXPECT_TRUE(out.bit(11, 4)); // background
    EXPECT_TRUE(resizeCanvas(mono, 0, 5, Background).isNull());
}

// The thumbnail of a small picture: unscaled, centred on the background.
TEST(CanvasTest, DrawPictureCentresASmallPictureOnAThumbnail) {
    Picture thumb(209, 156);
    thumb.fill(Background);
    const Picture src = numbered(100, 50);
    drawPicture(thumb, src, (209 - 100) / 2, (156 - 50) / 2);
    expectPlaced(thumb, src, 54, 53, "thumbnail");
}

TEST(CanvasTest, DrawPictureClipsAtEveryEdge) {
    const Picture src = numbered(6, 5);
    // At -5,-4 only the last pixel of the 6 x 5 source remains, at (0, 0); -6,0 and 0,-5 are the
    // first offsets with nothing left. The smallest int is written as a subtraction because
    // 2147483648 does not fit int and would give that pair another type.
    for (const auto& [x, y] :
         {std::pair{-5, -4}, std::pair{-6, 0}, std::pair{0, -5}, std::pair{3, 2}, std::pair{7, 0},
          std::pair{-100000, 3}, std::pair{2147483647, -2147483647 - 1}}) {
        Picture dst(8, 7);
        dst.fill(Background);
        drawPicture(dst, src, x, y);
        expectPlaced(dst, src, x, y, std::to_string(x) + "," + std::to_string(y));
    }
}

TEST(CanvasTest, DrawPictureConvertsBetweenFormats) {
    Picture mono(3, 1, PixelFormat::Mono1);
    mono.setBit(1, 0, true);
    Picture rgb(4, 2);
    rgb.fill(Background);
    drawPicture(rgb, mono, 1, 1);
    EXPECT_EQ(rgb.pixel(1, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb.pixel(2, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(rgb.pixel(0, 1), Background);

    Picture target(2, 1, PixelFormat::Mono1);
    Picture colours(2, 1);
    colours.setPixel(0, 0, {200, 10, 10});
    colours.setPixel(1, 0, {100, 100, 100});
    // The first colour has a mean of 220 / 3 = 73, below the grey 100, yet must turn white while
    // the grey turns black, so no threshold on the mean can satisfy both.
    drawPicture(target, colours, 0, 0);
    EXPECT_TRUE(target.bit(0, 0));
    EXPECT_FALSE(target.bit(1, 0));
}

} // namespace
} // namespace parvello
