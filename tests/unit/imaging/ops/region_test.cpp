/*
 * Checks clipping, filling and stretched drawing of rectangles, and the halving of a picture, on
 * small pictures whose results can be worked out by hand. Each test builds its own pictures and
 * shares no state with the others.
 */
#include "imaging/ops/halve.h"
#include "imaging/ops/region.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

TEST(Region, ClipsRectanglesToThePicture) {
    // {-2, -3, 4, 5} ends at x 2 and y 2, which leaves 2 x 2. The last two cases have coordinates
    // near the limits of int, where 2147483600 + 2147483600 does not fit in 32 bits.
    const struct {
        PixelRect rect;
        std::optional<PixelRect> clipped;
    } cases[] = {
        {{2, 3, 4, 5}, PixelRect{2, 3, 4, 5}},
        {{-2, -3, 4, 5}, PixelRect{0, 0, 2, 2}},
        {{8, 6, 10, 10}, PixelRect{8, 6, 2, 2}},
        {{10, 0, 5, 5}, std::nullopt},
        {{0, 0, 0, 5}, std::nullopt},
        {{2147483600, 0, 2147483600, 5}, std::nullopt},
        {{-2147483647, 0, 2147483647, 5}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipToPicture(c.rect, 10, 8), c.clipped) << c.rect.x << "," << c.rect.y;
}

TEST(Region, FillsBlackAndWhitePicturesBitByBit) {
    Picture mono(20, 3, PixelFormat::Mono1);
    fillRegion(mono, {5, 1, 10, 1}, Rgb{255, 255, 255});
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(mono.bit(x, 1), x >= 5 && x < 15) << x;
    EXPECT_FALSE(mono.bit(7, 0));
}

TEST(Region, StretchesIntoTheRectangle) {
    Picture dst(6, 4);
    dst.fill({255, 255, 255});
    Picture src(2, 1);
    src.setPixel(0, 0, {255, 0, 0});
    src.setPixel(1, 0, {0, 0, 255});
    // Each source pixel becomes a 2 x 2 block: red on columns 1 and 2, blue on columns 3 and 4.
    // Column 5 and row 3 lie just outside and stay white.
    drawStretched(dst, src, {1, 1, 4, 2});
    EXPECT_EQ(dst.pixel(1, 1), (Rgb{255, 0, 0}));
    EXPECT_EQ(dst.pixel(2, 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(dst.pixel(3, 1), (Rgb{0, 0, 255}));
    EXPECT_EQ(dst.pixel(4, 2), (Rgb{0, 0, 255}));
    EXPECT_EQ(dst.pixel(5, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(dst.pixel(1, 3), (Rgb{255, 255, 255}));
}

TEST(Halve, AveragesBlocksAndKeepsOddEdges) {
    Picture src(3, 3);
    src.fill({0, 0, 0});
    src.setPixel(0, 0, {200, 100, 40});
    src.setPixel(2, 2, {100, 100, 100});
    const Picture half = halvePicture(src);
    ASSERT_EQ(half.width(), 2);
    ASSERT_EQ(half.height(), 2);
    // One coloured pixel and three black ones: 200 / 4 = 50, 100 / 4 = 25, 40 / 4 = 10.
    EXPECT_EQ(half.pixel(0, 0), (Rgb{50, 25, 10}));
    // The third row and column have no partner, so pixel (2, 2) makes up its block alone and keeps
    // its value.
    EXPECT_EQ(half.pixel(1, 1), (Rgb{100, 100, 100}));
    EXPECT_EQ(halvePicture(Picture(1, 1)).width(), 1);
    Picture mono(4, 2, PixelFormat::Mono1);
    mono.setBit(0, 0, true);
    mono.setBit(1, 0, true);
    // Two white pixels of four give 510 / 4 = 127.5, rounded up to 128.
    EXPECT_EQ(halvePicture(mono).pixel(0, 0), (Rgb{128, 128, 128}));
}

} // namespace
} // namespace parvello::test
