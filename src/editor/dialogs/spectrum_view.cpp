/*
 * Shows a spectrum image scaled into the widget and lets mouse or keyboard mark rectangular
 * regions on it. Mouse points stay in widget coordinates during a drag and are turned into picture
 * pixels on release, while the keyboard frame lives in picture pixels throughout. Both paths end
 * in addRegion, which stores the region, repaints and emits regionsChanged. Painting goes the
 * other way, scaling stored regions up or down to the shown rectangle. setSpectrum leaves existing
 * regions in place; clearRegions removes them.
 */
#include "editor/dialogs/spectrum_view.h"

#include "ui/picture_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace parvello {

SpectrumView::SpectrumView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Spectrum"));
    setAccessibleName(tr("Spectrum"));
    setMinimumSize(128, 96);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(tr("Arrow keys move a frame, Shift with arrow keys sizes it, Return "
                                "adds it as a region, Delete removes the last region."));
}

void SpectrumView::setSpectrum(const Picture& spectrum) {
    m_image = toQImage(spectrum);
    // The keyboard's frame starts as a small square in the middle, on the lowest frequencies.
    const int side = std::max(1, std::min(m_image.width(), m_image.height()) / 8);
    // For a 512 x 256 picture the side is 256 / 8 = 32, so the frame starts at x = 240, y = 112.
    m_keyFrame = {(m_image.width() - side) / 2, (m_image.height() - side) / 2, side, side};
    update();
}

void SpectrumView::clearRegions() {
    m_regions.clear();
    update();
    emit regionsChanged();
}

void SpectrumView::addRegion(const PixelArea& region) {
    // An empty area is dropped without a signal, so listeners hear just of real changes.
    if (region.isEmpty())
        return;
    m_regions.push_back(region);
    update();
    emit regionsChanged();
}

QRectF SpectrumView::pictureRect() const {
    if (m_image.isNull())
        return {};
    // Keeps the aspect ratio and centres the rest: a 512 x 512 picture in a 256 x 192 widget is
    // shown 192 x 192 at x = 32, y = 0.
    const QSizeF size = QSizeF(m_image.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
            size.height()};
}

QPointF SpectrumView::toPicture(QPointF point) const {
    const QRectF shown = pictureRect();
    if (shown.isEmpty())
        return {};
    // In that same layout, widget x = 80 becomes (80 - 32) * 512 / 192 = 128. Points beside the
    // picture give values outside it; areaBetween clamps them.
    return {(point.x() - shown.x()) * m_image.width() / shown.width(),
            (point.y() - shown.y()) * m_image.height() / shown.height()};
}

PixelArea SpectrumView::areaBetween(QPointF a, QPointF b) const {
    const QPointF p = toPicture(a);
    const QPointF q = toPicture(b);
    // Near edges round down and far edges round up, so partly touched pixels count: 10.2 to 12.1
    // gives 10 to 13, width 3. A drag wholly beside the picture clamps both edges to one value and
    // yields size 0.
    const int x0 =
        std::clamp(static_cast<int>(std::floor(std::min(p.x(), q.x()))), 0, m_image.width());
    const int y0 =
        std::clamp(static_cast<int>(std::floor(std::min(p.y(), q.y()))), 0, m_image.height());
    const int x1 =
        std::clamp(static_cast<int>(std::ceil(std::max(p.x(), q.x()))), 0, m_image.width());
    const int y1 =
        std::clamp(static_cast<int>(std::ceil(std::max(p.y(), q.y()))), 0, m_image.height());
    return {x0, y0, x1 - x0, y1 - y0};
}

void SpectrumView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    const QRectF shown = pictureRect();
    painter.drawImage(shown, m_image);
    const double sx = shown.width() / m_image.width();
    const double sy = shown.height() / m_image.height();
    painter.setPen(QPen(Qt::yellow, 1));
    for (const PixelArea& region : m_regions)
        painter.drawRect(QRectF(shown.x() + region.x * sx, shown.y() + region.y * sy,
                                region.width * sx, region.height * sy));
    if (m_dragging) {
        painter.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
        // The drag points are already widget coordinates and need no scaling. Dragging left or up
        // gives a negative size, which normalized() turns round.
        painter.drawRect(QRectF(m_from, m_to).normalized());
    }
    if (hasFocus() && !m_keyFrame.isEmpty()) {
        painter.setPen(QPen(Qt::cyan, 1, Qt::DashLine));
        painter.drawRect(QRectF(shown.x() + m_keyFrame.x * sx, shown.y() + m_keyFrame.y * sy,
                                m_keyFrame.width * sx, m_keyFrame.height * sy));
    }
}

void SpectrumView::keyPressEvent(QKeyEvent* event) {
    if (m_image.isNull())
        return QWidget::keyPressEvent(event);
    // The step follows the shorter side, 8 pixels for 256, and stays at least 1 for very small
    // pictures.
    const int step = std::max(1, std::min(m_image.width(), m_image.height()) / 32);
    int dx = 0;
    int dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        addRegion(m_keyFrame);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (!m_regions.empty()) {
            m_regions.pop_back();
            update();
            emit regionsChanged();
        }
        return;
    default:
        return QWidget::keyPressEvent(event);
    }
    PixelArea& f = m_keyFrame;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Growth stops at the picture's edge: in a width of 512, a frame at x = 500 can be at most
        // 12 wide. Keeping x + width within the picture and width at 1 or more also keeps the
        // bounds of both clamps valid.
        f.width = std::clamp(f.width + dx, 1, m_image.width() - f.x);
        f.height = std::clamp(f.height + dy, 1, m_image.height() - f.y);
    } else {
        f.x = std::clamp(f.x + dx, 0, m_image.width() - f.width);
        f.y = std::clamp(f.y + dy, 0, m_image.height() - f.height);
    }
    update();
}

void SpectrumView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The cyan frame is painted just while the widget has focus, so gaining or losing focus needs
    // a repaint.
    update();
}

void SpectrumView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void SpectrumView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return;
    m_dragging = true;
    m_from = m_to = event->position();
}

void SpectrumView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_to = event->position();
    update();
}

void SpectrumView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_dragging = false;
    m_to = event->position();
    addRegion(areaBetween(m_from, m_to));
    // addRegion skips its repaint for an empty area, so this one is needed to remove the dashed
    // drag frame.
    update();
}

} // namespace parvello
