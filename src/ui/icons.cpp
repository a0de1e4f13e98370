/*
 * Paints the icons as vector shapes in a box of 16 by 16 units. For each wanted size, render()
 * prepares a transparent pixmap, scales the painter to that box and hands it to a drawing
 * function, so every size is drawn afresh instead of being enlarged from a smaller one. The shapes
 * share the painter's current pen and brush: the helpers leave their last brush set, so the order
 * of calls matters, and later shapes cover earlier ones.
 */
#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace parvello {

namespace {

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kBlue(40, 100, 190);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kYellow(235, 190, 60);

// A sheet of paper with a folded corner, in a 16-unit box.
void sheet(QPainter& p, const QRectF& r) {
    // The top right corner is cut off by 3 units on both sides. The outline takes whatever pen the
    // caller has set.
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(path);
}

// A small landscape picture: the slide the commands act on.
void slide(QPainter& p, const QRectF& r) {
    p.setBrush(QColor(170, 210, 240));
    p.drawRect(r);
    QPainterPath hill;
    // Positions are fractions of the rectangle, so the scene fits any size. For the 8 by 7 slide
    // of the Paste icon at (6.5, 7.5), the hilltop lies at x 6.5 + 3.2 = 9.7 and y 7.5 + 3.15 =
    // 10.65.
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45);
    hill.lineTo(r.left() + r.width() * 0.7, r.bottom());
    hill.closeSubpath();
    p.setBrush(kGreen);
    p.drawPath(hill);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.3),
                  r.width() * 0.1, r.width() * 0.1);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The line runs backwards from the tip, so both wings start at the tip and lean 40 degrees to
    // either side of the shaft. For an arrow pointing up the shaft line has angle 270, and the
    // wings 310 and 230. The two points must differ, or there is no direction to take.
    const QLineF line(to, from);
    QLineF wing1 = line;
    wing1.setLength(4);
    wing1.setAngle(line.angle() + 40);
    QLineF wing2 = line;
    wing2.setLength(4);
    wing2.setAngle(line.angle() - 40);
    p.drawLine(wing1);
    p.drawLine(wing2);
    // Puts back a plain ink pen of width 1, so shapes drawn after an arrow do not inherit its
    // colour and thickness.
    p.setPen(kInk);
}

void draw(QPainter& p, ToolIcon which) {
    // Most coordinates end in .5 because a pen of width 1 is centred on its line: at 16 pixels, an
    // edge at 1.5 fills exactly the pixel column from 1 to 2 and stays sharp.
    p.setPen(QPen(kInk, 1));
    switch (which) {
    case ToolIcon::Open:
        p.setBrush(kYellow);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 3.5, 5, 2));
        arrow(p, {8, 11}, {8, 1.5}, kBlue);
        break;
    case ToolIcon::Save:
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case ToolIcon::Print:
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case ToolIcon::Add:
        slide(p, QRectF(1.5, 3.5, 11, 9));
        p.setPen(QPen(kGreen, 2.5));
        p.drawLine(QPointF(12.5, 8), QPointF(12.5, 15));
        p.drawLine(QPointF(9, 11.5), QPointF(16, 11.5));
        break;
    case ToolIcon::Scan:
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(QRectF(1.5, 7.5, 13, 6));
        p.setBrush(QColor(120, 200, 255));
        p.drawRect(QRectF(2.5, 6.5, 11, 1.5));
        // Drawn after the scanner so that the paper covers part of its glass.
        sheet(p, QRectF(4.5, 1.5, 7, 5));
        break;
    case ToolIcon::Capture:
        p.setBrush(QColor(90, 90, 90));
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
        p.drawRect(QRectF(5.5, 2.5, 5, 2));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 9), 3, 3);
        break;
    case ToolIcon::Paste:
        p.setBrush(QColor(180, 130, 80));
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 1.5, 4, 2));
        slide(p, QRectF(6.5, 7.5, 8, 7));
        break;
    case ToolIcon::Copy:
        sheet(p, QRectF(1.5, 1.5, 8, 10));
        sheet(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case ToolIcon::View:
        slide(p, QRectF(1.5, 1.5, 10, 8));
        // Without this the lens would be filled with the yellow that slide() left as the brush,
        // hiding the picture under it.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kInk, 1.5));
        p.drawEllipse(QPointF(10, 10), 3.5, 3.5);
        p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12.5, 12.5), QPointF(15, 15));
        break;
    case ToolIcon::Mail:
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
        p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
        break;
    case ToolIcon::Delete:
        p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case ToolIcon::MoveDown:
        arrow(p, {8, 2}, {8, 14}, kBlue);
        break;
    case ToolIcon::MoveUp:
        arrow(p, {8, 14}, {8, 2}, kBlue);
        break;
    // The braces are needed: the path is a local object with a constructor, and a jump to a later
    // case may not pass over its initialisation.
    case ToolIcon::Play: {
        QPainterPath triangle;
        triangle.moveTo(4, 2);
        triangle.lineTo(14, 8);
        triangle.lineTo(4, 14);
        triangle.closeSubpath();
        p.setBrush(kGreen);
        p.drawPath(triangle);
        break;
    }
    case ToolIcon::Exit:
        p.setBrush(QColor(160, 110, 70));
        p.drawRect(QRectF(2.5, 1.5, 8, 13));
        arrow(p, {7, 8}, {15, 8}, kRed);
        break;
    }
}

QPixmap render(int size, const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it must be cleared before shapes that leave parts of
    // it uncovered are painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 24 one unit is 1.5 pixels; the drawing functions never need to know the size.
    painter.scale(size / 16.0, size / 16.0);
    paint(painter);
    return pixmap;
}

} // namespace

QIcon toolIcon(ToolIcon which) {
    QIcon icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(render(size, [which](QPainter& p) { draw(p, which); }));
    return icon;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(render(size, [](QPainter& p) {
            p.setPen(QPen(kInk, 0.8));
            p.setBrush(QColor(60, 60, 70));
            p.drawRect(QRectF(0.5, 1.5, 15, 11));
            // The slide lies inside the dark screen and leaves a border around it; the two lines
            // after it are the stand's pole and foot.
            slide(p, QRectF(2, 3, 12, 8));
            p.setPen(QPen(kInk, 1.2));
            p.drawLine(QPointF(8, 12.5), QPointF(8, 15));
            p.drawLine(QPointF(5, 15.2), QPointF(11, 15.2));
        }));
    }
    return icon;
}

} // namespace parvello
