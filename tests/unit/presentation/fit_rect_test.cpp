/*
 * Checks FitRect, which scales a source rectangle into a destination box without changing its
 * proportions, against exact coordinates. One table of cases feeds the successful results and
 * another the error messages, and two single tests cover equal ratios and swapped corners. The
 * rows pin down rounding, centring and the ends of the 32-bit range, because a result off by one
 * would change slide and thumbnail sizes.
 */
#include "presentation/fit_rect.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace parvello {

// Lets gtest print a mismatch as coordinates. It stays outside the unnamed namespace because gtest
// finds it by argument-dependent lookup, which does not search there.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Right and Bottom belong to the rectangle, so {0, 0, 208, 155} is 209 x 156 pixels.
struct FitCase {
    const char* name;
    Rect destination;
    Rect source;
    Centre centre;
    Rect expected;
};

// Names the case in gtest's output. These suites have no name generator, so the tests themselves
// are only numbered.
std::ostream& operator<<(std::ostream& os, const FitCase& c) {
    return os << c.name;
}

class FitRectTable : public testing::TestWithParam<FitCase> {};

// For thumb_1280x1024 the height fills the box with 156 and the width is 156 x 1.25 = 195.
// Centring adds (209 - 195) div 2 = 7, giving columns 7 to 201. In wide_strip the width fills with
// 800, the height 39.06 rounds up to 40, and (600 - 40) div 2 = 280 gives rows 280 to 319. Without
// centring the result keeps the box's top left corner.
TEST_P(FitRectTable, GivesTheExactRectangle) {
    const FitCase& c = GetParam();
    const Result<Rect> fitted = FitRect(c.destination, c.source, c.centre);
    // The message is read only when the assertion fails, which is the only time there is an error
    // to read.
    ASSERT_TRUE(fitted.ok()) << fitted.error().message;
    EXPECT_EQ(*fitted, c.expected);
}

// The first ten rows are the reference results the stored slide and thumbnail sizes rest on.
INSTANTIATE_TEST_SUITE_P(
    Reference, FitRectTable,
    testing::Values(
        FitCase{"thumb_800x600",
                {0, 0, 208, 155},
                pictureRect(800, 600),
                Centre::Yes,
                {0, 0, 207, 155}},
        FitCase{"thumb_1280x1024",
                {0, 0, 208, 155},
                pictureRect(1280, 1024),
                Centre::Yes,
                {7, 0, 201, 155}},
        FitCase{"thumb_portrait",
                {0, 0, 208, 155},
                pictureRect(600, 800),
                Centre::Yes,
                {46, 0, 162, 155}},
        FitCase{"same_proportions_fill_the_box",
                {0, 0, 799, 599},
                pictureRect(1024, 768),
                Centre::Yes,
                {0, 0, 799, 599}},
        FitCase{"slide_1280x1024",
                {0, 0, 799, 599},
                pictureRect(1280, 1024),
                Centre::Yes,
                {25, 0, 774, 599}},
        FitCase{"wide_strip",
                {0, 0, 799, 599},
                pictureRect(2048, 100),
                Centre::Yes,
                {0, 280, 799, 319}},
        // 0.1 as a double lies above 0.1, and 600 x it in extended precision is a hair above
        // 60; rounding the product to a double first would give 60.
        FitCase{"extended_product_rounds_up",
                {0, 0, 799, 599},
                pictureRect(100, 1000),
                Centre::Yes,
                {369, 0, 429, 599}},
        FitCase{
            "offset_box", {10, 20, 109, 69}, pictureRect(200, 200), Centre::Yes, {35, 20, 84, 69}},
        FitCase{"offset_box_not_centred",
                {10, 20, 109, 69},
                pictureRect(200, 200),
                Centre::No,
                {10, 20, 59, 69}},
        FitCase{"thumb_not_centred",
                {0, 0, 208, 155},
                pictureRect(1280, 1024),
                Centre::No,
                {0, 0, 194, 155}}));

// In one_pixel_over_the_box, 10 x 0.1 lands just above 1 and rounds up to 2 in a box one pixel
// wide. Division must truncate towards zero here: rounding down would make the offset -1 and move
// the rectangle left of the box. In swapped_destination_corners the size is 798 x 598, the square
// becomes 598 x 598, and counting from the given Left of 799 ends at 1396. The whole plane is 2^32
// pixels wide, which does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Edges, FitRectTable,
    testing::Values(
        // The scaled side exceeds the box by one pixel, and the centring offset (-1) div 2 is 0.
        FitCase{"one_pixel_over_the_box",
                {0, 0, 0, 9},
                pictureRect(10, 100),
                Centre::Yes,
                {0, 0, 1, 9}},
        FitCase{"one_pixel_over_an_offset_box",
                {5, 7, 5, 16},
                pictureRect(10, 100),
                Centre::Yes,
                {5, 7, 6, 16}},
        FitCase{"small_source_is_enlarged",
                {0, 0, 799, 599},
                pictureRect(100, 100),
                Centre::Yes,
                {100, 0, 699, 599}},
        FitCase{"width_fills_not_centred",
                {30, 40, 829, 639},
                pictureRect(2048, 100),
                Centre::No,
                {30, 40, 829, 79}},
        FitCase{"source_position_is_ignored",
                {0, 0, 208, 155},
                {500, -300, 1779, 723},
                Centre::Yes,
                {7, 0, 201, 155}},
        // The quotient 1 / 2731 is rounded to extended precision and then to a double; a
        // single rounding to the double would give 2732.
        FitCase{"ratio_rounded_twice",
                {0, 0, 0, 2999},
                pictureRect(1, 2731),
                Centre::Yes,
                {0, 134, 0, 2864}},
        // Sizes are |Right - Left + 1|: corners given the other way round give a positive
        // size, two pixels short of the rectangle they span (798 x 598 here).
        FitCase{"swapped_source_corners",
                {0, 0, 208, 155},
                {799, 599, 0, 0},
                Centre::Yes,
                {0, 0, 208, 155}},
        FitCase{"swapped_destination_corners",
                {799, 599, 0, 0},
                pictureRect(1, 1),
                Centre::No,
                {799, 599, 1396, 1196}},
        FitCase{"the_whole_32_bit_plane",
                {kMin, kMin, kMax, kMax},
                pictureRect(1, 1),
                Centre::Yes,
                {kMin, kMin, kMax, kMax}}));

TEST(FitRect, EqualRatiosLetTheHeightFill) {
    // 4:3 into 4:3 with sizes that make the width a rounded-up product rather than dw - 1.
    const Result<Rect> fitted = FitRect({0, 0, 3, 2}, pictureRect(400, 300), Centre::Yes);
    ASSERT_TRUE(fitted.ok());
    EXPECT_EQ(fitted->height(), 3);
    EXPECT_EQ(fitted->width(), 4);
}

TEST(FitRect, SwappedCornersGiveTheSameResultAsTheirSize) {
    // |0 - 1279 + 1| = 1278 and |0 - 1023 + 1| = 1022, hence the odd-looking size in the straight
    // call.
    const Result<Rect> swapped = FitRect({0, 0, 799, 599}, {1279, 1023, 0, 0}, Centre::Yes);
    const Result<Rect> straight = FitRect({0, 0, 799, 599}, pictureRect(1278, 1022), Centre::Yes);
    ASSERT_TRUE(swapped.ok());
    ASSERT_TRUE(straight.ok());
    EXPECT_EQ(*swapped, *straight);
}

// The message is compared in full, so a change of wording in FitRect must be repeated here.
struct FailCase {
    const char* name;
    Rect destination;
    Rect source;
    std::string message;
};

std::ostream& operator<<(std::ostream& os, const FailCase& c) {
    return os << c.name;
}

class FitRectFailure : public testing::TestWithParam<FailCase> {};

TEST_P(FitRectFailure, ReportsTheFault) {
    const FailCase& c = GetParam();
    // Centring moves a rectangle but does not affect whether it can be computed, so both settings
    // must report the same error.
    for (Centre centre : {Centre::Yes, Centre::No}) {
        const Result<Rect> fitted = FitRect(c.destination, c.source, centre);
        ASSERT_FALSE(fitted.ok());
        EXPECT_EQ(fitted.error().message, c.message);
    }
}

// With inclusive corners a side is 0 when its end is one less than its start, as in {5, 5, 4, 4}.
// One zero side expects the division message, while two mean 0 / 0 and expect the invalid
// operation message. In past_the_right_edge the box is one pixel wide at kMax and the fitted width
// is 2, so Right would be kMax + 1; this must be reported and not wrap round.
INSTANTIATE_TEST_SUITE_P(Sizes, FitRectFailure,
                         testing::Values(FailCase{"source_zero_height",
                                                  {0, 0, 99, 99},
                                                  {0, 0, 9, -1},
                                                  "Floating point division by zero"},
                                         FailCase{"source_zero_width",
                                                  {0, 0, 99, 99},
                                                  {0, 0, -1, 9},
                                                  "Floating point division by zero"},
                                         FailCase{"source_zero_by_zero",
                                                  {0, 0, 99, 99},
                                                  {5, 5, 4, 4},
                                                  "Invalid floating point operation"},
                                         FailCase{"destination_zero_height",
                                                  {0, 0, 99, -1},
                                                  pictureRect(10, 10),
                                                  "Floating point division by zero"},
                                         FailCase{"destination_zero_width",
                                                  {3, 0, 2, 99},
                                                  pictureRect(10, 10),
                                                  "Floating point division by zero"},
                                         FailCase{"destination_zero_by_zero",
                                                  {0, 0, -1, -1},
                                                  pictureRect(10, 10),
                                                  "Invalid floating point operation"},
                                         FailCase{"past_the_right_edge",
                                                  {kMax, 0, kMax, 9},
                                                  pictureRect(10, 100),
                                                  "The fitted rectangle is too large"},
                                         FailCase{"swapped_corners_across_the_plane",
                                                  {kMax, kMax, kMin, kMin},
                                                  pictureRect(1, 1),
                                                  "The fitted rectangle is too large"}));

} // namespace
} // namespace parvello
