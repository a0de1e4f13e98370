#include "output/page_grid.h"

#include <gtest/gtest.h>
#include <ostream>

namespace parvello {

void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

// The brochure's page: A4 in points, its margins and its 12-point label band.
PageGridInput brochurePage(std::int32_t columns, std::int32_t rows) {
    return {596, 842, 36, 48, 12, columns, rows};
}

PageGrid layout(const PageGridInput& input) {
    const Result<PageGrid> grid = LayoutPageGrid(input);
    EXPECT_TRUE(grid.ok()) << grid.error().message;
    return grid.ok() ? *grid : PageGrid{};
}

TEST(PageGrid, LaysOutThePrinterExample) {
    // A 600 dpi printer: quarter-inch margins, 8-point labels 67 pixels high, 3 x 2 slides.
    const PageGrid grid = layout({4800, 6600, 150, 150, 67, 3, 2});
    EXPECT_EQ(grid.availableWidth, 4500);
    EXPECT_EQ(grid.columnPitch, 1500);
    EXPECT_EQ(grid.cellWidth, 1406);
    EXPECT_EQ(grid.availableHeight, 6219);
    EXPECT_EQ(grid.rowPitch, 3109);
    EXPECT_EQ(grid.cellHeight, 2975);
    EXPECT_EQ(grid.gridTop, 230);
    EXPECT_EQ(CellOrigin(grid, 0, 0), (CellPoint{150, 230}));
    EXPECT_EQ(CellOrigin(grid, 0, 1), (CellPoint{1650, 230}));
    EXPECT_EQ(CellOrigin(grid, 0, 2), (CellPoint{3150, 230}));
    EXPECT_EQ(CellOrigin(grid, 1, 2), (CellPoint{3150, 3339}));
}

struct BrochureCase {
    std::int32_t count;
    std::int32_t columnPitch;
    std::int32_t cellWidth;
    std::int32_t rowPitch;
    std::int32_t cellHeight;
};

class BrochureGrid : public testing::TestWithParam<BrochureCase> {};

// The same count of columns and of rows exercises both axes with each row of the table.
TEST_P(BrochureGrid, GivesThePitchesAndCells) {
    const BrochureCase& c = GetParam();
    const PageGrid grid = layout(brochurePage(c.count, c.count));
    EXPECT_EQ(grid.columnPitch, c.columnPitch);
    EXPECT_EQ(grid.cellWidth, c.cellWidth);
    EXPECT_EQ(grid.rowPitch, c.rowPitch);
    EXPECT_EQ(grid.cellHeight, c.cellHeight);
    EXPECT_EQ(grid.gridTop, 62);
    // The brochure keeps the fraction of its available height (731.6) and rounds each cell top
    // from 62.4; both give the same whole-unit origins as the truncated height.
    EXPECT_EQ(CellOrigin(grid, c.count - 1, c.count - 1),
              (CellPoint{36 + (c.count - 1) * c.columnPitch, 62 + (c.count - 1) * c.rowPitch}));
}

INSTANTIATE_TEST_SUITE_P(A4, BrochureGrid,
                         testing::Values(BrochureCase{1, 524, 524, 731, 707},
                                         BrochureCase{2, 262, 249, 365, 341},
                                         BrochureCase{3, 175, 163, 243, 219},
                                         BrochureCase{4, 131, 121, 182, 158}));

TEST(PageGrid, OneColumnCellIsTheWholeAvailableWidth) {
    for (const PageGridInput& page :
         {brochurePage(1, 1), PageGridInput{4800, 6600, 150, 150, 67, 1, 5}}) {
        const PageGrid grid = layout(page);
        EXPECT_EQ(grid.cellWidth, grid.availableWidth);
        EXPECT_EQ(grid.columnPitch, grid.availableWidth);
    }
}

TEST(PageGrid, ColumnPitchRoundsHalvesToEven) {
    // 10 / 4 = 2.5 and 14 / 4 = 3.5: one rounds down, the other up.
    EXPECT_EQ(layout({10, 842, 0, 48, 12, 4, 1}).columnPitch, 2);
    EXPECT_EQ(layout({14, 842, 0, 48, 12, 4, 1}).columnPitch, 4);
}

TEST(PageGrid, RefusesAGridWithoutRoomForPictures) {
    // With 12-point labels, 29 rows still leave cells one point high; 30 leave none.
    EXPECT_EQ(layout(brochurePage(1, 29)).cellHeight, 1);
    const Result<PageGrid> tooManyRows = LayoutPageGrid(brochurePage(1, 30));
    ASSERT_FALSE(tooManyRows.ok());
    EXPECT_NE(tooManyRows.error().message.find("30 rows"), std::string::npos);
    // 524 / (n x 1.1 - 0.1) drops below 1 from 477 columns on.
    EXPECT_EQ(layout(brochurePage(476, 1)).cellWidth, 1);
    EXPECT_FALSE(LayoutPageGrid(brochurePage(477, 1)).ok());
    EXPECT_FALSE(LayoutPageGrid(brochurePage(0, 1)).ok());
    EXPECT_FALSE(LayoutPageGrid(brochurePage(1, 0)).ok());
    EXPECT_FALSE(LayoutPageGrid({596, 842, 300, 48, 12, 1, 1}).ok());
    EXPECT_FALSE(LayoutPageGrid({596, 842, 36, 48, 0, 1, 1}).ok());
}

struct SlideCase {
    const char* name;
    PageGridInput page;
    std::int32_t row;
    std::int32_t column;
    std::int32_t width;
    std::int32_t height;
    SlideScaling scaling;
    std::int32_t maxWidth; // of the whole job, for the proportional factor
    std::int32_t maxHeight;
    Rect expected;
};

std::ostream& operator<<(std::ostream& os, const SlideCase& c) {
    return os << c.name;
}

class SlideInCell : public testing::TestWithParam<SlideCase> {};

TEST_P(SlideInCell, GivesTheExactRectangle) {
    const SlideCase& c = GetParam();
    const PageGrid grid = layout(c.page);
    const Result<double> factor = ProportionalScale(grid, c.maxWidth, c.maxHeight);
    ASSERT_TRUE(factor.ok()) << factor.error().message;
    const Result<Rect> rect = SlideRectInCell(grid, CellOrigin(grid, c.row, c.column), c.width,
                                              c.height, c.scaling, *factor);
    ASSERT_TRUE(rect.ok()) << rect.error().message;
    EXPECT_EQ(*rect, c.expected);
}

// Brochure cells: 1 x 1 is (36, 62) 524 x 707; 2 x 2 is 249 x 341 at pitches 262 and 365.
INSTANTIATE_TEST_SUITE_P(
    Brochure, SlideInCell,
    testing::Values(
        // Fit to cell measures the slide and the cell one unit larger than they are.
        SlideCase{"fit_landscape_fills_the_width", brochurePage(1, 1), 0, 0, 800, 600,
                  SlideScaling::FitToCell, 800, 600, Rect{36, 219, 560, 612}},
        SlideCase{"fit_tiny_slide_is_enlarged_to_the_edges", brochurePage(2, 2), 1, 1, 4, 3,
                  SlideScaling::FitToCell, 4, 3, Rect{298, 498, 547, 697}},
        SlideCase{"fit_one_pixel_slide_fills_a_square", brochurePage(1, 1), 0, 0, 1, 1,
                  SlideScaling::FitToCell, 1, 1, Rect{36, 153, 560, 677}},
        SlideCase{"fit_very_wide_slide_is_a_thin_band", brochurePage(1, 1), 0, 0, 16000, 600,
                  SlideScaling::FitToCell, 16000, 600, Rect{36, 406, 560, 425}},
        // The job's largest slide fills its cell across (the inclusive rectangle around the
        // centre is always an odd number of units); one half its size comes out at half that
        // size about the same centre.
        SlideCase{"proportional_largest_fills_the_cell", brochurePage(2, 2), 0, 0, 800, 600,
                  SlideScaling::Proportional, 800, 600, Rect{35, 139, 285, 325}},
        SlideCase{"proportional_half_size_is_half_as_large", brochurePage(2, 2), 0, 0, 400, 300,
                  SlideScaling::Proportional, 800, 600, Rect{98, 185, 222, 279}},
        // Largest width and largest height from two slides: a 1000 x 1000 square fits the cell
        // (factor 0.249), so neither slide fills it.
        SlideCase{"proportional_wide_slide_of_two_maxima", brochurePage(2, 2), 0, 1, 1000, 10,
                  SlideScaling::Proportional, 1000, 1000, Rect{298, 231, 546, 233}},
        SlideCase{"proportional_tall_slide_of_two_maxima", brochurePage(2, 2), 0, 1, 10, 1000,
                  SlideScaling::Proportional, 1000, 1000, Rect{421, 108, 423, 356}},
        SlideCase{"proportional_one_pixel_is_one_point", brochurePage(1, 1), 0, 0, 1, 1,
                  SlideScaling::Proportional, 16000, 600, Rect{298, 415, 298, 415}}));

TEST(ProportionalScale, FitsTheLargestSizesTogether) {
    const PageGrid grid = layout(brochurePage(2, 2)); // cells 249 x 341
    EXPECT_DOUBLE_EQ(*ProportionalScale(grid, 1000, 1000), 249.0 / 1000);
    EXPECT_DOUBLE_EQ(*ProportionalScale(grid, 100, 1000), 35.0 / 100); // 34.1 rounded up
    EXPECT_FALSE(ProportionalScale(grid, 0, 600).ok());
}

TEST(SlideRectInCell, RefusesWhatCannotBePlaced) {
    const PageGrid grid = layout(brochurePage(1, 1));
    const CellPoint origin = CellOrigin(grid, 0, 0);
    EXPECT_FALSE(SlideRectInCell(grid, origin, 0, 10, SlideScaling::FitToCell, 1).ok());
    EXPECT_FALSE(SlideRectInCell(grid, origin, 10, 0, SlideScaling::Proportional, 1).ok());
    EXPECT_FALSE(SlideRectInCell(grid, origin, 10, 10, SlideScaling::Proportional, 0).ok());
    EXPECT_FALSE(SlideRectInCell(grid, origin, 2000000000, 10, SlideScaling::Proportional, 2).ok());
}

TEST(SlideScaling, AnyIndexButZeroIsProportional) {
    EXPECT_EQ(slideScalingFromIndex(0), SlideScaling::FitToCell);
    EXPECT_EQ(slideScalingFromIndex(1), SlideScaling::Proportional);
    EXPECT_EQ(slideScalingFromIndex(-1), SlideScaling::Proportional);
}

} // namespace
} // namespace parvello
