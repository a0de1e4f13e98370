#pragma once

// Something drawn over the picture view and worked with the mouse: the view hands it painting in
// picture coordinates and the pointer's presses before its own mouse modes see them.

#include <QPointF>
#include <Qt>

class QPainter;

namespace parvello {

class ViewOverlay {
public:
    virtual ~ViewOverlay() = default;
    // The painter maps picture pixels to the screen; `scale` is screen pixels per picture pixel.
    virtual void paintOver(QPainter& painter, double scale) = 0;
    // Points are in picture pixels, unrounded. True when the overlay took the event, so the view's
    // own mode leaves it alone.
    virtual bool pointerPressed(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers keys,
                                double scale) = 0;
    virtual bool pointerDragged(QPointF at, Qt::KeyboardModifiers keys, double scale) = 0;
    virtual bool pointerReleased(QPointF at, Qt::KeyboardModifiers keys, double scale) = 0;
    virtual bool pointerDoubleClicked(QPointF at, double scale) = 0;
};

} // namespace parvello
