#pragma once

// The thumbnail column `mv`: one column of slides, several may be selected, the arrow keys move
// through them. Its thumbnail box follows from its width, as slides are made to fit it.

#include <QColor>
#include <QListView>

namespace parvello {

class ThumbnailDelegate;

class ThumbnailView : public QListView {
    Q_OBJECT
public:
    static constexpr int DesignedWidth = 241;

    explicit ThumbnailView(QWidget* parent = nullptr);

    // Width − 32 by (that div 8) × 6: 209 × 156 at the designed width.
    QSize thumbnailSize() const;

    QColor backgroundColour() const { return m_background; }
    void setBackgroundColour(const QColor& colour);

    // The current slide's row, −1 when there is none.
    int currentRow() const;
    // The selected rows in ascending order.
    QList<int> selectedRows() const;
    // Makes a slide the current and only selected one and scrolls to it; −1 clears both.
    void selectOnly(int row, ScrollHint hint = EnsureVisible);

private:
    ThumbnailDelegate* m_delegate;
    QColor m_background;
};

} // namespace parvello
