#pragma once

// The grid of columns x rows of slides on a page, shared by contact-sheet printing (device
// pixels) and the PDF brochure (points). Printed sheets and brochures made by older versions of
// the program were laid out by this arithmetic, so it is fixed to the last unit: Round is to the
// nearest whole number with halves to even, Trunc drops the fraction.

#include "imaging/result.h"
#include "presentation/rect.h"

#include <cstdint>

namespace parvello {

// What the grid is laid out from, all in the output's units except the counts.
struct PageGridInput {
    std::int32_t pageWidth = 0;
    std::int32_t pageHeight = 0;
    std::int32_t marginX = 0;
    std::int32_t marginY = 0;
    std::int32_t textHeight = 0; // height of one line of label text, positive
    std::int32_t columns = 1;
    std::int32_t rows = 1;
};

// The laid-out grid. Cells are cellWidth x cellHeight; each is followed on its right by a gap of
// columnPitch - cellWidth (also after the last column) and below by two text heights for its
// label.
struct PageGrid {
    std::int32_t columns = 1;
    std::int32_t rows = 1;
    std::int32_t marginX = 0;
    std::int32_t textHeight = 0;
    std::int32_t availableWidth = 0;  // pageWidth - 2 x marginX
    std::int32_t availableHeight = 0; // Trunc(pageHeight - 2 x marginY - 1.2 x textHeight)
    std::int32_t columnPitch = 0;     // Round(availableWidth / columns)
    std::int32_t cellWidth = 0;       // Trunc(availableWidth / (columns x 1.1 - 0.1))
    std::int32_t rowPitch = 0;        // Trunc(availableHeight / rows)
    std::int32_t cellHeight = 0;      // Trunc((availableHeight - 2 x textHeight x rows) / rows)
    std::int32_t gridTop = 0;         // marginY + Round(1.2 x textHeight)

    friend bool operator==(const PageGrid&, const PageGrid&) = default;
};

// The top-left corner of a cell, in top-down coordinates (y grows downwards).
struct CellPoint {
    std::int32_t left = 0;
    std::int32_t top = 0;

    friend bool operator==(const CellPoint&, const CellPoint&) = default;
};

// How a slide is sized in its cell. The values are the item index of the Options page's
// "Fit to cell" / "Proportional" choice; any index other than 0 means Proportional.
enum class SlideScaling { FitToCell = 0, Proportional = 1 };

SlideScaling slideScalingFromIndex(int itemIndex);

// Lays out the grid. Fails with a message the user can act on when there is not at least one
// column and one row, or when the cells would have no room for a picture (too many columns or
// rows for the page), so no job starts that could only draw nothing.
Result<PageGrid> LayoutPageGrid(const PageGridInput& input);

// The origin of the cell in row `row` and column `column`, both counted from 0.
CellPoint CellOrigin(const PageGrid& grid, std::int32_t row, std::int32_t column);

// The one factor by which every slide is scaled in Proportional mode: it makes a picture of the
// largest width and the largest height of the job (which may come from different slides) fit a
// cell. Fails when either largest size is 0 or less.
Result<double> ProportionalScale(const PageGrid& grid, std::int32_t maxWidth,
                                 std::int32_t maxHeight);

// The inclusive rectangle a width x height slide is drawn into in the cell at `origin`; `factor`
// comes from ProportionalScale and is used in Proportional mode only. Fails for a slide of no
// size.
Result<Rect> SlideRectInCell(const PageGrid& grid, CellPoint origin, std::int32_t width,
                             std::int32_t height, SlideScaling scaling, double factor);

} // namespace parvello
