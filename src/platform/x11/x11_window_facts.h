#pragma once

// What the step recorder says about a window: its title and whether it is one of this
// program's own.

#include "platform/desktop_input.h"
#include "platform/x11/xcb_connection.h"

namespace parvello::x11 {

// The program window under a point: the title of the window the window manager manages there,
// and whether any window on the way down belongs to process `ownProcess`. Empty over the bare
// desktop.
DesktopWindow windowFactsAt(XcbConnection& connection, ScreenPoint point, int ownProcess);

// The same for the active window (_NET_ACTIVE_WINDOW, or the input focus without a window
// manager).
DesktopWindow activeWindowFacts(XcbConnection& connection, int ownProcess);

} // namespace parvello::x11
