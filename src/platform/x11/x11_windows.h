#pragma once

// Which window is where: the active window, the window under a point, the pointer position.

#include "platform/screen_geometry.h"
#include "platform/x11/xcb_connection.h"

#include <optional>

namespace parvello::x11 {

Result<ScreenPoint> pointerPosition(XcbConnection& connection);

// The inside of the window the user works in (_NET_ACTIVE_WINDOW, or the input focus when no
// window manager publishes it), in root coordinates; nothing when no window is active.
Result<std::optional<ScreenArea>> activeWindowClientArea(XcbConnection& connection);

// The deepest window under a point, as the user sees it: a control that is a window of its
// own, or else the whole top-level window with the frame its window manager put round it.
// Nothing over the bare desktop.
Result<std::optional<ScreenArea>> windowAreaAt(XcbConnection& connection, ScreenPoint point);

} // namespace parvello::x11
