#pragma once

// Draws one slide in the thumbnail column: its thumbnail in a fixed box with a gap of 12 pixels
// above and 8 below on the background colour, and a red frame 4 pixels wide when selected.

#include <QSize>
#include <QStyledItemDelegate>

namespace parvello {

class ThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int GapAbove = 12;
    static constexpr int GapBelow = 8;
    static constexpr int FrameWidth = 4;

    explicit ThumbnailDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void setThumbnailSize(QSize size) { m_box = size; }
    QSize thumbnailSize() const { return m_box; }

    // Where a thumbnail of the given size is drawn inside the box: centred, and scaled down
    // proportionally (each side truncated, at least one pixel) when it does not fit.
    static QRect placeInBox(QSize thumbnail, const QRect& box);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSize m_box{209, 156};
};

} // namespace parvello
