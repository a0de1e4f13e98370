#pragma once

// A plain message box with an OK button, shown until the user dismisses it (OK, Return, Space,
// Escape or closing it). Events of other windows go to `others` meanwhile, so the player's
// window keeps repainting behind it.

#include "playback/standalone/x11_display.h"

#include <functional>
#include <string>

namespace parvello::play {

void ShowMessageBox(X11Display& display, xcb_window_t owner, const std::string& text,
                    const std::function<void(xcb_generic_event_t&)>& others);

} // namespace parvello::play
