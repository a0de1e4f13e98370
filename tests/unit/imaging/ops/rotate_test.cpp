/*
 * Checks how rotate() places pixels, sizes the canvas and keeps the pixel format. At multiples of
 * 90 degrees the tests expect source pixels unchanged at computed places; at other angles they
 * check the canvas size, a few telling pixels or a rough position. A test builds a small source,
 * passes it to rotate() with an angle in degrees, an antialias choice and White as the background,
 * and asserts ok() before it looks into the result. The tests share no state but that constant.
 */
#include "imaging/ops/rotate.h"
#include "test_pictures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace parvello {
namespace {

constexpr Rgb White{255, 255, 255};

TEST(RotateTest, QuarterTurnsMovePixelsExactlyAndSwapSizes) {
    const Picture src = test::numbered(5, 3);
    struct Case {
        double degrees;
        int width, height;
        // Where source pixel (x, y) lands.
        int (*tx)(int x, int y);
        int (*ty)(int x, int y);
    };
    // Positive angles turn counter-clockwise: at 90 the top-right source pixel (4, 0) lands at (0,
    // 0), and (0, 0) lands at (0, 4). Angles beyond one turn must reduce to it, so 450 and -270
    // repeat the mapping of 90. The 4 and the 2 are the last column and row of the 5 x 3 source.
    const Case cases[] = {
        {90, 3, 5, [](int, int y) { return y; }, [](int x, int) { return 4 - x; }},
        {-270, 3, 5, [](int, int y) { return y; }, [](int x, int) { return 4 - x; }},
        {180, 5, 3, [](int x, int) { return 4 - x; }, [](int, int y) { return 2 - y; }},
        {270, 3, 5, [](int, int y) { return 2 - y; }, [](int x, int) { return x; }},
        {-90, 3, 5, [](int, int y) { return 2 - y; }, [](int x, int) { return x; }},
        {450, 3, 5, [](int, int y) { return y; }, [](int x, int) { return 4 - x; }},
    };
    for (const Case& c : cases) {
        // Antialiasing is on although the pixels below must match exactly, so a quarter turn may
        // not blend.
        const auto out = rotate(src, c.degrees, Antialias::On, White);
        ASSERT_TRUE(out.ok());
        ASSERT_EQ(out->width(), c.width) << c.degrees;
        ASSERT_EQ(out->height(), c.height) << c.degrees;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(out->pixel(c.tx(x, y), c.ty(x, y)), src.pixel(x, y))
                    << c.degrees << " at " << x << "," << y;
    }
}

TEST(RotateTest, QuarterTurnOfBlackAndWhiteStaysExact) {
    Picture mono(10, 3, PixelFormat::Mono1);
    mono.setBit(9, 0, true);
    mono.setBit(2, 2, true);
    const auto out = rotate(mono, 90, Antialias::On, White);
    ASSERT_TRUE(out.ok());
    ASSERT_EQ(out->format(), PixelFormat::Mono1);
    ASSERT_EQ(out->width(), 3);
    ASSERT_EQ(out->height(), 10);
    // The two bit checks below would miss stray white elsewhere, so the set bits of the whole
    // result are counted too.
    int white = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 3; ++x)
            white += out->bit(x, y);
    EXPECT_EQ(white, 2);
    EXPECT_TRUE(out->bit(0, 0)); // the top-right corner goes to the top left
    EXPECT_TRUE(out->bit(2, 7));
}

TEST(RotateTest, FullTurnsGiveThePictureBack) {
    const Picture src = test::numbered(6, 4);
    for (const double degrees : {0.0, 360.0, -360.0, 720.0})
        for (const Antialias aa : {Antialias::Off, Antialias::On}) {
            const auto out = rotate(src, degrees, aa, White);
            ASSERT_TRUE(out.ok());
            EXPECT_EQ(*out, src) << degrees;
        }
}

TEST(RotateTest, FortyFiveDegreesGrowsTheCanvasWithBackgroundCorners) {
    const Picture src = test::flat(40, 20, {10, 200, 30});
    for (const Antialias aa : {Antialias::Off, Antialias::On}) {
        const auto out = rotate(src, 45, aa, White);
        ASSERT_TRUE(out.ok());
        // A w x h picture turned by 45 degrees needs (w + h) / sqrt(2) on both sides: 60 / 1.41421
        // = 42.43, so 43. Taking off 1e-6 stops ceil from adding a pixel when the quotient is
        // whole but for rounding error.
        const int side = static_cast<int>(std::ceil(60 / std::sqrt(2.0) - 1e-6));
        EXPECT_EQ(out->width(), side);
        EXPECT_EQ(out->height(), side);
        EXPECT_EQ(out->pixel(0, 0), White);
        EXPECT_EQ(out->pixel(side - 1, 0), White);
        EXPECT_EQ(out->pixel(0, side - 1), White);
        EXPECT_EQ(out->pixel(side - 1, side - 1), White);
        EXPECT_EQ(out->pixel(side / 2, side / 2), (Rgb{10, 200, 30}));
    }
}

TEST(RotateTest, SmallAnglesTurnCounterClockwise) {
    // A dark dot right of the middle rises when the picture turns counter-clockwise.
    Picture src = test::flat(41, 41, White);
    src.setPixel(35, 20, {0, 0, 0});
    const auto out = rotate(src, 30, Antialias::Off, White);
    ASSERT_TRUE(out.ok());
    const double cx = out->width() / 2.0, cy = out->height() / 2.0;
    // The dot's centre is (35.5, 20.5) and the source's is (20.5, 20.5), an arm of 15 pixels.
    // After 30 degrees it reaches 12.99 to the right and 7.5 up, which is subtracted because y
    // grows downward. The 0.5 turns a pixel's centre back into its index.
    const double expectX = cx + 15 * std::cos(M_PI / 6) - 0.5;
    const double expectY = cy - 15 * std::sin(M_PI / 6) - 0.5;
    int darkest = 255, atX = -1, atY = -1;
    for (int y = 0; y < out->height(); ++y)
        for (int x = 0; x < out->width(); ++x)
            if (out->pixel(x, y).r < darkest) {
                darkest = out->pixel(x, y).r;
                atX = x;
                atY = y;
            }
    EXPECT_LT(darkest, 128);
    EXPECT_NEAR(atX, expectX, 1.5);
    EXPECT_NEAR(atY, expectY, 1.5);
}

TEST(RotateTest, AntialiasingBlendsWhereNearestDoesNot) {
    // Neighbouring pixels differ in this source, so mixing them changes the result inside the
    // picture and not just along its edges.
    const Picture src = test::numbered(30, 30);
    const auto nearest = rotate(src, 20, Antialias::Off, White);
    const auto blended = rotate(src, 20, Antialias::On, White);
    ASSERT_TRUE(nearest.ok() && blended.ok());
    EXPECT_EQ(nearest->width(), blended->width());
    EXPECT_NE(*nearest, *blended);
}

TEST(RotateTest, BlackAndWhiteStaysBlackAndWhiteAtAnyAngle) {
    Picture mono(20, 10, PixelFormat::Mono1);
    mono.fill({0, 0, 0});
    const auto out = rotate(mono, 30, Antialias::On, White);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->format(), PixelFormat::Mono1);
    // White is a set bit and black a clear one, so the corner shows the background and the centre
    // the source.
    EXPECT_TRUE(out->bit(0, 0));
    EXPECT_FALSE(out->bit(out->width() / 2, out->height() / 2));
}

TEST(RotateTest, RefusesATurnedPictureTooLargeAndNonNumbers) {
    // Turned by 45 degrees this strip needs about 32770 / 1.41421 = 23172 pixels on both sides.
    // Either side alone is within the limit, but the area of about 537 million pixels is not.
    const Picture wide(MaxPictureSide, 2);
    EXPECT_FALSE(rotate(wide, 45, Antialias::On, White).ok());
    EXPECT_FALSE(rotate(test::numbered(3, 3), std::nan(""), Antialias::On, White).ok());
}

} // namespace
} // namespace parvello
