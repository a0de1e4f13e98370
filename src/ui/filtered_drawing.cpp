/*
 * Draws a scaled part of an image by resampling it first and then painting the result at its own
 * size. The wanted part is widened by the filter's reach, copied into a Picture, resampled, and
 * placed so that the margin falls outside the target, where the clip cuts it off.
 */
#include "ui/filtered_drawing.h"

#include "ui/picture_view_image.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace parvello {

void drawFiltered(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& from,
                  ResampleFilter filter) {
    if (target.isEmpty() || from.isEmpty() || image.isNull())
        return;
    const QImage rgb = image.format() == QImage::Format_RGB888
                           ? image
                           : image.convertToFormat(QImage::Format_RGB888);
    // Image pixels per painter pixel along each side.
    const double fx = from.width() / target.width();
    const double fy = from.height() / target.height();
    // Lanczos-3 reaches furthest: three source pixels, widened when shrinking.
    const double reachX = 3 * std::max(1.0, fx) + 1;
    const double reachY = 3 * std::max(1.0, fy) + 1;
    // Shrinking to half (fx 2) gives a reach of 3 * 2 + 1 = 7 image pixels; at the image's edge
    // the margin is cut short.
    const QRect crop =
        from.adjusted(-reachX, -reachY, reachX, reachY).toAlignedRect().intersected(rgb.rect());
    if (crop.isEmpty())
        return;
    Picture part(crop.width(), crop.height());
    for (int y = 0; y < crop.height(); ++y)
        std::memcpy(part.row(y), rgb.constScanLine(crop.y() + y) + 3 * crop.x(),
                    3 * static_cast<std::size_t>(crop.width()));
    // The resampled size must be whole, but the place below keeps its fractions: 101 pixels at fx
    // 2 become 51, drawn 50.5 wide.
    const int width = std::max(1, static_cast<int>(std::lround(crop.width() / fx)));
    const int height = std::max(1, static_cast<int>(std::lround(crop.height() / fy)));
    const Picture scaled = resample(part, width, height, filter);
    const QRectF place(target.x() + (crop.x() - from.x()) / fx,
                       target.y() + (crop.y() - from.y()) / fy, crop.width() / fx,
                       crop.height() / fy);
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    // The filter has done the smoothing; Qt must not blur it again.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(place, imageView(scaled));
    painter.restore();
}

} // namespace parvello
