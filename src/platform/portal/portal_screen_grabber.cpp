/*
 * Gets pictures of the screen from the desktop's Screenshot portal and cuts the wanted area out of
 * them. screenshot makes the call and passes the returned URI to takeScreenshotFile; grabArea then
 * shifts the area to the picture's origin, rescales it if the sizes differ, and crops. Questions
 * about windows and the pointer fail with one fixed message, while chooseInteractively leaves the
 * choice to the desktop's dialog. Screen geometry and parent window come from replaceable
 * functions, with Qt's view as the default.
 */
#include "platform/portal/portal_screen_grabber.h"

#include "imaging/codec.h"
#include "platform/picture_crop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace parvello::portal {

namespace {

constexpr const char* NoWindowsMessage =
    "This desktop lets no program find windows on the screen, and its screenshot service offers "
    "no dialog to choose one";

// Reads the picture the portal saved and removes the file, which nobody else will. A file that
// is not a picture was not made by the portal and stays.
Result<Picture> takeScreenshotFile(const QString& uri) {
    const QUrl url(uri);
    if (!url.isLocalFile())
        return Error{"The desktop's screenshot is not a local file: " + uri.toStdString()};
    const std::filesystem::path path = url.toLocalFile().toStdString();
    Result<Picture> picture = readPictureFile(path);
    std::error_code error;
    // symlink_status looks at the name itself and does not follow it, so a symbolic link stays
    // where it is. A failed removal is ignored, as the picture is already in memory.
    if (picture && std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        std::filesystem::remove(path, error);
    return picture;
}

int scaled(int value, int to, int from) {
    // Multiplies in 64 bits before dividing, which avoids overflow and keeps the fraction until
    // the end; the result is cut toward zero. `from` must not be zero, and grabArea gets its
    // screen size from virtualScreen, which rejects an empty area.
    return static_cast<int>(std::int64_t{value} * to / from);
}

} // namespace

ScreenArea qtVirtualScreen() {
    ScreenArea area;
    bool first = true;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect g = screen->geometry();
        // Each screen is scaled by its own ratio and rounded: at 1.25 a width of 1536 becomes
        // 1920.
        const auto device = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
        const ScreenArea one{device(g.x()), device(g.y()), device(g.width()), device(g.height())};
        // The first screen is taken as it is, so the union is built from real screens alone.
        if (first) {
            area = one;
            first = false;
            continue;
        }
        // The far edges are worked out before x and y move, since they depend on the old values. A
        // screen at 0 with width 1920, joined by one at -1280 with width 1280, keeps right at 1920
        // and gets x -1280 and width 3200.
        const int right = std::max(area.x + area.width, one.x + one.width);
        const int bottom = std::max(area.y + area.height, one.y + one.height);
        area.x = std::min(area.x, one.x);
        area.y = std::min(area.y, one.y);
        area.width = right - area.x;
        area.height = bottom - area.y;
    }
    return area;
}

QString qtParentWindow() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->visibility() != QWindow::Minimized)
            return QStringLiteral("x11:%1").arg(window->winId(), 0, 16);
    return {};
}

PortalScreenGrabber::PortalScreenGrabber(QDBusConnection bus, Options options)
    : m_bus(std::move(bus)), m_options(std::move(options)) {
    // Calling an empty std::function throws, so both are filled here and the other methods call
    // them unchecked.
    if (!m_options.screenArea)
        m_options.screenArea = qtVirtualScreen;
    if (!m_options.parentWindow)
        m_options.parentWindow = qtParentWindow;
}

Result<Picture> PortalScreenGrabber::screenshot(bool interactive) {
    const QString parent = m_options.parentWindow();
    QVariantMap options;
    options.insert(QStringLiteral("interactive"), interactive);
    if (!interactive)
        options.insert(QStringLiteral("modal"), false);
    Result<PortalResponse> response =
        callWithResponse(m_bus, QString::fromLatin1(ScreenshotInterface),
                         QStringLiteral("Screenshot"), {parent, options}, m_options.timeout);
    // Failure has two layers: the call may not get through, or it may be answered with a code
    // other than Success. The results are read only after both checks.
    if (!response)
        return Error{"The screenshot failed: " + response.error().message};
    if (response->code != ResponseCode::Success)
        return Error{describeResponse(response->code, "The screenshot")};
    const QString uri = response->results.value(QStringLiteral("uri")).toString();
    if (uri.isEmpty())
        return Error{"The desktop's screenshot service answered without a picture"};
    return takeScreenshotFile(uri);
}

Result<ScreenArea> PortalScreenGrabber::virtualScreen() {
    const ScreenArea area = m_options.screenArea();
    if (area.isEmpty())
        return Error{"The desktop reports no screen"};
    return area;
}

Status PortalScreenGrabber::grabArea(const ScreenArea& area, Picture& into) {
    // The screen is asked for first, so that an empty one fails before the portal is troubled.
    Result<ScreenArea> screen = virtualScreen();
    if (!screen)
        return screen.error();
    Result<Picture> shot = screenshot(false);
    if (!shot)
        return shot.error();
    // The picture starts at the virtual screen's top left corner, which may be negative: with the
    // screen at x -1280, an area at x 0 lies at 1280 in the picture.
    ScreenArea inShot{area.x - screen->x, area.y - screen->y, area.width, area.height};
    // A desktop may hand back its screens at another scale than Qt reports them.
    if (shot->width() != screen->width || shot->height() != screen->height) {
        // For a 3840 pixel wide picture of a 1920 wide screen, x 100 becomes 200 and width 300
        // becomes 600.
        inShot = {scaled(inShot.x, shot->width(), screen->width),
                  scaled(inShot.y, shot->height(), screen->height),
                  scaled(inShot.width, shot->width(), screen->width),
                  scaled(inShot.height, shot->height(), screen->height)};
    }
    // A grab of the whole screen moves the picture instead of cropping it.
    if (inShot == ScreenArea{0, 0, shot->width(), shot->height()})
        into = std::move(*shot);
    else
        into = cropPicture(*shot, inShot);
    return Status::success();
}

Result<std::optional<ScreenArea>> PortalScreenGrabber::activeWindowArea() {
    return Error{NoWindowsMessage};
}

Result<ScreenPoint> PortalScreenGrabber::pointerPosition() {
    return Error{NoWindowsMessage};
}

Result<std::optional<ScreenArea>> PortalScreenGrabber::windowAt(ScreenPoint) {
    return Error{NoWindowsMessage};
}

Result<Picture> PortalScreenGrabber::chooseInteractively() {
    if (!choosesInteractively())
        return Error{NoWindowsMessage};
    return screenshot(true);
}

} // namespace parvello::portal
