/*
 * Checks the arithmetic of printed contact sheets in printer dots: margins, text sizes, the places
 * of labels and page numbers, and how slides spread over cells and pages.
 */
#include "output/printing/contact_sheet_layout.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

TEST(ContactSheetLayout, FiguresOfA600DpiPrinter) {
    // 150 is a quarter of 600. The text heights fit a ninth of the resolution, rounded: 66.7 gives
    // 67, 33.3 gives 33 and 72 gives 8.
    EXPECT_EQ(contactSheetMargin(600), 150);
    EXPECT_EQ(contactSheetTextHeight(600), 67);
    EXPECT_EQ(contactSheetTextHeight(300), 33);
    EXPECT_EQ(contactSheetTextHeight(72), 8);
    EXPECT_EQ(pageNumberText(1), "pg.  1.");
    EXPECT_EQ(pageNumberText(12), "pg.  12.");
    // Three quarter inches left of the right edge, in the top margin.
    EXPECT_EQ(pageNumberOrigin(4800, 150, 67, 200), (TextOrigin{4150, 83}));
}

TEST(ContactSheetLayout, LabelsAreCentredUnlessWiderThanTheCell) {
    // With a cell starting at 1650 and 1406 wide, a text of 400 begins 503 further right. At 1405
    // the halved rest is 0, and at 3000 it would be -797, so the label stays at the left edge.
    const PageGrid grid = *LayoutPageGrid({4800, 6600, 150, 150, 67, 3, 2});
    const CellPoint cell = CellOrigin(grid, 1, 1);
    const std::int32_t below = 3339 + 2975 + 33;
    const struct {
        std::int32_t textWidth;
        TextOrigin expected;
    } cases[] = {
        {400, {1650 + (1406 - 400) / 2, below}},
        {1405, {1650, below}},
        {1406, {1650, below}},
        {3000, {1650, below}},
        {0, {1650 + 703, below}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelOrigin(grid, cell, c.textWidth), c.expected) << c.textWidth;
}

TEST(ContactSheetLayout, SlidesFillPagesRowByRow) {
    const PageGrid twoByTwo = *LayoutPageGrid({4800, 6600, 150, 150, 67, 2, 2});
    // Pages count from 1, cells are given as row and column from 0.
    const std::vector<SheetPlace> three = sheetPlaces(twoByTwo, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].page, 1) << "three slides on a 2 x 2 grid make one page";
    EXPECT_EQ(three[1].cell, CellOrigin(twoByTwo, 0, 1));
    EXPECT_EQ(three[2].cell, CellOrigin(twoByTwo, 1, 0));

    const PageGrid one = *LayoutPageGrid({4800, 6600, 150, 150, 67, 1, 1});
    const std::vector<SheetPlace> two = sheetPlaces(one, 2);
    EXPECT_EQ(two[0].page, 1);
    EXPECT_EQ(two[1].page, 2);
    EXPECT_EQ(two[1].cell, two[0].cell);
    EXPECT_EQ(one.cellWidth, one.availableWidth);
}

} // namespace
} // namespace parvello
