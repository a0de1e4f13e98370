/*
 * Works out the rectangle an arrow key leaves behind from the old selection, the step, a start
 * pixel and the picture's size, keeping no state of its own. An empty picture is turned away
 * first, since the clamps need an upper bound no smaller than the lower one.
 */
#include "editor/core/keyboard_selection.h"

#include <algorithm>

namespace parvello {

std::optional<PixelRect> stepSelection(const std::optional<PixelRect>& selection,
                                       SelectionStep step, int startX, int startY, int pictureWidth,
                                       int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return std::nullopt;
    if (!selection) {
        if (!step.resize)
            return std::nullopt;
        const int x = std::clamp(startX, 0, pictureWidth - 1);
        const int y = std::clamp(startY, 0, pictureHeight - 1);
        return PixelRect{x, y, std::clamp(step.dx, 1, pictureWidth - x),
                         std::clamp(step.dy, 1, pictureHeight - y)};
    }
    const auto inside = clipToPicture(*selection, pictureWidth, pictureHeight);
    if (!inside)
        return std::nullopt;
    PixelRect rect = *inside;
    if (step.resize) {
        // At x 90 in a picture 100 wide, width 8 with dx 5 becomes 10, not 13.
        rect.width = std::clamp(rect.width + step.dx, 1, pictureWidth - rect.x);
        rect.height = std::clamp(rect.height + step.dy, 1, pictureHeight - rect.y);
    } else {
        rect.x = std::clamp(rect.x + step.dx, 0, pictureWidth - rect.width);
        rect.y = std::clamp(rect.y + step.dy, 0, pictureHeight - rect.height);
    }
    return rect;
}

} // namespace parvello
