/*
 * Checks how typed text becomes a whole number, how one side of a size follows from the other, and
 * how pictures are resized, resampled and cleared. The first three tests are tables of input and
 * expected value; the others work on small pictures and look at size, format and pixels.
 * imageResize and resampleTo leave the source alone and return a result that has to be ok() before
 * use, while clearPicture changes the picture it is given.
 */
#include "imaging/ops/dialog_arithmetic.h"
#include "imaging/ops/sizing.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

TEST(DialogArithmeticTest, TypedTextIsAWholeNumberOrZero) {
    struct Case {
        const char* text;
        int expected;
    };
    // Text counts as a whole or not at all: blanks around the number and a single sign are fine,
    // but "12a" gives 0 and not 12. Numbers outside the int range also give 0 instead of wrapping
    // or stopping at the limit, so a result of 0 does not tell a typed zero from refused text.
    const Case cases[] = {{"200", 200},
                          {"-45", -45},
                          {" 12 ", 12},
                          {"+7", 7},
                          {"", 0},
                          {"abc", 0},
                          {"12a", 0},
                          {"1.5", 0},
                          {"--3", 0},
                          {"+-3", 0},
                          {"2147483647", 2147483647},
                          {"2147483648", 0},
                          {"-2147483648", -2147483647 - 1},
                          {"++1", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(wholeNumberOrZero(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DialogArithmeticTest, AFieldWithARangeTakesOnlyWholeNumbersWithinIt) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // Here refused text gives no value, so a typed 0 stays distinct from an empty field. Both
    // bounds belong to the range, and a number outside is refused, not moved to the nearest bound:
    // 256 does not become 255.
    const Case cases[] = {{"0", 0},
                          {"255", 255},
                          {" 128 ", 128},
                          {"256", std::nullopt},
                          {"-1", std::nullopt},
                          {"", std::nullopt},
                          {"abc", std::nullopt},
                          {"1.5", std::nullopt},
                          {"12a", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(wholeNumberIn(c.text, 0, 255), c.expected) << '"' << c.text << '"';
}

TEST(DialogArithmeticTest, ProportionalSideRoundsHalvesToEven) {
    struct Case {
        long long typed, typedStart, otherStart;
        int expected;
    };
    // The result is typed * otherStart / typedStart. A start size of 0 gives 0 instead of a
    // division by zero, and 2147483647 * 3 stops at the largest int.
    const Case cases[] = {
        {200, 400, 300, 150}, // 400 x 300, width 200
        {3, 4, 2, 2},         // Round(1.5) = 2
        {1, 4, 2, 0},         // Round(0.5) = 0
        {5, 4, 2, 2},         // Round(2.5) = 2
        {7, 4, 2, 4},         // Round(3.5) = 4
        {100, 300, 400, 133}, // 133.33
        {-3, 4, 2, -2},       // Round(-1.5) = -2
        {-1, 4, 2, 0},        // Round(-0.5) = 0
        {9, 0, 5, 0},         // no start size
        {2147483647, 1, 3, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proportionalSide(c.typed, c.typedStart, c.otherStart), c.expected)
            << c.typed << " of " << c.typedStart << " -> ? of " << c.otherStart;
}

TEST(SizingTest, ImageResizeKeepsTheTopLeftAndFillsNewAreaWithTheBackground) {
    const Picture src = test::numbered(4, 3);
    const auto larger = imageResize(src, 6, 5, {255, 255, 255});
    ASSERT_TRUE(larger.ok());
    // The old pixels keep their coordinates, so columns 4 and 5 and rows 3 and 4 are the new area.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(larger->pixel(x, y), x < 4 && y < 3 ? src.pixel(x, y) : (Rgb{255, 255, 255}));
    // Shrinking crops and does not scale: pixel (1, 0) is still the source's own.
    const auto smaller = imageResize(src, 2, 1, {255, 255, 255});
    ASSERT_TRUE(smaller.ok());
    EXPECT_EQ(smaller->pixel(1, 0), src.pixel(1, 0));
}

TEST(SizingTest, SizesThatCannotBeMadeAreRefusedWithAMessage) {
    const Picture src = test::numbered(4, 3);
    // The message names the limit the size breaks.
    struct Case {
        int width, height;
        const char* says;
    };
    // The table also fixes which limit is named. 20000 x 15000 has legal sides but 300000000
    // pixels, so the area is blamed; the last row breaks both limits and must name the side.
    const Case cases[] = {{0, 5, "has no area"},
                          {5, 0, "has no area"},
                          {-2, 5, "has no area"},
                          {MaxPictureSide + 1, 1, "a side may be at most 32768 pixels"},
                          {MaxPictureSide, MaxPictureSide, "at most 268435456 pixels"},
                          {20000, 15000, "at most 268435456 pixels"},
                          {2000000000, 2000000000, "a side may be at most 32768 pixels"}};
    for (const Case& c : cases) {
        const auto resized = imageResize(src, c.width, c.height, {});
        ASSERT_FALSE(resized.ok()) << c.width << "x" << c.height;
        EXPECT_NE(resized.error().message.find(c.says), std::string::npos)
            << resized.error().message;
        // resampleTo refuses the same sizes. The row with -2 shows that a negative side other than
        // -1 does not ask for proportions.
        EXPECT_FALSE(resampleTo(src, c.width, c.height, ResampleFilter::None).ok());
    }
    // A side of -1 is worked out from the other one, so two of them leave nothing to start from.
    EXPECT_FALSE(resampleTo(src, -1, -1, ResampleFilter::None).ok());
}

TEST(SizingTest, ResampleGivesTheSizeAndKeepsProportionsForMinusOne) {
    const Picture src = test::numbered(40, 30);
    struct Case {
        int width, height, expectWidth, expectHeight;
    };
    // With a 40 x 30 source, width 100 gives 100 * 30 / 40 = 75 and height 3 gives 3 * 40 / 30 =
    // 4. Width 1 gives 0.75, which becomes 1, so the picture keeps an area. When both sides are
    // given, as in 57 x 9, the proportions are not kept.
    const Case cases[] = {{20, 15, 20, 15}, {100, -1, 100, 75}, {-1, 3, 4, 3},
                          {1, -1, 1, 1},    {-1, 1, 1, 1},      {57, 9, 57, 9}};
    // The size may not depend on the filter. Both indexes have to name one, because the lookup's
    // result is dereferenced at once.
    for (const int filter : {0, 5}) {
        for (const Case& c : cases) {
            const auto out = resampleTo(src, c.width, c.height, *resampleFilterFromIndex(filter));
            ASSERT_TRUE(out.ok());
            EXPECT_EQ(out->width(), c.expectWidth) << c.width << "x" << c.height;
            EXPECT_EQ(out->height(), c.expectHeight) << c.width << "x" << c.height;
        }
    }
}

TEST(SizingTest, BlackAndWhiteBecomesTrueColourUnlessTheFilterIsNone) {
    Picture mono(16, 16, PixelFormat::Mono1);
    mono.setBit(3, 3, true);
    EXPECT_EQ(resampleTo(mono, 8, 8, ResampleFilter::None)->format(), PixelFormat::Mono1);
    // Lanczos mixes neighbouring pixels into shades that one bit cannot hold, hence the change of
    // format.
    EXPECT_EQ(resampleTo(mono, 8, 8, ResampleFilter::Lanczos3)->format(), PixelFormat::Rgb24);
}

TEST(SizingTest, ClearFillsWithTheBackgroundKeepingTheForm) {
    Picture p = test::numbered(5, 5);
    clearPicture(p, {255, 255, 255});
    EXPECT_TRUE(test::isFlat(p));
    EXPECT_EQ(p.pixel(2, 2), (Rgb{255, 255, 255}));
    Picture mono(9, 2, PixelFormat::Mono1);
    clearPicture(mono, {255, 255, 255});
    EXPECT_EQ(mono.format(), PixelFormat::Mono1);
    // This is the last pixel of the last row, so the fill has to reach the very end.
    EXPECT_TRUE(mono.bit(8, 1));
}

} // namespace
} // namespace parvello
