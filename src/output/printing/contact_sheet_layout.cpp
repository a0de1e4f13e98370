/*
 * Works out the figures of a contact sheet in whole device pixels, from plain numbers and a
 * PageGrid and without a printer.
 */
#include "output/printing/contact_sheet_layout.h"

#include <cmath>

namespace parvello {

std::int32_t contactSheetMargin(int dpiY) {
    return dpiY / 4;
}

// At 600 dpi this is (4800 + 36) / 72 = 67 for an exact 66.67; the 36 is half the divisor and does
// the rounding. 8LL keeps the product in 64 bits.
std::int32_t contactSheetTextHeight(int dpiY) {
    // A font's height in pixels is its point size scaled by the resolution, rounded half up.
    return static_cast<std::int32_t>((8LL * dpiY + 36) / 72);
}

std::string pageNumberText(int page) {
    return "pg.  " + std::to_string(page) + ".";
}

TextOrigin pageNumberOrigin(std::int32_t pageWidth, std::int32_t margin, std::int32_t textHeight,
                            std::int32_t textWidth) {
    // The text's bottom meets the lower edge of the margin: with a margin of 150 and a height of
    // 67, top is 83.
    return {pageWidth - 3 * margin - textWidth, margin - textHeight};
}

TextOrigin labelOrigin(const PageGrid& grid, CellPoint cell, std::int32_t textWidth) {
    const std::int32_t left =
        textWidth < grid.cellWidth ? cell.left + (grid.cellWidth - textWidth) / 2 : cell.left;
    return {left, cell.top + grid.cellHeight + grid.textHeight / 2};
}

std::vector<SheetPlace> sheetPlaces(const PageGrid& grid, int count) {
    std::vector<SheetPlace> places;
    places.reserve(static_cast<std::size_t>(std::max(count, 0)));
    const int perPage = grid.columns * grid.rows;
    for (int i = 0; i < count; ++i) {
        // On a 3 x 2 grid, index 7 is on page 7 / 6 + 1 = 2 at place 1, so row 0, column 1. The
        // grid needs at least one column and one row, as both are divisors.
        const int onPage = i % perPage;
        places.push_back(
            {i / perPage + 1, CellOrigin(grid, onPage / grid.columns, onPage % grid.columns)});
    }
    return places;
}

} // namespace parvello
