#pragma once

// What the capture commands need from the display system to read the screen. The X11
// implementation lives in platform/x11; a session without one gets a stand-in that explains why
// nothing can be captured.

#include "imaging/picture.h"
#include "imaging/result.h"
#include "platform/screen_geometry.h"

#include <optional>

namespace parvello {

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    // The whole virtual screen, all monitors together.
    virtual Result<ScreenArea> virtualScreen() = 0;
    // The pixels of an area of the virtual screen into `into` (its buffer is reused), never with
    // the mouse pointer. Parts outside the screen are cut off; an area wholly outside gives an
    // empty picture.
    virtual Status grabArea(const ScreenArea& area, Picture& into) = 0;
    // The client area (without title bar and frame) of the window the user works in; nothing
    // when no window is active.
    virtual Result<std::optional<ScreenArea>> activeWindowArea() = 0;
    virtual Result<ScreenPoint> pointerPosition() = 0;
    // The window or control under a point with its outer rectangle; a top-level window counts
    // with its frame and title bar. Nothing when only the desktop is there.
    virtual Result<std::optional<ScreenArea>> windowAt(ScreenPoint point) = 0;

    // Where no program may find windows by position (Wayland), the desktop's own screenshot
    // dialog may let the user choose the window instead; the active-window and object captures
    // then go through it.
    virtual bool choosesInteractively() const { return false; }
    virtual Result<Picture> chooseInteractively() {
        return Error{"This screen offers no dialog to choose a window"};
    }
};

// Grabs into a fresh picture.
inline Result<Picture> grabArea(ScreenGrabber& grabber, const ScreenArea& area) {
    Picture picture;
    if (Status status = grabber.grabArea(area, picture); !status)
        return status.error();
    return picture;
}

} // namespace parvello
