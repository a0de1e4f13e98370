/*
 * Displays a picture with zoom, scrolling, a selection and an overlay, and turns mouse and key
 * input into changes of these. The selection is kept in picture pixels; pictureOffset, the scroll
 * bars and m_zoom convert between those and viewport pixels. The picture belongs to the caller,
 * who must call pictureChanged after altering it, because painting uses images and halved copies
 * prepared from it. A press is offered to the overlay first, and a drag it accepts stays with it
 * until the release.
 */
#include "editor/picture_view.h"

#include "editor/core/keyboard_selection.h"
#include "editor/core/zoom.h"
#include "imaging/ops/halve.h"
#include "ui/filtered_drawing.h"
#include "ui/picture_view_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace parvello {

namespace {

// A magnifying glass with a plus: the cursor of the zoom tool.
QCursor zoomInCursor() {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A white outline 4 wide lies under the black one 2 wide, so the cursor shows on dark and
    // light pictures alike.
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(QRectF(2, 2, 13, 13));
    painter.drawLine(QPointF(13.5, 13.5), QPointF(21, 21));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(QRectF(2, 2, 13, 13));
    painter.drawLine(QPointF(13.5, 13.5), QPointF(21, 21));
    painter.drawLine(QPointF(5.5, 8.5), QPointF(11.5, 8.5));
    painter.drawLine(QPointF(8.5, 5.5), QPointF(8.5, 11.5));
    // Painting must end before the pixmap is copied into the cursor.
    painter.end();
    // The hot spot (8, 8) is the middle of the lens, whose circle runs from 2 to 15.
    return QCursor(pixmap, 8, 8);
}

} // namespace

PictureView::PictureView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("ImageEnView1"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    // Without tracking, Qt reports moves only while a button is held, and pointerMoved would fall
    // silent in between.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseMode(MouseMode::Select);
    m_smoothing = new QTimer(this);
    m_smoothing->setSingleShot(true);
    m_smoothing->setInterval(250);
    connect(m_smoothing, &QTimer::timeout, this, [this] {
        m_smoothingDue = false;
        viewport()->update();
    });
    // With a delayed filter, each zoom or scroll restarts the 250 ms timer. The picture is drawn
    // unfiltered meanwhile, and filtered once the view has rested that long.
    connect(this, &PictureView::viewChanged, this, [this] {
        if (!m_delayZoomFilter)
            return;
        m_smoothingDue = true;
        m_smoothing->start();
    });
}

void PictureView::setZoomFilter(ResampleFilter filter, bool delayed) {
    m_zoomFilter = filter;
    m_delayZoomFilter = delayed;
    // A newly chosen filter shows at once, even if a delay was still running.
    m_smoothingDue = false;
    viewport()->update();
}

void PictureView::setPicture(const Picture* picture) {
    m_picture = picture;
    pictureChanged();
}

void PictureView::pictureChanged() {
    // Only the images are dropped. The pictures in m_levels stay as buffers for sourceFor, which
    // goes by the number of images to know which levels are valid.
    m_levelImages.clear();
    m_converted = Picture();
    m_image = QImage();
    if (m_picture && !m_picture->isNull()) {
        // A mono picture is expanded to 24-bit colour for display, and sourceFor halves this same
        // copy.
        if (m_picture->isMono())
            m_converted = m_picture->toRgb24();
        m_image = imageView(m_picture->isMono() ? m_converted : *m_picture);
    }
    if (m_selection && m_picture &&
        !clipToPicture(*m_selection, m_picture->width(), m_picture->height()))
        m_selection.reset();
    // The permitted zoom depends on the picture's size, so the present zoom is checked against the
    // new one.
    m_zoom = limitZoom(m_zoom, m_image.width(), m_image.height());
    updateScrollBars();
    viewport()->update();
}

// Rounds to the nearest pixel, halves upward: a width of 333 at 50 percent is 166.5 and becomes
// 167.
QSize PictureView::scaledSize() const {
    return {static_cast<int>(std::lround(m_image.width() * m_zoom / 100.0)),
            static_cast<int>(std::lround(m_image.height() * m_zoom / 100.0))};
}

// The range is what does not fit: 1000 scaled pixels in a view of 800 give 0 to 200. A picture
// that fits gets 0 to 0, so its scroll position is 0 and pictureOffset places it.
void PictureView::updateScrollBars() {
    const QSize scaled = scaledSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, scaled.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, scaled.height() - view.height()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

// With one point as both anchor and target, what is in the middle of the view stays there.
void PictureView::setZoom(double percent) {
    const QPoint centre = viewport()->rect().center();
    zoomAbout(percent, centre, centre);
}

// Changes the zoom so that the picture point under anchor ends up under target. With no offset,
// 100 percent, scroll 100 and both at 50, the point is 150; at 200 percent it lies at 300, so the
// scroll becomes 250.
void PictureView::zoomAbout(double percent, QPoint anchor, QPoint target) {
    const double old = m_zoom;
    const QPoint offset = pictureOffset();
    // The anchor's position in picture units, unrounded, so repeated zooms do not drift.
    const double px = (anchor.x() - offset.x() + horizontalScrollBar()->value()) * 100.0 / old;
    const double py = (anchor.y() - offset.y() + verticalScrollBar()->value()) * 100.0 / old;
    m_zoom = limitZoom(percent, m_image.width(), m_image.height());
    // The ranges must follow the new zoom before the position is set, because a scroll bar cuts
    // values to its range.
    updateScrollBars();
    const QPoint newOffset = pictureOffset();
    setScrollPosition(
        {static_cast<int>(std::lround(px * m_zoom / 100.0)) + newOffset.x() - target.x(),
         static_cast<int>(std::lround(py * m_zoom / 100.0)) + newOffset.y() - target.y()});
    viewport()->update();
    // Emitted here as well as in scrollContentsBy, since a zoom change need not move the scroll
    // bars.
    emit viewChanged();
}

QPoint PictureView::scrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void PictureView::setScrollPosition(QPoint position) {
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

// The margin that centres a picture smaller than the view: 600 scaled pixels in 1000 give 200 on
// the left. A larger picture gets 0, and scrolling takes over on that axis.
QPoint PictureView::pictureOffset() const {
    const QSize scaled = scaledSize();
    const QSize view = viewport()->size();
    return {std::max(0, (view.width() - scaled.width()) / 2),
            std::max(0, (view.height() - scaled.height()) / 2)};
}

QPoint PictureView::pictureAt(QPoint point) const {
    const QPoint offset = pictureOffset();
    return {viewToPicture(point.x(), offset.x(), horizontalScrollBar()->value(), m_zoom),
            viewToPicture(point.y(), offset.y(), verticalScrollBar()->value(), m_zoom)};
}

void PictureView::setSelection(std::optional<PixelRect> selection) {
    // Clipping may leave nothing, in which case the selection is cleared.
    if (selection && m_picture)
        selection = clipToPicture(*selection, m_picture->width(), m_picture->height());
    // Announcing only real changes lets a listener call setSelection again without an endless
    // exchange of signals.
    if (selection == m_selection)
        return;
    m_selection = selection;
    viewport()->update();
    emit selectionChanged();
}

void PictureView::setMouseMode(MouseMode mode) {
    m_mode = mode;
    switch (mode) {
    case MouseMode::Select:
        viewport()->setCursor(Qt::CrossCursor);
        break;
    case MouseMode::Scroll:
        viewport()->setCursor(Qt::OpenHandCursor);
        break;
    case MouseMode::Zoom:
        viewport()->setCursor(zoomInCursor());
        break;
    // The cursor is left alone, so the owner can set one for its own tool.
    case MouseMode::None:
        break;
    }
}

void PictureView::setSelectionVisible(bool visible) {
    m_selectionVisible = visible;
    viewport()->update();
}

const QImage& PictureView::sourceFor(double& scale) {
    scale = 1;
    std::size_t level = 0;
    // The smallest copy that is still at least as large as the picture on screen.
    while (m_zoom / 100.0 <= scale / 2 && std::max(m_image.width(), m_image.height()) * scale > 1) {
        scale /= 2;
        ++level;
    }
    if (level == 0)
        return m_image;
    // Missing levels are made on first use, each from the one before, so a later paint at the same
    // zoom finds them ready.
    while (m_levelImages.size() < level) {
        const std::size_t made = m_levelImages.size();
        // A buffer left from an earlier picture is written over; a new one is added only when none
        // is left.
        if (m_levels.size() == made)
            m_levels.emplace_back();
        const Picture& from =
            made == 0 ? (m_picture->isMono() ? m_converted : *m_picture) : m_levels[made - 1];
        halvePicture(from, m_levels[made]);
        m_levelImages.push_back(imageView(m_levels[made]));
    }
    // Halving rounds odd sides up; the scale follows the copy's real size.
    scale = static_cast<double>(m_levelImages[level - 1].width()) / m_image.width();
    return m_levelImages[level - 1];
}

// Both edges are rounded separately, so adjoining rectangles meet without a gap. At 50 percent,
// with the origin at 0, x 3 and width 3 give edges 2 and 3. The 1 is taken off because QRect
// counts its right and bottom pixels as inside, so this one covers pixel 2 alone.
QRect PictureView::viewRect(const PixelRect& rect) const {
    const QPoint origin = pictureOffset() - scrollPosition();
    const auto at = [this](int v) { return static_cast<int>(std::lround(v * m_zoom / 100.0)); };
    return QRect(QPoint(origin.x() + at(rect.x), origin.y() + at(rect.y)),
                 QPoint(origin.x() + at(rect.x + rect.width) - 1,
                        origin.y() + at(rect.y + rect.height) - 1));
}

void PictureView::paintEvent(QPaintEvent* event) {
    if (m_image.isNull())
        return;
    QPainter painter(viewport());
    const QRect whole = viewRect(PixelRect{0, 0, m_image.width(), m_image.height()});
    // Only the part Qt asked to repaint is drawn.
    const QRect target = whole.intersected(event->rect());
    if (!target.isEmpty()) {
        double scale = 1;
        const QImage& source = sourceFor(scale);
        // The visible part in the copy's pixels; only that part is read.
        const double factor = 100.0 / m_zoom * scale;
        // At 20 percent with the quarter-size copy the factor is 100 / 20 * 0.25 = 1.25, so 400
        // pixels on screen read 500 of the copy.
        const QRectF from((target.x() - whole.x()) * factor, (target.y() - whole.y()) * factor,
                          target.width() * factor, target.height() * factor);
        const bool smoothed = m_zoomFilter != ResampleFilter::None && !m_smoothingDue;
        // At a factor of 1 the copy's pixels match the screen's one to one, and filtering would
        // cost time for no gain.
        if (smoothed && std::abs(factor - 1) > 1e-9) {
            drawFiltered(painter, QRectF(target), source, from, m_zoomFilter);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(QRectF(target), source, from);
        }
    }
    if (m_overlay) {
        // Annotations are drawn in picture pixels and scaled as vectors, so they stay sharp at
        // any zoom; what lies outside the picture will not be in it and is not shown either.
        painter.save();
        painter.setClipRect(whole.intersected(event->rect()));
        const QPoint origin = pictureOffset() - scrollPosition();
        // Moving before scaling keeps the origin in view pixels; the other way round it would be
        // multiplied by the zoom.
        painter.translate(origin);
        painter.scale(m_zoom / 100.0, m_zoom / 100.0);
        painter.setRenderHint(QPainter::Antialiasing);
        m_overlay->paintOver(painter, m_zoom / 100.0);
        painter.restore();
    }
    if (m_selection && m_selectionVisible) {
        const QRect frame = viewRect(*m_selection);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Black dashes over a solid white line stay visible on both light and dark parts of the
        // picture.
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(frame);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(frame);
    }
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A scroll bar that appears or vanishes resizes the viewport too, so the ranges are worked out
    // again for the new size.
    updateScrollBars();
}

// Qt calls this when a scroll bar moves. The signal also restarts the smoothing delay, so
// scrolling is drawn unfiltered while a delayed filter is set.
void PictureView::scrollContentsBy(int, int) {
    viewport()->update();
    emit viewChanged();
}

// Accepts the corners in either order. The far corner's pixel is not counted: a drag from 10 to 14
// is 4 wide, and one that ends where it began is empty.
PixelRect PictureView::dragRect(QPoint a, QPoint b) const {
    const int left = std::min(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    return {left, top, std::max(a.x(), b.x()) - left, std::max(a.y(), b.y()) - top};
}

// Gives fractions of a picture pixel, which the overlay receives, where pictureAt gives whole
// pixels.
QPointF PictureView::picturePointAt(QPointF point) const {
    const QPointF origin = pictureOffset() - scrollPosition();
    return (point - origin) * (100.0 / m_zoom);
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Sent before the overlay sees the press, so a listener that changes the picture has finished
    // by the time a drag begins.
    emit pressed(pictureAt(at), event->button());
    m_overlayDragging =
        m_overlay && m_overlay->pointerPressed(picturePointAt(event->position()), event->button(),
                                               event->modifiers(), m_zoom / 100.0);
    if (m_overlayDragging) {
        m_dragging = false;
        return;
    }
    // The press is kept twice: in view pixels for scrolling and for telling a click from a drag,
    // and in picture pixels so that the selection's fixed corner stays put if the view moves under
    // it.
    m_pressPoint = at;
    m_pressScroll = scrollPosition();
    m_dragPicture = pictureAt(at);
    m_dragging = event->button() == Qt::LeftButton && m_mode != MouseMode::None;
    // A press starts afresh, so a plain click clears the selection.
    if (m_dragging && m_mode == MouseMode::Select)
        setSelection(std::nullopt);
    if (m_dragging && m_mode == MouseMode::Scroll)
        viewport()->setCursor(Qt::ClosedHandCursor);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit pointerMoved(pictureAt(at));
    if (m_overlayDragging) {
        m_overlay->pointerDragged(picturePointAt(event->position()), event->modifiers(),
                                  m_zoom / 100.0);
        return;
    }
    if (!m_dragging)
        return;
    switch (m_mode) {
    case MouseMode::Select:
        if (m_picture)
            setSelection(dragRect(m_dragPicture, pictureAt(at)));
        break;
    case MouseMode::Scroll:
        // Measured from the position at the press, not from the last move, so rounding and stops
        // at the edge do not add up. With scroll 100, a move from 50 to 30 gives 120.
        setScrollPosition(m_pressScroll - (at - m_pressPoint));
        break;
    case MouseMode::Zoom:
        // The rectangle to zoom into is shown while it is dragged, without selecting anything.
        m_selection = dragRect(m_dragPicture, pictureAt(at));
        viewport()->update();
        break;
    case MouseMode::None:
        break;
    }
}

// Qt sends this in place of the second press. Unless the overlay takes it, it is treated as a
// press, so quick clicks with the zoom tool each count.
void PictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_overlay && event->button() == Qt::LeftButton &&
        m_overlay->pointerDoubleClicked(picturePointAt(event->position()), m_zoom / 100.0))
        return;
    mousePressEvent(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_overlayDragging) {
        // Cleared before the call, so that events arriving while the overlay handles the release
        // are not taken for more of the drag.
        m_overlayDragging = false;
        m_overlay->pointerReleased(picturePointAt(event->position()), event->modifiers(),
                                   m_zoom / 100.0);
        return;
    }
    if (m_mode == MouseMode::Scroll)
        viewport()->setCursor(Qt::OpenHandCursor);
    if (m_mode == MouseMode::Zoom) {
        const QPoint at = event->position().toPoint();
        // A shaky click is not a drag: 2 across and 2 down is still a click, while 3 across and 2
        // down makes 5 and zooms to the rectangle.
        const bool dragged = m_dragging && (at - m_pressPoint).manhattanLength() > 4;
        if (dragged) {
            const PixelRect area = dragRect(m_dragPicture, pictureAt(at));
            m_selection.reset();
            if (!area.isEmpty()) {
                const QSize view = viewport()->size();
                // The smaller ratio lets the whole area fit: 200 by 100 in a view of 800 by 600
                // gives 400 and 600 percent, so 400 is used.
                const double percent = std::min(view.width() * 100.0 / area.width,
                                                view.height() * 100.0 / area.height);
                const QPoint origin = pictureOffset() - scrollPosition();
                const auto toView = [this](double v) {
                    return static_cast<int>(std::lround(v * m_zoom / 100.0));
                };
                // The area's middle is found in view pixels at the old zoom, as zoomAbout expects,
                // and is then brought to the middle of the view.
                const QPoint centre(origin.x() + toView(area.x + area.width / 2.0),
                                    origin.y() + toView(area.y + area.height / 2.0));
                zoomAbout(percent, centre, viewport()->rect().center());
            }
        } else if (event->button() == Qt::LeftButton) {
            // The pointer is both anchor and target, so the spot clicked stays under it.
            zoomAbout(m_zoom * ZoomStep, at, at);
        } else if (event->button() == Qt::RightButton) {
            zoomAbout(m_zoom / ZoomStep, at, at);
        }
    }
    // A drag that ended in its starting column or row encloses no pixels, so it must not remain as
    // a selection.
    if (m_mode == MouseMode::Select && m_dragging && m_selection && m_selection->isEmpty())
        setSelection(std::nullopt);
    m_dragging = false;
}

void PictureView::keyPressEvent(QKeyEvent* event) {
    QPoint direction;
    switch (event->key()) {
    case Qt::Key_Left:
        direction = {-1, 0};
        break;
    case Qt::Key_Right:
        direction = {1, 0};
        break;
    case Qt::Key_Up:
        direction = {0, -1};
        break;
    case Qt::Key_Down:
        direction = {0, 1};
        break;
    default:
        return QAbstractScrollArea::keyPressEvent(event);
    }
    // Shift changes the size instead of the position, and it also lets an arrow key act when
    // nothing is selected yet.
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    // Plain arrows scroll while nothing is selected.
    if (m_mode != MouseMode::Select || m_dragging || !m_picture || m_picture->isNull() ||
        (!m_selection && !resize))
        return QAbstractScrollArea::keyPressEvent(event);
    // With Ctrl the step is 10 pixels, so Ctrl and Right pass on (10, 0).
    const int size = (event->modifiers() & Qt::ControlModifier) ? 10 : 1;
    const QPoint corner = pictureAt({0, 0});
    setSelection(stepSelection(m_selection, {direction.x() * size, direction.y() * size, resize},
                               corner.x(), corner.y(), m_picture->width(), m_picture->height()));
    // Tested again because setSelection clips and may leave nothing to show.
    if (m_selection) {
        const QRect frame = viewRect(*m_selection);
        // The edge that moved stays in sight; a moved selection shows its top left first.
        bringIntoView(resize ? QRect(frame.bottomRight(), QSize(1, 1)) : frame);
    }
    event->accept();
}

// Scrolls no further than needed. The left and top tests come second and take precedence, so a
// rectangle too large for the view shows its start: 100 to 1099 in a view of 0 to 799 first asks
// for 300, which would put the left edge at -200, so the shift becomes 100.
void PictureView::bringIntoView(const QRect& rect) {
    const QRect view = viewport()->rect();
    QPoint shift;
    if (rect.right() > view.right())
        shift.rx() = rect.right() - view.right();
    if (rect.left() - shift.x() < view.left())
        shift.rx() = rect.left() - view.left();
    if (rect.bottom() > view.bottom())
        shift.ry() = rect.bottom() - view.bottom();
    if (rect.top() - shift.y() < view.top())
        shift.ry() = rect.top() - view.top();
    if (!shift.isNull())
        setScrollPosition(scrollPosition() + shift);
}

} // namespace parvello
