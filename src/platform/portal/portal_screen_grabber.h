#pragma once

// Screen capture on desktops that let no program read the screen directly (Wayland): every grab
// asks the desktop's Screenshot portal for the whole screen, reads the file it names and removes
// it. Windows cannot be found by position there, so the active window and the object under the
// pointer are chosen by the user in the desktop's own screenshot dialog where it has one.

#include "platform/portal/portal_request.h"
#include "platform/screen_grabber.h"

#include <QDBusConnection>
#include <functional>

namespace parvello::portal {

inline constexpr const char* ScreenshotInterface = "org.freedesktop.portal.Screenshot";

class PortalScreenGrabber final : public ScreenGrabber {
public:
    struct Options {
        std::chrono::milliseconds timeout = DefaultPortalTimeout;
        // The "version" of the desktop's Screenshot portal; 2 and above let the user choose.
        unsigned version = 1;
        // The whole virtual screen in device pixels.
        std::function<ScreenArea()> screenArea;
        // The handle of the window the desktop's dialogs belong to ("x11:…"), or empty;
        // qtParentWindow when not given.
        std::function<QString()> parentWindow;
    };

    PortalScreenGrabber(QDBusConnection bus, Options options);

    Result<ScreenArea> virtualScreen() override;
    Status grabArea(const ScreenArea& area, Picture& into) override;
    Result<std::optional<ScreenArea>> activeWindowArea() override;
    Result<ScreenPoint> pointerPosition() override;
    Result<std::optional<ScreenArea>> windowAt(ScreenPoint point) override;
    bool choosesInteractively() const override { return m_options.version >= 2; }
    Result<Picture> chooseInteractively() override;

private:
    Result<Picture> screenshot(bool interactive);

    QDBusConnection m_bus;
    Options m_options;
};

// The virtual screen from Qt's screens, in device pixels.
ScreenArea qtVirtualScreen();
// The program's visible window as the portals name it: "x11:" and its id in hexadecimal under
// X11 (Xwayland); empty on Qt's Wayland plugin, whose window handles Qt does not export, and when
// no window is shown (the designer hidden in the notification area).
QString qtParentWindow();

} // namespace parvello::portal
