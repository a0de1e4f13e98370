#pragma once

// Turning the mouse wheel for the user, as the scrolling capture does to scroll the content
// under the captured area. The X11 implementation sends the events through the XTest extension;
// where the display system offers nothing of the kind there is none.

#include "imaging/result.h"
#include "platform/screen_geometry.h"

namespace parvello {

class ScrollInput {
public:
    virtual ~ScrollInput() = default;

    // Moves the pointer to `at` and turns the wheel `notches` notches (down when positive).
    virtual Status turnWheel(ScreenPoint at, int notches) = 0;
    // Puts the pointer back where the user had it.
    virtual Status movePointer(ScreenPoint to) = 0;
};

} // namespace parvello
