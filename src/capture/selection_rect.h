#pragma once

// The rectangle the user drags in the area overlay, and how it is remembered in the designer's
// "Current Selected Area" boxes for the fixed-area capture.

#include "platform/screen_geometry.h"

#include <cstdint>

namespace parvello {

// Right and Bottom are exclusive: the picture is Right - Left wide and Bottom - Top high.
struct SelectionRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    bool isEmpty() const { return Left >= Right || Top >= Bottom; }
    friend bool operator==(const SelectionRect&, const SelectionRect&) = default;
};

// The rectangle spanned by two corners, smaller coordinates first.
SelectionRect NormalizeRect(ScreenPoint a, ScreenPoint b);

// The pixels a selection covers; empty when Right <= Left or Bottom <= Top. A size beyond the
// range of int is cut to it.
ScreenArea areaOf(const SelectionRect& selection);

// The "Left", "Top", "Width" and "Height" boxes. Width and Height are one more than the
// picture's size, so that a fixed-area capture right after an area capture takes the same
// pixels again.
struct RememberedArea {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const RememberedArea&, const RememberedArea&) = default;
};

RememberedArea rememberArea(const SelectionRect& selection);

// The selection a fixed-area capture takes from the boxes: (left, top, left + width - 1,
// top + height - 1). The boxes have no limits, so sums past the 32-bit range stop at its ends
// instead of wrapping round.
SelectionRect fixedAreaSelection(const RememberedArea& area);

} // namespace parvello
