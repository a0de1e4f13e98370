/*
 * Moves pictures to and from the system clipboard, converting between Picture and QImage, so
 * callers need not handle Qt's image types.
 */
#include "editor/picture_clipboard.h"

#include "ui/picture_image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace parvello {

std::optional<Picture> clipboardPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return std::nullopt;
    // An image can be announced and still convert to a null one, so both are tested.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return std::nullopt;
    return fromQImage(image);
}

void putOnClipboard(const Picture& picture) {
    QGuiApplication::clipboard()->setImage(toQImage(picture));
}

} // namespace parvello
