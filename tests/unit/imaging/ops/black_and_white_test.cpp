/*
 * Checks how pictures are reduced to black and white, by a threshold or by ordered dithering, and
 * to a limited number of colours through convertTo. Most sources are small or flat grey pictures
 * whose results can be worked out by hand. The conversions change their argument in place and
 * return whether they did anything, so tests that need the source again work on a copy. convertTo
 * can also fail, so its result is checked with ok() before the value inside is read.
 */
#include "imaging/ops/black_and_white.h"
#include "imaging/ops/colour_count.h"
#include "imaging/ops/luminance.h"
#include "test_pictures.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace parvello {
namespace {

// The first row sets the width, so there must be at least one row and all must be equally long.
Picture greyRows(const std::vector<std::vector<std::uint8_t>>& rows) {
    Picture p(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            p.setPixel(x, y, {rows[y][x], rows[y][x], rows[y][x]});
    return p;
}

TEST(BlackAndWhiteTest, AutomaticThresholdTruncatesEachRowMeanFirst) {
    struct Case {
        std::vector<std::vector<std::uint8_t>> rows;
        int expected;
    };
    const Case cases[] = {
        {{{1, 1, 2}, {2, 2, 2}}, 1},     // (4 div 3 + 6 div 3) div 2, not 10 div 6 rounded
        {{{100, 156}, {156, 100}}, 128}, // a mean colour of (128, 128, 128)
        {{{255}}, 255},
        {{{0, 0}, {0, 1}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(automaticThreshold(greyRows(c.rows)), c.expected);
    // For a flat picture the automatic threshold is simply the luminance of its colour, which for
    // pure red is 53.
    Picture red = test::flat(4, 4, {255, 0, 0});
    EXPECT_EQ(automaticThreshold(red), 53);
}

TEST(BlackAndWhiteTest, ThresholdTurnsPixelsBelowItBlack) {
    // The levels lie just below, at and just above 53, and at 127 and 128, to show on which side
    // equality falls.
    const Picture src = greyRows({{0, 52, 53, 54, 127, 128, 255}});
    struct Case {
        int threshold;
        const char* expected; // 1 for white
    };
    // A pixel equal to the threshold stays white: at 53, level 52 turns black and 53 does not.
    // Nothing is below 0, so that gives all white, and 256 turns even level 255 black.
    const Case cases[] = {
        {0, "1111111"},
        {53, "0011111"},
        {128, "0000011"},
        {256, "0000000"},
        {AutomaticThreshold, "0000111"}, // mean 669 div 7 = 95
    };
    for (const Case& c : cases) {
        Picture p = src;
        ASSERT_TRUE(convertToBWThreshold(p, c.threshold));
        ASSERT_EQ(p.format(), PixelFormat::Mono1);
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(p.bit(x, 0), c.expected[x] == '1') << c.threshold << " at " << x;
    }
}

TEST(BlackAndWhiteTest, OrderedDitherOfMidGreyIsHalfWhiteInTheBayerPattern) {
    Picture p = test::flat(16, 16, {128, 128, 128});
    p.setDpi(150, 150);
    ASSERT_TRUE(convertToBWOrdered(p));
    ASSERT_EQ(p.format(), PixelFormat::Mono1);
    EXPECT_EQ(p.dpiX(), 150);
    int white = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // 128 div 4 is 32, and a pixel is white where that exceeds the matrix value, so the
            // values 0 to 31 give white. That is 32 of 64 cells, or 128 pixels over the four tiles
            // of a 16 by 16 picture.
            EXPECT_EQ(p.bit(x, y), BayerMatrix[x % 8][y % 8] < 32) << x << "," << y;
            white += p.bit(x, y);
        }
    EXPECT_EQ(white, 128);
    // The first index is the matrix row: along the top row the values are 0, 48, 12, 60, ...
    EXPECT_TRUE(p.bit(0, 0));
    EXPECT_FALSE(p.bit(1, 0));
    EXPECT_TRUE(p.bit(2, 0));
    EXPECT_FALSE(p.bit(0, 1));
}

TEST(BlackAndWhiteTest, OrderedDitherFollowsLuminanceDivFour) {
    // White where L div 4 > M: black stays black, white becomes white except where M is 63.
    for (const auto& [level, whiteCount] : {std::pair{0, 0}, {255, 63}, {4, 1}, {3, 0}}) {
        // Level 255 gives 63, which exceeds the values 0 to 62 and leaves one black cell in 64.
        // Level 4 gives 1 and whitens only the cell with value 0; level 3 gives 0 and whitens
        // none.
        const auto v = static_cast<std::uint8_t>(level);
        Picture p = test::flat(8, 8, {v, v, v});
        ASSERT_TRUE(convertToBWOrdered(p));
        int white = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                white += p.bit(x, y);
        EXPECT_EQ(white, whiteCount) << level;
    }
}

TEST(BlackAndWhiteTest, BlackAndWhitePicturesAreLeftAlone) {
    Picture mono(9, 9, PixelFormat::Mono1);
    mono.setBit(4, 4, true);
    const Picture before = mono;
    EXPECT_FALSE(convertToBWThreshold(mono, 100));
    EXPECT_FALSE(convertToBWOrdered(mono));
    // Leaving the picture alone is a success with the value false, not an error.
    const auto converted = convertTo(mono, 16);
    ASSERT_TRUE(converted.ok());
    EXPECT_FALSE(*converted);
    EXPECT_EQ(mono, before);
}

TEST(BlackAndWhiteTest, ConvertToTwoOrFewerIsOrderedDithering) {
    const Picture src = test::numbered(20, 12);
    Picture ordered = src;
    ASSERT_TRUE(convertToBWOrdered(ordered));
    // Counts that make no sense as a number of colours, 0 and -5, are accepted and treated like 2.
    for (const int n : {2, 1, 0, -5}) {
        Picture p = src;
        const auto converted = convertTo(p, n);
        ASSERT_TRUE(converted.ok());
        EXPECT_TRUE(*converted);
        EXPECT_EQ(p, ordered) << n;
    }
}

TEST(BlackAndWhiteTest, ConvertToManyKeepsTrueColourWithAtMostThatManyColours) {
    // 3 is the smallest count that keeps true colour, and 1000 shows that the result is held to
    // 256 colours even when more are allowed.
    for (const int n : {3, 16, 1000}) {
        Picture p = test::noise(32, 32);
        const auto converted = convertTo(p, n);
        ASSERT_TRUE(converted.ok());
        EXPECT_EQ(p.format(), PixelFormat::Rgb24);
        // A set needs an ordering, which the tuple supplies for the three channels.
        std::set<std::tuple<int, int, int>> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Rgb c = p.pixel(x, y);
                colours.emplace(c.r, c.g, c.b);
            }
        EXPECT_LE(static_cast<int>(colours.size()), std::min(n, 256)) << n;
        // Without this, a picture flattened to one colour would pass the upper limit too.
        EXPECT_GT(colours.size(), 1u);
    }
}

} // namespace
} // namespace parvello
