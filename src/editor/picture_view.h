#pragma once

// The editor's picture view: the picture on white inside a sunken border, centred when smaller
// than the view, with both scroll bars, a zoom, a rectangular selection (made with the mouse or
// the arrow keys) and three mouse modes.
// It paints only what is visible, and for zooms below 100 % it draws from copies of the picture
// at half, a quarter, ... of its size, made once per picture.

#include "editor/view_overlay.h"
#include "imaging/ops/region.h"
#include "imaging/ops/resample.h"
#include "imaging/picture.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <optional>
#include <vector>

class QTimer;

namespace parvello {

enum class MouseMode {
    None,   // no tool: presses reach the window only
    Select, // drag a rectangle
    Scroll, // drag moves the picture
    Zoom,   // left click zooms in, right click out, a dragged rectangle fills the view
};

class PictureView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double ZoomStep = 2.0;

    explicit PictureView(QWidget* parent = nullptr);

    // The picture to show; it must outlive the view or be replaced first. Call pictureChanged()
    // after every change to it.
    void setPicture(const Picture* picture);
    void pictureChanged();

    double zoom() const { return m_zoom; }
    // Keeps the picture point at the view's centre where it was.
    void setZoom(double percent);
    // Zooms so that the picture point under `anchor` (view coordinates) comes to `target`, as far
    // as scrolling allows.
    void zoomAbout(double percent, QPoint anchor, QPoint target);
    QPoint scrollPosition() const;
    void setScrollPosition(QPoint position);

    // The gap between the view's edge and a picture smaller than the view.
    QPoint pictureOffset() const;
    // The picture pixel under a point of the viewport (may lie outside the picture).
    QPoint pictureAt(QPoint viewportPoint) const;

    std::optional<PixelRect> selection() const { return m_selection; }
    void setSelection(std::optional<PixelRect> selection);

    MouseMode mouseMode() const { return m_mode; }
    void setMouseMode(MouseMode mode);
    // A view without a tool stops drawing its selection.
    void setSelectionVisible(bool visible);
    // Drawn over the picture and asked first about the mouse; it must outlive the view or be
    // replaced first.
    void setOverlay(ViewOverlay* overlay) { m_overlay = overlay; }
    // The picture point under a point of the viewport, unrounded.
    QPointF picturePointAt(QPointF viewportPoint) const;

    // How a zoomed picture is smoothed: "None" shows its pixels as blocks. Delayed smoothing
    // draws each new zoom or scroll position plainly first and smooths it a moment later.
    ResampleFilter zoomFilter() const { return m_zoomFilter; }
    bool delayZoomFilter() const { return m_delayZoomFilter; }
    void setZoomFilter(ResampleFilter filter, bool delayed);

signals:
    // The zoom or the scroll position changed.
    void viewChanged();
    void selectionChanged();
    void pressed(QPoint picturePoint, Qt::MouseButton button);
    void pointerMoved(QPoint picturePoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize scaledSize() const;
    void updateScrollBars();
    // The copy to draw from at the current zoom, and its scale against the picture.
    const QImage& sourceFor(double& scale);
    QRect viewRect(const PixelRect& rect) const;
    PixelRect dragRect(QPoint a, QPoint b) const;
    // Scrolls as little as needed to bring a rectangle of the viewport into sight.
    void bringIntoView(const QRect& rect);

    const Picture* m_picture = nullptr;
    Picture m_converted; // a black-and-white picture as 24-bit, for painting
    QImage m_image;      // shares the pixels of the picture (or of m_converted)
    // Half, quarter, ... of the picture, made when first needed; the first m_levelImages.size()
    // are those of the present picture, the others keep their memory for the next.
    std::vector<Picture> m_levels;
    std::vector<QImage> m_levelImages;
    double m_zoom = 100;
    std::optional<PixelRect> m_selection;
    bool m_selectionVisible = true;
    ResampleFilter m_zoomFilter = ResampleFilter::BSpline;
    bool m_delayZoomFilter = false;
    bool m_smoothingDue = false;
    QTimer* m_smoothing = nullptr;
    MouseMode m_mode = MouseMode::Select;
    bool m_dragging = false;
    QPoint m_pressPoint;  // viewport coordinates
    QPoint m_pressScroll; // scroll position at the press
    QPoint m_dragPicture; // picture coordinates of the press
    ViewOverlay* m_overlay = nullptr;
    bool m_overlayDragging = false; // the overlay took the press and gets the drag
};

} // namespace parvello
