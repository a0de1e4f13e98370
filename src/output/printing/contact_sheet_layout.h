#pragma once

// The printed contact sheet's own figures around the page grid: quarter-inch margins, 8-point
// labels under the cells, the page number in the top margin, and which slide lands in which
// cell of which page.

#include "output/page_grid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvello {

// A quarter inch, from the vertical resolution for both directions.
std::int32_t contactSheetMargin(int dpiY);
// The height of 8-point text in device pixels (8 × dpi / 72, rounded).
std::int32_t contactSheetTextHeight(int dpiY);

// "pg.  %d.".
std::string pageNumberText(int page);

struct TextOrigin {
    std::int32_t left = 0;
    std::int32_t top = 0;
    friend bool operator==(const TextOrigin&, const TextOrigin&) = default;
};

// Right-aligned three margins left of the printable area's right edge, in the top margin.
TextOrigin pageNumberOrigin(std::int32_t pageWidth, std::int32_t margin, std::int32_t textHeight,
                            std::int32_t textWidth);
// Centred under the cell when narrower than the cell, else from the cell's left edge.
TextOrigin labelOrigin(const PageGrid& grid, CellPoint cell, std::int32_t textWidth);

// One slide's place: the page (from 1) and the cell's origin.
struct SheetPlace {
    int page = 1;
    CellPoint cell;
};

// The places of `count` slides filling the pages row by row, left to right.
std::vector<SheetPlace> sheetPlaces(const PageGrid& grid, int count);

} // namespace parvello
