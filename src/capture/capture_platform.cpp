#include "capture/capture_platform.h"

#include "capture/session_kind.h"
#include "capture/unavailable_platform.h"
#include "platform/x11/x11_hot_keys.h"
#include "platform/x11/x11_screen_grabber.h"

#include <QGuiApplication>

namespace parvello {

CapturePlatform openCapturePlatform() {
    const SessionKind kind =
        sessionKind(QGuiApplication::platformName().toStdString(),
                    qgetenv("XDG_SESSION_TYPE").toStdString(), qgetenv("DISPLAY").toStdString());
    if (kind != SessionKind::X11)
        return {std::make_unique<UnavailableScreenGrabber>(NeedsX11Message),
                std::make_unique<UnavailableHotKeys>(NeedsX11Message)};

    CapturePlatform platform;
    if (auto grabber = x11::X11ScreenGrabber::open())
        platform.grabber = std::move(*grabber);
    else
        platform.grabber = std::make_unique<UnavailableScreenGrabber>(grabber.error().message);
    if (auto hotKeys = x11::X11HotKeys::open())
        platform.hotKeys = std::move(*hotKeys);
    else
        platform.hotKeys = std::make_unique<UnavailableHotKeys>(hotKeys.error().message);
    return platform;
}

} // namespace parvello
