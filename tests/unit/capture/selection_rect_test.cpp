/*
 * Checks the conversions between the corners of a drag, the selection, the picture area and the
 * remembered area. A selection's picture is Right - Left wide, while the remembered Width is one
 * more, and fixedAreaSelection takes that one off again. The tests hold these rules together, so
 * that an area capture followed by a fixed-area capture takes the same pixels.
 */
#include "capture/selection_rect.h"

#include <gtest/gtest.h>
#include <limits>

namespace parvello {
namespace {

TEST(NormalizeRect, GivesTheSameRectangleWhicheverCornerComesFirst) {
    const SelectionRect expected{100, 50, 300, 200};
    EXPECT_EQ(NormalizeRect({300, 200}, {100, 50}), expected);
    EXPECT_EQ(NormalizeRect({100, 50}, {300, 200}), expected);
    EXPECT_EQ(NormalizeRect({300, 50}, {100, 200}), expected);
    EXPECT_EQ(NormalizeRect({100, 200}, {300, 50}), expected);
}

TEST(SelectionArea, RightAndBottomEdgesAreNotInThePicture) {
    const struct {
        SelectionRect selection;
        ScreenArea area;
    } cases[] = {
        {{100, 50, 300, 200}, {100, 50, 200, 150}}, // column 300 and row 200 excluded
        {{10, 10, 11, 11}, {10, 10, 1, 1}},         // one pixel right and down: 1 x 1
        {{40, 40, 40, 40}, {}},                     // a click without a drag
        {{40, 40, 90, 40}, {}},                     // a drag along one row
        {{40, 40, 40, 90}, {}},                     // a drag along one column
        {{90, 40, 40, 90}, {}},                     // Right before Left
    };
    for (const auto& c : cases) {
        EXPECT_EQ(areaOf(c.selection), c.area) << c.selection.Left << "," << c.selection.Top << ","
                                               << c.selection.Right << "," << c.selection.Bottom;
        // isEmpty() has to agree with the area, so a selection without width or height is empty
        // even if its other side is long.
        EXPECT_EQ(c.selection.isEmpty(), c.area.isEmpty());
    }
}

TEST(RememberedArea, WidthAndHeightAreOneMoreThanThePicture) {
    const struct {
        SelectionRect selection;
        RememberedArea remembered;
    } cases[] = {
        {{100, 50, 300, 200}, {100, 50, 201, 151}},
        {{40, 60, 40, 60}, {40, 60, 1, 1}}, // a click: the click point, Width 1, Height 1
        {{0, 0, 1920, 1080}, {0, 0, 1921, 1081}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rememberArea(c.selection), c.remembered);
        // A fixed-area capture right after the area capture takes the same rectangle again.
        EXPECT_EQ(fixedAreaSelection(c.remembered), c.selection);
    }
}

TEST(FixedAreaSelection, TypedSizesGiveOneLessPixel) {
    const struct {
        RememberedArea typed;
        SelectionRect selection;
        ScreenArea picture;
    } cases[] = {
        {{10, 20, 100, 50}, {10, 20, 109, 69}, {10, 20, 99, 49}},
        {{10, 20, 1, 50}, {10, 20, 10, 69}, {}}, // Width 1 captures nothing
        {{10, 20, 50, 1}, {10, 20, 59, 20}, {}},
        {{10, 20, 0, 50}, {10, 20, 9, 69}, {}},
        {{10, 20, -30, 50}, {10, 20, -21, 69}, {}},
        {{-5, -5, 11, 11}, {-5, -5, 5, 5}, {-5, -5, 10, 10}},
    };
    for (const auto& c : cases) {
        // Right is Left + Width - 1, so 10 and 100 give 109 and a picture 99 wide. Zero and
        // negative sizes put Right before Left, which areaOf turns into an empty area.
        EXPECT_EQ(fixedAreaSelection(c.typed), c.selection);
        EXPECT_EQ(areaOf(fixedAreaSelection(c.typed)), c.picture);
    }
}

TEST(FixedAreaSelection, HugeTypedValuesStopAtTheEndsOfTheRange) {
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    // The sum passes the largest value here and the smallest one in the next line. It must stop
    // there, as wrapping round would put the edge at the opposite end.
    EXPECT_EQ(fixedAreaSelection({max, max, max, max}), (SelectionRect{max, max, max, max}));
    EXPECT_EQ(fixedAreaSelection({min, 0, min, 10}), (SelectionRect{min, 0, min, 9}));
    const SelectionRect wide = fixedAreaSelection({min, 0, max, 10});
    // min + max is -1 and one less is -2, so extreme inputs whose sum fits are not clamped.
    EXPECT_EQ(wide.Right, -2);
    // The true width, max - min, is about twice what the type can hold. It stops at max, and the
    // extra one for the remembered width must not push it over.
    EXPECT_EQ(areaOf({min, 0, max, 10}).width, max);
    EXPECT_EQ(rememberArea({min, 0, max, 10}).width, max);
}

} // namespace
} // namespace parvello
