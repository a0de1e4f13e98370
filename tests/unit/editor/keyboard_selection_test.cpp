/*
 * Checks stepSelection, which turns one arrow key step into the next selection rectangle. It takes
 * the old selection, the step, the view's first visible pixel and the picture's size, and returns
 * the new selection or nothing. The tests cover moving, sizing, and starting a selection where
 * there was none, with the result kept inside the picture.
 */
#include "editor/core/keyboard_selection.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using Rect = std::optional<PixelRect>;

// A 100 x 50 picture; the view's first visible pixel is (30, 20).
TEST(KeyboardSelection, ArrowsMoveAndShiftArrowsSizeInsideThePicture) {
    // A step is a distance across, a distance down, and true for sizing or false for moving.
    // Sizing shifts only the right or bottom edge: 5 - 10 would be -5 wide and stops at 1, and
    // from x = 95 at most 5 columns remain. In the last row the part outside goes first, leaving
    // 15 x 5 at (0, 45), and then the move makes x 1.
    const struct {
        const char* what;
        Rect before;
        SelectionStep step;
        Rect after;
    } cases[] = {
        {"a move selects nothing", std::nullopt, {1, 0, false}, std::nullopt},
        {"Shift+Right starts at the view's corner",
         std::nullopt,
         {1, 0, true},
         PixelRect{30, 20, 1, 1}},
        {"Ctrl+Shift+Down starts ten high", std::nullopt, {0, 10, true}, PixelRect{30, 20, 1, 10}},
        {"Shift+Left starts one wide", std::nullopt, {-1, 0, true}, PixelRect{30, 20, 1, 1}},
        {"widen", PixelRect{10, 10, 5, 5}, {10, 0, true}, PixelRect{10, 10, 15, 5}},
        {"narrow, never below one",
         PixelRect{10, 10, 5, 5},
         {-10, 0, true},
         PixelRect{10, 10, 1, 5}},
        {"widen up to the right edge",
         PixelRect{95, 10, 3, 5},
         {10, 0, true},
         PixelRect{95, 10, 5, 5}},
        {"heighten up to the bottom",
         PixelRect{0, 40, 3, 5},
         {0, 10, true},
         PixelRect{0, 40, 3, 10}},
        {"move right", PixelRect{10, 10, 5, 5}, {1, 0, false}, PixelRect{11, 10, 5, 5}},
        {"move stops at the right edge",
         PixelRect{90, 10, 5, 5},
         {10, 0, false},
         PixelRect{95, 10, 5, 5}},
        {"move stops at the top", PixelRect{10, 3, 5, 5}, {0, -10, false}, PixelRect{10, 0, 5, 5}},
        {"a selection partly outside is cut first",
         PixelRect{-5, 45, 20, 20},
         {1, 0, false},
         PixelRect{1, 45, 15, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepSelection(c.before, c.step, 30, 20, 100, 50), c.after) << c.what;
}

TEST(KeyboardSelection, AStartOutsideThePictureOrNoPictureAtAll) {
    // Scrolled or zoomed out, the view's corner may lie beyond the picture.
    EXPECT_EQ(stepSelection(std::nullopt, {1, 0, true}, -40, 70, 100, 50),
              (Rect{PixelRect{0, 49, 1, 1}}));
    // An empty picture has no pixel to select.
    EXPECT_EQ(stepSelection(std::nullopt, {1, 0, true}, 0, 0, 0, 0), std::nullopt);
    // Cutting this selection to the picture leaves nothing, so the move returns no selection.
    EXPECT_EQ(stepSelection(PixelRect{200, 200, 5, 5}, {1, 0, false}, 0, 0, 100, 50), std::nullopt);
}

} // namespace
} // namespace parvello::test
