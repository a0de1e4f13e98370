/*
 * Sets up a fixed-width vertical list of pictures and translates between Qt's model indexes and
 * plain row numbers. The width determines the picture box, which the constructor hands to the
 * delegate that draws the rows. The background colour reaches the delegate through the palette,
 * and the row methods cope with a view that has no model yet.
 */
#include "designer/thumbnail_view.h"

#include "designer/thumbnail_delegate.h"

#include <QItemSelectionModel>
#include <algorithm>

namespace parvello {

ThumbnailView::ThumbnailView(QWidget* parent)
    : QListView(parent), m_delegate(new ThumbnailDelegate(this)) {
    setObjectName(QStringLiteral("mv"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    // Lets Qt take one row's size for the whole list. This holds because the delegate's size hint
    // ignores the index.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went would change the room left for the rows, while the box size is
    // fixed.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Files dropped here belong to the window, which adds them as slides.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(false);
    setFixedWidth(DesignedWidth);
    // The delegate does not tell the view when its size changes, so it gets the size before it is
    // installed.
    m_delegate->setThumbnailSize(thumbnailSize());
    setItemDelegate(m_delegate);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ThumbnailView::thumbnailSize() const {
    const int width = DesignedWidth - 32;
    // The division comes first and truncates: 209 / 8 = 26, and 26 × 6 = 156.
    return {width, width / 8 * 6};
}

void ThumbnailView::setBackgroundColour(const QColor& colour) {
    m_background = colour;
    QPalette palette = this->palette();
    // The delegate fills each row with Base, so changing Window alone would leave the rows in the
    // old colour.
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    viewport()->update();
}

int ThumbnailView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> ThumbnailView::selectedRows() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model gives rows in no promised order, such as the order they were clicked in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ThumbnailView::selectOnly(int row, ScrollHint hint) {
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !model())
        return;
    // A row past the end clears as well, for instance one kept from before slides were removed.
    // Clearing the selection leaves the current index in place, so that needs its own call.
    if (row < 0 || row >= model()->rowCount()) {
        selection->clearSelection();
        selection->clearCurrentIndex();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, hint);
}

} // namespace parvello
