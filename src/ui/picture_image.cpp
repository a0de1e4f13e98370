/*
 * Copies pixels row by row between Picture and QImage, since the two may pad their rows
 * differently, and carries the resolution across. Both directions go through 24-bit RGB.
 */
#include "ui/picture_image.h"

#include <QPainter>
#include <cstring>

namespace parvello {

QImage toQImage(const Picture& picture) {
    if (picture.isNull())
        return {};
    const Picture rgb = picture.isMono() ? picture.toRgb24() : Picture();
    // The converted copy is a named local so that this reference stays valid until the rows are
    // copied.
    const Picture& source = picture.isMono() ? rgb : picture;
    QImage image(source.width(), source.height(), QImage::Format_RGB888);
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(image.scanLine(y), source.row(y), source.stride());
    // Qt counts dots per metre: 96 dpi becomes 3780, and fromQImage turns that back into 96.
    image.setDotsPerMeterX(qRound(source.dpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(source.dpiY() / 0.0254));
    return image;
}

Picture fromQImage(const QImage& image) {
    if (image.isNull())
        return {};
    QImage rgb;
    if (image.hasAlphaChannel()) {
        rgb = QImage(image.size(), QImage::Format_RGB888);
        // White must be there before the image is painted over it with blending.
        rgb.fill(Qt::white);
        QPainter painter(&rgb);
        painter.drawImage(0, 0, image);
    } else {
        rgb = image.convertToFormat(QImage::Format_RGB888);
    }
    Picture picture(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(picture.row(y), rgb.constScanLine(y), picture.stride());
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        picture.setDpi(qRound(image.dotsPerMeterX() * 0.0254),
                       qRound(image.dotsPerMeterY() * 0.0254));
    return picture;
}

} // namespace parvello
