/*
 * Tests for Wayland before X11, since under Xwayland the plugin can be xcb with DISPLAY set, which
 * would pass for X11.
 */
#include "capture/session_kind.h"

namespace parvello {

SessionKind sessionKind(std::string_view qtPlatform, std::string_view xdgSessionType,
                        std::string_view display) {
    if (qtPlatform.starts_with("wayland") || xdgSessionType == "wayland")
        return SessionKind::Wayland;
    if (qtPlatform != "xcb" || display.empty())
        return SessionKind::None;
    return SessionKind::X11;
}

} // namespace parvello
