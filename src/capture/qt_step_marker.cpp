/*
 * Draws a ring and a numbered badge whose sizes all derive from the slide radius and line width
 * and one growth factor. Null and mono pictures are left as they are.
 */
#include "capture/qt_step_marker.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace parvello {

void drawStepMarker(Picture& picture, ScreenPoint at, int number, Rgb colour, double scale) {
    if (picture.isNull() || picture.isMono())
        return;
    // The image wraps the picture's memory without a copy, so what the painter draws lands in the
    // picture itself.
    QImage image(picture.row(0), picture.width(), picture.height(),
                 static_cast<qsizetype>(picture.stride()), QImage::Format_RGB888);
    // A scale of 0.5 doubles the radius to 36, which shrinks back to 18; the clamp limits the
    // growth to 20 times.
    const double grow = 1.0 / std::clamp(scale, 0.05, 1.0);
    const double radius = StepMarkerRadius * grow;
    const double line = StepMarkerLine * grow;
    const QColor ring(colour.r, colour.g, colour.b);
    // Black or white, whichever reads better on the colour.
    const bool light = colour.r * 299 + colour.g * 587 + colour.b * 114 > 128000;
    const QColor contrast = light ? Qt::black : Qt::white;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(at.x + 0.5, at.y + 0.5);
    // A thin edge of the contrasting colour keeps the ring visible on its own colour.
    painter.setBrush(Qt::NoBrush);
    // Wider by one `grow` on each side, so the edge shows past the coloured ring painted over it.
    painter.setPen(QPen(contrast, line + 2 * grow));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(ring, line));
    painter.drawEllipse(centre, radius, radius);

    const double badge = radius * 0.62;
    const QPointF badgeCentre = centre + QPointF(radius * 0.95, -radius * 0.95);
    painter.setPen(QPen(contrast, grow));
    painter.setBrush(ring);
    painter.drawEllipse(badgeCentre, badge, badge);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    const QString text = QString::number(number);
    // At scale 1 the badge radius is 11.16: one or two digits get 12 pixels, three get 8.
    font.setPixelSize(std::max(1, int(badge * (text.size() > 2 ? 0.8 : 1.1))));
    painter.setFont(font);
    painter.setPen(contrast);
    painter.drawText(QRectF(badgeCentre.x() - badge, badgeCentre.y() - badge, 2 * badge, 2 * badge),
                     Qt::AlignCenter, text);
}

} // namespace parvello
