/*
 * Draws the player's button pictures as vector shapes in a box of 16 units and renders each at
 * several sizes into one icon, so that Qt can pick the size that fits.
 */
#include "playback/show/show_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace parvello {

namespace {

const QColor kInk(40, 40, 40);
const QColor kGreen(40, 150, 60);
const QColor kBlue(40, 100, 190);

// A triangle pointing right (or left when mirrored) in a 16-unit box, starting at x.
void triangle(QPainter& p, double x, double width, bool left) {
    QPainterPath path;
    // With x 4 and width 9 the corners are 4,3 then 13,8 then 4,13; mirrored, the tip is at 4,8
    // and the upright side at 13.
    path.moveTo(left ? x + width : x, 3);
    path.lineTo(left ? x : x + width, 8);
    path.lineTo(left ? x + width : x, 13);
    path.closeSubpath();
    p.drawPath(path);
}

void paint(QPainter& p, ShowIcon which) {
    p.setPen(Qt::NoPen);
    // Blue holds for the cases that set no brush of their own.
    p.setBrush(kBlue);
    switch (which) {
    case ShowIcon::Play:
        p.setBrush(kGreen);
        triangle(p, 4, 9, false);
        break;
    case ShowIcon::Pause:
        p.setBrush(kInk);
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case ShowIcon::First:
        p.drawRect(QRectF(2, 3, 2, 10));
        triangle(p, 4, 5, true);
        triangle(p, 9, 5, true);
        break;
    case ShowIcon::Previous:
        triangle(p, 5, 6, true);
        break;
    case ShowIcon::Next:
        triangle(p, 5, 6, false);
        break;
    case ShowIcon::Last:
        triangle(p, 2, 5, false);
        triangle(p, 7, 5, false);
        p.drawRect(QRectF(12, 3, 2, 10));
        break;
    }
}

} // namespace

QIcon showIcon(ShowIcon which) {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At size 24 the factor is 1.5, so a shape starting at 4 units begins at pixel 6.
        painter.scale(size / 16.0, size / 16.0);
        paint(painter, which);
        // Painting must be over before the pixmap is handed on.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace parvello
