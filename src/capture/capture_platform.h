#pragma once

// The screen grabber and the system-wide keys of the session the program runs in.

#include "platform/global_hot_keys.h"
#include "platform/screen_grabber.h"

#include <QDBusConnection>
#include <chrono>
#include <memory>

namespace parvello {

struct CapturePlatform {
    std::unique_ptr<ScreenGrabber> grabber;
    std::unique_ptr<GlobalHotKeys> hotKeys;
};

// X11 through own connections to $DISPLAY; Wayland through the desktop's portals on the session
// bus. Where neither serves (no session, no portal, a display that cannot be reached), stand-ins
// that fail with the reason.
CapturePlatform openCapturePlatform();

// The Screenshot and GlobalShortcuts portals on `bus`, each waiting at most `timeout` for an
// answer.
CapturePlatform openPortalPlatform(const QDBusConnection& bus, std::chrono::milliseconds timeout);

} // namespace parvello
