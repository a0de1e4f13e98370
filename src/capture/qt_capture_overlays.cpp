/*
 * Puts a form with a frozen picture over the primary monitor and passes the outcome to the
 * caller's callback. Both show methods return without waiting for the user; the form's finished
 * signal later schedules the form's deletion and then runs the callback. The QPointer members turn
 * null once their form is deleted. Windows are placed in Qt's logical pixels, whereas
 * primaryScreen() and the crop use device pixels.
 */
#include "capture/qt_capture_overlays.h"

#include "capture/capture_the_object.h"
#include "capture/capture_the_rect.h"
#include "platform/picture_crop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace parvello {

namespace {

QRect primaryGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// A Wayland compositor places windows itself; only a full-screen window is sure to cover the
// primary monitor from its corner, pixel for pixel.
void showOverPrimaryScreen(QWidget* form) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // winId() creates the native window; before that windowHandle() would be null.
        form->winId();
        form->windowHandle()->setScreen(QGuiApplication::primaryScreen());
        form->showFullScreen();
    } else {
        form->show();
    }
    form->raise();
}

} // namespace

// A form that is already deleted has left its pointer null, and deleting null does nothing.
QtCaptureOverlays::~QtCaptureOverlays() {
    delete m_rectForm;
    delete m_objectForm;
}

CaptureRectForm* QtCaptureOverlays::areaOverlay() const {
    return m_rectForm;
}

CaptureObjectForm* QtCaptureOverlays::objectOverlay() const {
    return m_objectForm;
}

ScreenArea QtCaptureOverlays::primaryScreen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Qt measures in device-independent pixels; the screen's own pixels are what is grabbed.
    const qreal ratio = screen->devicePixelRatio();
    const QRect g = screen->geometry();
    // At a ratio of 1.5, a 1280 x 720 screen becomes 1920 x 1080.
    const auto device = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
    return {device(g.x()), device(g.y()), device(g.width()), device(g.height())};
}

void QtCaptureOverlays::showAreaOverlay(Picture frozenScreen, bool captureAtOnce,
                                        const SelectionRect& preset,
                                        std::function<void(AreaOverlayResult)> done) {
    auto* form = new CaptureRectForm(std::move(frozenScreen), primaryGeometry());
    if (captureAtOnce)
        form->setCaptureAtOnce(preset);
    QObject::connect(
        form, &CaptureRectForm::finished, form, [form, done = std::move(done)](bool ok) {
            // The image is moved out while the form still exists; deleteLater() keeps the form,
            // and this lambda with it, alive until control is back in the event loop.
            AreaOverlayResult result{ok, form->selection(), std::move(form->capturedImage())};
            form->deleteLater();
            done(std::move(result));
        });
    m_rectForm = form;
    showOverPrimaryScreen(form);
}

void QtCaptureOverlays::showObjectOverlay(const Picture& frozenScreen,
                                          const ScreenArea& virtualScreen,
                                          std::function<void(bool ok)> done) {
    const ScreenArea primary = primaryScreen();
    // The crop is relative to the virtual screen's corner, which can be negative: with that at x =
    // -1920 and the primary at 0, it starts at 1920.
    auto* form = new CaptureObjectForm(
        cropPicture(frozenScreen, {primary.x - virtualScreen.x, primary.y - virtualScreen.y,
                                   primary.width, primary.height}),
        primaryGeometry());
    QObject::connect(form, &CaptureObjectForm::finished, form,
                     [form, done = std::move(done)](bool ok) {
                         form->deleteLater();
                         done(ok);
                     });
    m_objectForm = form;
    showOverPrimaryScreen(form);
}

} // namespace parvello
