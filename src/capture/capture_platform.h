#pragma once

// The screen grabber and the system-wide keys of the session the program runs in.

#include "capture/global_hot_keys.h"
#include "capture/screen_grabber.h"

#include <memory>

namespace parvello {

struct CapturePlatform {
    std::unique_ptr<ScreenGrabber> grabber;
    std::unique_ptr<GlobalHotKeys> hotKeys;
};

// X11 through own connections to $DISPLAY. Elsewhere (Wayland for now), or when the display
// cannot be reached, stand-ins that fail with the reason.
CapturePlatform openCapturePlatform();

} // namespace parvello
