#pragma once

#include <string_view>

namespace parvello {

enum class SessionKind { X11, Wayland, None };

// Which display system the program runs on, from the Qt platform plugin's name and the
// XDG_SESSION_TYPE and DISPLAY variables. An X11 program inside a Wayland session (Xwayland)
// sees only other X11 programs' windows, so that counts as Wayland. Only Qt's X11 plugin counts
// as X11: a program drawing offscreen must not take the keys of a desktop it does not show on.
SessionKind sessionKind(std::string_view qtPlatform, std::string_view xdgSessionType,
                        std::string_view display);

} // namespace parvello
