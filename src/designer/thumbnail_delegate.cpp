/*
 * Paints one row of a list as a picture centred in a fixed box, with a selection frame and a focus
 * outline around it. The row's height and the box's place both come from the same box size and gap
 * constants, so paint and sizeHint have to change together. The base class's painting is not
 * called, so the style's own highlight does not appear.
 */
#include "designer/thumbnail_delegate.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace parvello {

// A 418 × 200 picture in a 209 × 156 box gets the factor min(0.78, 0.5) = 0.5, becomes 209 × 100
// and sits 28 pixels below the box's top. Smaller pictures are never enlarged.
QRect ThumbnailDelegate::placeInBox(QSize thumbnail, const QRect& box) {
    QSize size = thumbnail;
    if (size.width() > box.width() || size.height() > box.height()) {
        const double factor =
            std::min(double(box.height()) / size.height(), double(box.width()) / size.width());
        size = QSize(std::max(1, int(size.width() * factor)),
                     std::max(1, int(size.height() * factor)));
    }
    return QRect(box.left() + (box.width() - size.width()) / 2,
                 box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    painter->fillRect(option.rect, option.palette.base());

    const QRect box(option.rect.left() + (option.rect.width() - m_box.width()) / 2,
                    option.rect.top() + GapAbove, m_box.width(), m_box.height());
    const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
    if (!thumbnail.isNull()) {
        const QRect target = placeInBox(thumbnail.size(), box);
        // Smoothing is on only when the picture is really scaled; at its own size the pixels are
        // copied as they are.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, target.size() != thumbnail.size());
        painter->drawImage(target, thumbnail);
    }

    const QRect frame = box.adjusted(-FrameWidth, -FrameWidth, FrameWidth, FrameWidth);
    if (option.state & QStyle::State_Selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::red);
        // Four bands around the box, so the frame never covers the picture.
        painter->drawRect(frame.left(), frame.top(), frame.width(), FrameWidth);
        // QRect's bottom() and right() name the last pixel inside, so the bands start one further
        // on. The side bands are only as tall as the box, since the upper and lower ones already
        // fill the corners.
        painter->drawRect(frame.left(), box.bottom() + 1, frame.width(), FrameWidth);
        painter->drawRect(frame.left(), box.top(), FrameWidth, box.height());
        painter->drawRect(box.right() + 1, box.top(), FrameWidth, box.height());
    }
    if (option.state & QStyle::State_HasFocus) {
        // Keyboard users need to see where the arrows have taken them, selected or not.
        QPen pen(option.palette.text().color(), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // An outline with a 1-pixel pen reaches one pixel past the rectangle's right and bottom,
        // so these uneven offsets leave an even gap of one pixel around the frame.
        painter->drawRect(frame.adjusted(-2, -2, 1, 1));
    }
    painter->restore();
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The 6 leaves 3 pixels on either side of the frame, enough for the focus outline, which
    // reaches 2 beyond it. A 209 × 156 box gives 223 × 176.
    return {m_box.width() + 2 * FrameWidth + 6, GapAbove + m_box.height() + GapBelow};
}

} // namespace parvello
