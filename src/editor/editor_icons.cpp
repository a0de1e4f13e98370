/*
 * Draws each tool button's picture with QPainter instead of loading image files. editorIcon
 * prepares a transparent 30 x 30 pixmap, draw() picks the shapes for the requested icon, and the
 * result is wrapped in a QIcon. Coordinates are fixed for that 30 x 30 square, so changing its
 * size means changing the shapes as well.
 */
#include "editor/editor_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace parvello {

namespace {

const QColor Ink(40, 40, 40);
const QColor Blue(40, 100, 190);

void magnifier(QPainter& p) {
    p.setPen(QPen(Ink, 2));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QRectF(5, 4, 14, 14));
    p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 16), QPointF(26, 25));
}

void turningArrow(QPainter& p, bool clockwise) {
    p.setPen(QPen(Blue, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF circle(6, 7, 18, 18);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Clockwise
    // runs from 200 by -250 to -50 degrees; the other runs from -20 by 250 to 230, its mirror
    // image.
    p.drawArc(circle, clockwise ? 200 * 16 : -20 * 16, clockwise ? -250 * 16 : 250 * 16);
    QPainterPath head;
    // 22 and 8 lie equally far from the centre line at 15, so the two arrowheads mirror each other
    // like the arcs.
    const double x = clockwise ? 22 : 8;
    head.moveTo(x - 5, 5);
    head.lineTo(x + 5, 5);
    head.lineTo(x, 11);
    head.closeSubpath();
    p.setBrush(Blue);
    p.drawPath(head);
}

void draw(QPainter& p, EditorIcon which) {
    // The default pen for the cases below; those that need another colour, width or dash set their
    // own.
    p.setPen(QPen(Ink, 2));
    switch (which) {
    case EditorIcon::Cut:
        p.drawLine(QPointF(9, 4), QPointF(20, 20));
        p.drawLine(QPointF(21, 4), QPointF(10, 20));
        p.drawEllipse(QRectF(4, 19, 8, 8));
        p.drawEllipse(QRectF(18, 19, 8, 8));
        break;
    case EditorIcon::Crop:
        p.drawLine(QPointF(8, 3), QPointF(8, 22));
        p.drawLine(QPointF(8, 22), QPointF(27, 22));
        p.drawLine(QPointF(3, 8), QPointF(22, 8));
        p.drawLine(QPointF(22, 8), QPointF(22, 27));
        break;
    case EditorIcon::ZoomFit:
        p.drawRect(QRectF(4, 6, 22, 18));
        p.setPen(QPen(Blue, 2));
        p.drawLine(QPointF(9, 15), QPointF(21, 15));
        p.drawLine(QPointF(15, 10), QPointF(15, 20));
        break;
    case EditorIcon::ZoomWidth:
        p.drawLine(QPointF(4, 5), QPointF(4, 25));
        p.drawLine(QPointF(26, 5), QPointF(26, 25));
        p.setPen(QPen(Blue, 2));
        p.drawLine(QPointF(7, 15), QPointF(23, 15));
        p.drawLine(QPointF(7, 15), QPointF(11, 11));
        p.drawLine(QPointF(7, 15), QPointF(11, 19));
        p.drawLine(QPointF(23, 15), QPointF(19, 11));
        p.drawLine(QPointF(23, 15), QPointF(19, 19));
        break;
    case EditorIcon::Select:
        p.setPen(QPen(Ink, 2, Qt::DashLine));
        p.drawRect(QRectF(5, 7, 20, 16));
        break;
    case EditorIcon::Hand: {
        p.setBrush(QColor(250, 220, 180));
        QPainterPath hand;
        hand.addRoundedRect(QRectF(8, 13, 15, 14), 4, 4);
        // Fingers start at x = 8, 12, 16 and 20, 3.5 wide with a gap of 0.5, and their tops at y =
        // 4, 5, 6 and 4. They reach below y = 13 into the palm, so simplified() can merge
        // everything into one outline without inner lines.
        for (int finger = 0; finger < 4; ++finger)
            hand.addRoundedRect(QRectF(8 + finger * 4, 4 + (finger % 3), 3.5, 13), 1.5, 1.5);
        p.setPen(QPen(Ink, 1.5));
        p.drawPath(hand.simplified());
        break;
    }
    case EditorIcon::Zoom:
        magnifier(p);
        break;
    case EditorIcon::Undo: {
        p.setPen(QPen(Blue, 3, Qt::SolidLine, Qt::RoundCap));
        QPainterPath path;
        path.moveTo(8, 12);
        path.cubicTo(18, 4, 30, 14, 22, 24);
        p.drawPath(path);
        QPainterPath head;
        head.moveTo(3, 10);
        head.lineTo(12, 6);
        head.lineTo(11, 16);
        head.closeSubpath();
        // Set after the curve is drawn, because drawPath would otherwise fill the open curve too.
        p.setBrush(Blue);
        p.drawPath(head);
        break;
    }
    case EditorIcon::RotateLeft:
        turningArrow(p, false);
        break;
    case EditorIcon::RotateRight:
        turningArrow(p, true);
        break;
    }
}

} // namespace

QIcon editorIcon(EditorIcon which) {
    QPixmap pixmap(30, 30);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, which);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace parvello
