#include "capture/capture_the_object.h"

#include "capture/pointing_hand_cursor.h"
#include "ui/picture_view_image.h"

#include <QPaintEvent>
#include <QPainter>

namespace parvello {

CaptureObjectForm::CaptureObjectForm(Picture screenImage, const QRect& geometry)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      m_screenPicture(std::move(screenImage)), m_screenImage(imageView(m_screenPicture)) {
    setObjectName(QStringLiteral("CaptureObjectForm"));
    setWindowTitle(QStringLiteral("Capture Object"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowModality(Qt::ApplicationModal);
    setCursor(pointingHandCursor());
    setGeometry(geometry);
}

void CaptureObjectForm::paintEvent(QPaintEvent* event) {
    // A compositing desktop would show the windows beneath moving on; the frozen picture keeps
    // the screen as the user saw it when choosing what to capture.
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QRect target = event->rect();
    painter.drawImage(QRectF(target), m_screenImage,
                      QRectF(target.x() * ratio, target.y() * ratio, target.width() * ratio,
                             target.height() * ratio));
}

void CaptureObjectForm::mouseReleaseEvent(QMouseEvent*) {
    end(true);
}

void CaptureObjectForm::keyPressEvent(QKeyEvent*) {
    // Shown, the overlay has the keyboard focus, so keys reach no program beneath it; and no key
    // ends it, Escape included.
}

void CaptureObjectForm::end(bool ok) {
    if (m_ended)
        return;
    m_ended = true;
    hide();
    emit finished(ok);
}

void CaptureObjectForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    end(false);
}

} // namespace parvello
