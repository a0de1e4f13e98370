#pragma once

// How the arrow keys change the editor's rectangle selection, so that keyboard users can select
// an area too: an arrow moves the selection, Shift with an arrow moves its right or bottom edge.
// The selection always stays inside the picture and at least one pixel wide and high.

#include "imaging/ops/region.h"

#include <optional>

namespace parvello {

struct SelectionStep {
    int dx = 0;
    int dy = 0;
    bool resize = false; // Shift: the right or bottom edge moves, the left and top stay
};

// The selection after one step. Without a selection a resize step starts one at the pixel
// (startX, startY), as wide and high as the step reaches (at least one pixel), and a move step
// selects nothing.
std::optional<PixelRect> stepSelection(const std::optional<PixelRect>& selection,
                                       SelectionStep step, int startX, int startY, int pictureWidth,
                                       int pictureHeight);

} // namespace parvello
