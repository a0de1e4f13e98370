/*
 * Wraps a picture's pixel rows in a QImage, passing the picture's own stride so that row padding
 * is skipped correctly.
 */
#include "ui/picture_view_image.h"

#include <cassert>

namespace parvello {

QImage imageView(const Picture& picture) {
    assert(picture.format() == PixelFormat::Rgb24);
    if (picture.isNull())
        return {};
    return QImage(picture.row(0), picture.width(), picture.height(),
                  static_cast<qsizetype>(picture.stride()), QImage::Format_RGB888);
}

} // namespace parvello
