#include "editor/dialogs/spectrum_view.h"

#include "ui/picture_image.h"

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
}

void SpectrumView::setSpectrum(const Picture& spectrum) {
    m_image = toQImage(spectrum);
    update();
}

void SpectrumView::clearRegions() {
    m_regions.clear();
    update();
    emit regionsChanged();
}

void SpectrumView::addRegion(const PixelArea& region) {
    if (region.isEmpty())
        return;
    m_regions.push_back(region);
    update();
    emit regionsChanged();
}

QRectF SpectrumView::pictureRect() const {
    if (m_image.isNull())
        return {};
    const QSizeF size = QSizeF(m_image.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
            size.height()};
}

QPointF SpectrumView::toPicture(QPointF point) const {
    const QRectF shown = pictureRect();
    if (shown.isEmpty())
        return {};
    return {(point.x() - shown.x()) * m_image.width() / shown.width(),
            (point.y() - shown.y()) * m_image.height() / shown.height()};
}

PixelArea SpectrumView::areaBetween(QPointF a, QPointF b) const {
    const QPointF p = toPicture(a);
    const QPointF q = toPicture(b);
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
        painter.drawRect(QRectF(m_from, m_to).normalized());
    }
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
    update();
}

} // namespace parvello
