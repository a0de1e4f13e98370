#pragma once

// The screen grabber and the system-wide keys of the session the program runs in.

#include "platform/desktop_input.h"
#include "platform/global_hot_keys.h"
#include "platform/input_watch.h"
#include "platform/screen_grabber.h"
#include "platform/scroll_input.h"

#include <QDBusConnection>
#include <chrono>
#include <memory>
#include <string>

namespace parvello {

inline constexpr const char* NoScrollingMessage =
    "Scrolling capture needs an X11 desktop: this desktop lets programs take single screenshots "
    "only, and neither scroll other programs nor notice their keys and clicks.";

inline constexpr const char* NoStepsMessage =
    "This desktop does not let programs notice clicks and keys in other programs, so steps are "
    "not recorded by themselves: press Capture now on the bar for each step.";

struct CapturePlatform {
    std::unique_ptr<ScreenGrabber> grabber;
    std::unique_ptr<GlobalHotKeys> hotKeys;
    // The scrolling capture turns the wheel and listens for the user's keys and clicks; where
    // the display system allows neither, both are null and `noScrolling` says why.
    std::unique_ptr<ScrollInput> scrollInput;
    std::unique_ptr<InputWatch> inputWatch;
    std::string noScrolling = NoScrollingMessage;
    // Recording steps listens to every click and key; where that is not allowed it is null and
    // `noSteps` says why.
    std::unique_ptr<DesktopInputSource> desktopInput;
    std::string noSteps = NoStepsMessage;
};

// X11 through own connections to $DISPLAY; Wayland through the desktop's portals on the session
// bus. Where neither serves (no session, no portal, a display that cannot be reached), stand-ins
// that fail with the reason.
CapturePlatform openCapturePlatform();

// The Screenshot and GlobalShortcuts portals on `bus`, each waiting at most `timeout` for an
// answer.
CapturePlatform openPortalPlatform(const QDBusConnection& bus, std::chrono::milliseconds timeout);

} // namespace parvello
