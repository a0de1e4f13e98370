/*
 * Checks the luminance formula and the operations that recolour or mirror a picture in place.
 * luminance() is first held to fixed numbers and then used to predict what convertToGray writes.
 * Because the operations overwrite their argument, the tests that compare pixel by pixel run them
 * on copies and work out the expected values from the untouched source.
 */
#include "imaging/ops/flip.h"
#include "imaging/ops/luminance.h"
#include "imaging/ops/tone.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

TEST(LuminanceTest, WholeNumberWeights) {
    struct Case {
        Rgb colour;
        int expected;
    };
    // The pure colours give 53, 181 and 20, which add up to 254, yet white must give 255. The
    // weighted channels therefore have to be summed before the result is rounded to a whole
    // number. The rows with three equal channels give that same value back.
    const Case cases[] = {{{255, 0, 0}, 53},      {{0, 255, 0}, 181},    {{0, 0, 255}, 20},
                          {{255, 255, 255}, 255}, {{0, 0, 0}, 0},        {{128, 128, 128}, 128},
                          {{10, 20, 30}, 18},     {{200, 100, 50}, 117}, {{1, 1, 1}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(luminance(c.colour.r, c.colour.g, c.colour.b), c.expected)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
}

TEST(ToneTest, GrayOfPureRedIs53AndStaysTrueColour) {
    Picture p = test::flat(3, 2, {255, 0, 0});
    ASSERT_TRUE(convertToGray(p));
    EXPECT_EQ(p.format(), PixelFormat::Rgb24);
    EXPECT_TRUE(test::isFlat(p));
    EXPECT_EQ(p.pixel(0, 0), (Rgb{53, 53, 53}));
}

TEST(ToneTest, GrayLeavesBlackAndWhiteAlone) {
    Picture mono(9, 2, PixelFormat::Mono1);
    mono.setBit(3, 1, true);
    const Picture before = mono;
    // False reports that nothing was converted, and the comparison below confirms that the picture
    // is untouched.
    EXPECT_FALSE(convertToGray(mono));
    EXPECT_EQ(mono, before);
}

TEST(ToneTest, GrayAndNegativeChangeOnlyTheArea) {
    const Picture src = test::numbered(6, 5);
    // The numbers are left, top, width and height: columns 1 to 3 and rows 2 to 3, matching the
    // half-open test for inside below.
    const PixelArea area{1, 2, 3, 2};
    Picture gray = src;
    Picture negated = src;
    ASSERT_TRUE(convertToGray(gray, area));
    ASSERT_TRUE(negative(negated, area));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const Rgb s = src.pixel(x, y);
            const bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
            const auto l = static_cast<std::uint8_t>(luminance(s.r, s.g, s.b));
            EXPECT_EQ(gray.pixel(x, y), inside ? (Rgb{l, l, l}) : s) << x << "," << y;
            const Rgb n{static_cast<std::uint8_t>(255 - s.r), static_cast<std::uint8_t>(255 - s.g),
                        static_cast<std::uint8_t>(255 - s.b)};
            EXPECT_EQ(negated.pixel(x, y), inside ? n : s) << x << "," << y;
        }
}

TEST(ToneTest, NegativeInvertsEveryBitOfBlackAndWhite) {
    Picture mono(11, 3, PixelFormat::Mono1);
    mono.setBit(0, 0, true);
    mono.setBit(10, 2, true);
    Picture negated = mono;
    ASSERT_TRUE(negative(negated));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_NE(negated.bit(x, y), mono.bit(x, y)) << x << "," << y;
    // A second inversion must bring back a picture that equals the original as a whole.
    ASSERT_TRUE(negative(negated));
    EXPECT_EQ(negated, mono);
}

TEST(FlipTest, MirrorsEveryPixelInBothForms) {
    for (const PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Mono1}) {
        Picture src = test::numbered(7, 4);
        if (format == PixelFormat::Mono1) {
            src = Picture(13, 4, PixelFormat::Mono1);
            // The pattern must not be its own mirror image, or a flip that did nothing would pass.
            // Row 0 sets columns 0, 5 and 10, which mirror to 12, 7 and 2 in a width of 13.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 13; ++x)
                    src.setBit(x, y, (x * 3 + y) % 5 == 0);
        }
        Picture horizontal = src;
        Picture vertical = src;
        flip(horizontal, FlipDirection::Horizontal);
        flip(vertical, FlipDirection::Vertical);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                EXPECT_EQ(horizontal.pixel(x, y), src.pixel(src.width() - 1 - x, y));
                EXPECT_EQ(vertical.pixel(x, y), src.pixel(x, src.height() - 1 - y));
            }
    }
}

} // namespace
} // namespace parvello
