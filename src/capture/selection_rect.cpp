/*
 * Converts between the dragged selection, the area to grab and the remembered boxes, doing the
 * sums in 64 bits and cutting them back to 32 with clamp32.
 */
#include "capture/selection_rect.h"

#include <algorithm>
#include <limits>

namespace parvello {

namespace {

std::int32_t clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

SelectionRect NormalizeRect(ScreenPoint a, ScreenPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

ScreenArea areaOf(const SelectionRect& selection) {
    if (selection.isEmpty())
        return {};
    // Left -2000000000 and Right 2000000000 lie 4000000000 apart, which 32 bits cannot hold, so
    // the subtraction is widened first.
    const std::int64_t width = std::int64_t{selection.Right} - selection.Left;
    const std::int64_t height = std::int64_t{selection.Bottom} - selection.Top;
    return {selection.Left, selection.Top, clamp32(width), clamp32(height)};
}

// Left 10 and Right 110 are remembered as width 101, from which fixedAreaSelection gets 10 + 101 -
// 1 = 110 back.
RememberedArea rememberArea(const SelectionRect& selection) {
    return {selection.Left, selection.Top,
            clamp32(std::int64_t{selection.Right} - selection.Left + 1),
            clamp32(std::int64_t{selection.Bottom} - selection.Top + 1)};
}

SelectionRect fixedAreaSelection(const RememberedArea& area) {
    return {area.left, area.top, clamp32(std::int64_t{area.left} + area.width - 1),
            clamp32(std::int64_t{area.top} + area.height - 1)};
}

} // namespace parvello
