#include "capture/capture_platform.h"

#include "capture/session_kind.h"
#include "capture/unavailable_platform.h"
#include "platform/portal/portal_hot_keys.h"
#include "platform/portal/portal_screen_grabber.h"
#include "platform/x11/x11_desktop_input.h"
#include "platform/x11/x11_hot_keys.h"
#include "platform/x11/x11_input_watch.h"
#include "platform/x11/x11_screen_grabber.h"
#include "platform/x11/x11_scroll_input.h"

#include <QGuiApplication>
#include <algorithm>

namespace parvello {

namespace {

CapturePlatform openX11Platform() {
    CapturePlatform platform;
    if (auto grabber = x11::X11ScreenGrabber::open())
        platform.grabber = std::move(*grabber);
    else
        platform.grabber = std::make_unique<UnavailableScreenGrabber>(grabber.error().message);
    if (auto hotKeys = x11::X11HotKeys::open())
        platform.hotKeys = std::move(*hotKeys);
    else
        platform.hotKeys = std::make_unique<UnavailableHotKeys>(hotKeys.error().message);
    auto input = x11::X11ScrollInput::open();
    auto watch = x11::X11InputWatch::open();
    // Scrolling needs both halves, so when one is missing the other is dropped and both pointers
    // stay null. The input's error takes precedence: if the input opened and the watch failed, the
    // watch's error is shown; if both failed, the input's.
    if (input && watch) {
        platform.scrollInput = std::move(*input);
        platform.inputWatch = std::move(*watch);
    } else {
        platform.noScrolling = "Scrolling capture is not available: " +
                               (input ? watch.error().message : input.error().message) + ".";
    }
    if (auto desktopInput = x11::X11DesktopInput::open())
        platform.desktopInput = std::move(*desktopInput);
    else
        platform.noSteps =
            desktopInput.error().message + ": press Capture now on the bar for each step.";
    return platform;
}

} // namespace

CapturePlatform openPortalPlatform(const QDBusConnection& bus, std::chrono::milliseconds timeout) {
    using namespace portal;
    // Asking for the versions also starts the portal service when the bus starts it on demand;
    // the program's start waits for that, but not for as long as for a user's answer.
    const auto probeTime = std::min<std::chrono::milliseconds>(timeout, std::chrono::seconds(15));
    // Only the grabber and the hot keys are filled in here; the scroll and step pointers stay
    // null, and noScrolling and noSteps keep their default messages.
    CapturePlatform platform;
    if (Result<unsigned> version =
            interfaceVersion(bus, QString::fromLatin1(ScreenshotInterface), probeTime))
        platform.grabber = std::make_unique<PortalScreenGrabber>(
            bus, PortalScreenGrabber::Options{timeout, *version, {}, {}});
    else
        platform.grabber = std::make_unique<UnavailableScreenGrabber>(
            std::string(NoScreenshotPortalMessage) + " (" + version.error().message + ")");
    // Only the success of this probe counts: the version number is not passed on, unlike the
    // grabber's.
    if (Result<unsigned> version =
            interfaceVersion(bus, QString::fromLatin1(GlobalShortcutsInterface), probeTime))
        platform.hotKeys = std::make_unique<PortalHotKeys>(bus, timeout);
    else
        platform.hotKeys = std::make_unique<UnavailableHotKeys>(NoShortcutsPortalMessage);
    return platform;
}

CapturePlatform openCapturePlatform() {
    // Needs an existing QGuiApplication, as the platform name is empty before that.
    const SessionKind kind =
        sessionKind(QGuiApplication::platformName().toStdString(),
                    qgetenv("XDG_SESSION_TYPE").toStdString(), qgetenv("DISPLAY").toStdString());
    switch (kind) {
    case SessionKind::X11:
        return openX11Platform();
    case SessionKind::Wayland:
        return openPortalPlatform(QDBusConnection::sessionBus(), portal::DefaultPortalTimeout);
    case SessionKind::None:
        break;
    }
    CapturePlatform none;
    none.grabber = std::make_unique<UnavailableScreenGrabber>(NoSessionMessage);
    none.hotKeys = std::make_unique<UnavailableHotKeys>(NoSessionMessage);
    return none;
}

} // namespace parvello
