#pragma once

// The two full-screen overlays as the capture commands use them: shown over the primary monitor,
// each ends by calling back once.

#include "capture/selection_rect.h"
#include "imaging/picture.h"
#include "platform/screen_geometry.h"

#include <functional>

namespace parvello {

struct AreaOverlayResult {
    // False when the overlay was closed by other means than a left-button release or the
    // fixed-area capture; the capture is then cancelled.
    bool ok = false;
    // In the overlay's pixels, which are those of the primary monitor.
    SelectionRect selection;
    // Empty when the rectangle was.
    Picture picture;
};

class CaptureOverlays {
public:
    virtual ~CaptureOverlays() = default;

    // The primary monitor on the virtual screen.
    virtual ScreenArea primaryScreen() const = 0;

    // Shows the area overlay with the primary monitor's frozen picture. With `captureAtOnce` it
    // takes `preset` on its first timer tick, else the rectangle the user drags.
    virtual void showAreaOverlay(Picture frozenScreen, bool captureAtOnce,
                                 const SelectionRect& preset,
                                 std::function<void(AreaOverlayResult)> done) = 0;

    // Shows the object overlay painting `frozenScreen` (the whole virtual screen) so the screen
    // looks frozen; `done` gets true when a mouse button was released over it.
    virtual void showObjectOverlay(const Picture& frozenScreen, const ScreenArea& virtualScreen,
                                   std::function<void(bool ok)> done) = 0;
};

} // namespace parvello
