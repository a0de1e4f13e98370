#include "capture/capture_the_rect.h"

#include "platform/picture_crop.h"
#include "ui/picture_view_image.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace parvello {

namespace {

constexpr int TickMilliseconds = 100;
const QColor FrameRed(255, 0, 0);
const QColor FrameWhite(255, 255, 255);

} // namespace

CaptureRectForm::CaptureRectForm(Picture screenImage, const QRect& geometry)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      m_screenPicture(std::move(screenImage)) {
    setObjectName(QStringLiteral("CaptureRectForm"));
    // The program lives on in the notification area when the overlay goes.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Every pixel comes from the frozen picture: no background, nothing to flash.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::CrossCursor);
    setGeometry(geometry);
    m_screenImage = imageView(m_screenPicture);
    m_timer.start(TickMilliseconds, Qt::PreciseTimer, this);
}

void CaptureRectForm::setCaptureAtOnce(const SelectionRect& preset) {
    m_captureAtOnce = true;
    m_selection = preset;
}

ScreenPoint CaptureRectForm::devicePoint(const QPointF& position) const {
    const qreal ratio = devicePixelRatioF();
    return {static_cast<int>(std::lround(position.x() * ratio)),
            static_cast<int>(std::lround(position.y() * ratio))};
}

// The band along the current frame's lines in Qt's coordinates, rounded outwards so that a
// fractional scale never leaves a frame pixel behind.
QRegion CaptureRectForm::bandRegion() const {
    const FrameBand band = frameBand(m_anchor, m_current);
    const qreal ratio = devicePixelRatioF();
    const auto logical = [ratio](const ScreenArea& a, bool outwards) {
        const auto round = [outwards](qreal v, bool low) {
            return static_cast<int>(outwards == low ? std::floor(v) : std::ceil(v));
        };
        const int left = round(a.x / ratio, true);
        const int top = round(a.y / ratio, true);
        const int right = round((a.x + a.width) / ratio, false);
        const int bottom = round((a.y + a.height) / ratio, false);
        return QRect(left, top, right - left, bottom - top);
    };
    QRegion region(logical(band.outer, true));
    if (!band.inner.isEmpty())
        region -= QRegion(logical(band.inner, false));
    return region;
}

void CaptureRectForm::DrawFrame() {
    // The frame is painted over the frozen picture in paintEvent; this schedules its band.
    update(bandRegion());
}

void CaptureRectForm::EraseFrame() {
    // Repainting the old band from the frozen picture removes the old frame; the interior is
    // not touched. Qt joins this with the following DrawFrame into one paint, so nothing flickers.
    update(bandRegion());
}

void CaptureRectForm::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QRect target = event->rect();
    const QRectF source(target.x() * ratio, target.y() * ratio, target.width() * ratio,
                        target.height() * ratio);
    painter.drawImage(QRectF(target), m_screenImage, source);

    painter.scale(1 / ratio, 1 / ratio);
    const QRect clip(source.toAlignedRect());
    for (const FramePixel& pixel : framePixels(m_anchor, m_current, m_framePhase))
        if (clip.contains(pixel.x, pixel.y))
            painter.fillRect(QRect(pixel.x, pixel.y, 1, 1), pixel.red ? FrameRed : FrameWhite);
}

void CaptureRectForm::mousePressEvent(QMouseEvent* event) {
    // Any button starts the selection afresh at the press point.
    EraseFrame();
    m_anchor = m_current = devicePoint(event->position());
    m_selection = {m_anchor.x, m_anchor.y, m_anchor.x, m_anchor.y};
}

void CaptureRectForm::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    EraseFrame();
    m_current = devicePoint(event->position());
    DrawFrame();
}

void CaptureRectForm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The rectangle ends at the last point seen while the button was held, not at the release.
    m_selection = NormalizeRect(m_anchor, m_current);
    CaptureSelection();
}

void CaptureRectForm::keyPressEvent(QKeyEvent*) {
    // Shown, the overlay has the keyboard focus, so keys reach no program beneath it; and no key
    // ends it, Escape included.
}

void CaptureRectForm::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_framePhase = nextFramePhase(m_framePhase);
    DrawFrame();
    if (m_captureAtOnce)
        CaptureSelection();
}

void CaptureRectForm::CaptureSelection() {
    if (!m_selection.isEmpty()) {
        EraseFrame();
        m_capturedImage = cropPicture(m_screenPicture, areaOf(m_selection));
    }
    end(true);
}

void CaptureRectForm::end(bool ok) {
    if (m_ended)
        return;
    m_ended = true;
    m_timer.stop();
    hide();
    emit finished(ok);
}

void CaptureRectForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    end(false);
}

} // namespace parvello
