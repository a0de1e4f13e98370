#include "output/page_grid.h"

#include "presentation/fit_rect.h"

#include <cmath>
#include <string>

namespace parvello {

namespace {

// Halves go to the even neighbour: nearbyint follows the default rounding mode, which is that.
std::int64_t roundHalfEven(double value) {
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::int64_t roundHalfEven(long double value) {
    return static_cast<std::int64_t>(std::nearbyintl(value));
}

std::int64_t trunc(double value) {
    return static_cast<std::int64_t>(std::trunc(value));
}

// "1 column", "2 columns".
std::string counted(std::int32_t count, const std::string& noun) {
    return std::to_string(count) + ' ' + noun + (count == 1 ? "" : "s");
}

} // namespace

SlideScaling slideScalingFromIndex(int itemIndex) {
    return itemIndex == 0 ? SlideScaling::FitToCell : SlideScaling::Proportional;
}

Result<PageGrid> LayoutPageGrid(const PageGridInput& in) {
    if (in.columns < 1 || in.rows < 1)
        return Error{"A page needs at least one column and one row of slides."};
    if (in.textHeight < 1)
        return Error{"The label text of a page must have a height."};

    const double textBand = 1.2 * in.textHeight;
    const std::int64_t availableWidth = std::int64_t{in.pageWidth} - 2 * std::int64_t{in.marginX};
    const std::int64_t availableHeight = trunc(
        static_cast<double>(std::int64_t{in.pageHeight} - 2 * std::int64_t{in.marginY}) - textBand);
    const std::int64_t rows = in.rows;
    const std::int64_t cellWidth = trunc(availableWidth / (in.columns * 1.1 - 0.1));
    const std::int64_t cellHeight =
        trunc(static_cast<double>(availableHeight - 2 * std::int64_t{in.textHeight} * rows) /
              static_cast<double>(rows));
    if (cellWidth < 1 || cellHeight < 1)
        return Error{"The page has no room for the slides of " + counted(in.columns, "column") +
                     " and " + counted(in.rows, "row") + "; choose fewer columns or rows."};

    PageGrid grid;
    grid.columns = in.columns;
    grid.rows = in.rows;
    grid.marginX = in.marginX;
    grid.textHeight = in.textHeight;
    grid.availableWidth = static_cast<std::int32_t>(availableWidth);
    grid.availableHeight = static_cast<std::int32_t>(availableHeight);
    grid.columnPitch =
        static_cast<std::int32_t>(roundHalfEven(static_cast<double>(availableWidth) / in.columns));
    grid.cellWidth = static_cast<std::int32_t>(cellWidth);
    grid.rowPitch = static_cast<std::int32_t>(availableHeight / rows);
    grid.cellHeight = static_cast<std::int32_t>(cellHeight);
    grid.gridTop = static_cast<std::int32_t>(in.marginY + roundHalfEven(textBand));
    return grid;
}

CellPoint CellOrigin(const PageGrid& grid, std::int32_t row, std::int32_t column) {
    return {grid.marginX + column * grid.columnPitch, grid.gridTop + row * grid.rowPitch};
}

Result<double> ProportionalScale(const PageGrid& grid, std::int32_t maxWidth,
                                 std::int32_t maxHeight) {
    if (maxWidth < 1 || maxHeight < 1)
        return Error{"There is no slide to scale."};
    const Result<Rect> fitted = FitRect(pictureRect(grid.cellWidth, grid.cellHeight),
                                        pictureRect(maxWidth, maxHeight), Centre::Yes);
    if (!fitted)
        return fitted.error();
    return static_cast<double>(fitted->width()) / maxWidth;
}

Result<Rect> SlideRectInCell(const PageGrid& grid, CellPoint origin, std::int32_t width,
                             std::int32_t height, SlideScaling scaling, double factor) {
    if (width < 1 || height < 1)
        return Error{"A slide of no size cannot be placed."};
    if (scaling == SlideScaling::FitToCell) {
        // Both rectangles reach one unit past the sizes they name; older brochures were laid out
        // so, and a slide may touch the gap after its cell by that unit.
        const Rect cell{origin.left, origin.top, origin.left + grid.cellWidth,
                        origin.top + grid.cellHeight};
        return FitRect(cell, Rect{0, 0, width, height}, Centre::Yes);
    }
    // Formed in extended precision, as the x87 unit that laid out older brochures did.
    const long double halfWidthExact = static_cast<long double>(width) * factor / 2;
    const long double halfHeightExact = static_cast<long double>(height) * factor / 2;
    // The factor is meant to shrink the job's largest slide into a cell; anything that would
    // reach far past the page is a caller's mistake, not a picture to draw.
    constexpr long double kFarOutside = 1 << 29;
    if (!(factor > 0) || !(halfWidthExact < kFarOutside) || !(halfHeightExact < kFarOutside))
        return Error{"The slide cannot be scaled by " + std::to_string(factor) + "."};
    const std::int32_t centreX = origin.left + grid.cellWidth / 2;
    const std::int32_t centreY = origin.top + grid.cellHeight / 2;
    const auto halfWidth = static_cast<std::int32_t>(roundHalfEven(halfWidthExact));
    const auto halfHeight = static_cast<std::int32_t>(roundHalfEven(halfHeightExact));
    return Rect{centreX - halfWidth, centreY - halfHeight, centreX + halfWidth,
                centreY + halfHeight};
}

} // namespace parvello
