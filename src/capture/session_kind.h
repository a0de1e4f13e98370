#pragma once

#include <string_view>

namespace parvello {

enum class SessionKind { X11, Wayland, None };

// Which display system the program runs on, from the Qt platform plugin's name and the
// XDG_SESSION_TYPE and DISPLAY variables. An X11 program inside a Wayland session (Xwayland)
// sees only other X11 programs' windows, so that counts as Wayland.
SessionKind sessionKind(std::string_view qtPlatform, std::string_view xdgSessionType,
                        std::string_view display);

} // namespace parvello
