/*
 * Shows a small always-on-top square with the seconds left, painted by hand. The window flags and
 * attributes keep it from being activated, and showSeconds both sets the number and decides
 * whether the square is visible. paintEvent draws from m_seconds alone, so the number is stored
 * before a repaint is asked for.
 */
#include "designer/countdown_badge.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace parvello {

namespace {
constexpr int Side = 96;
constexpr int TopMargin = 32;
} // namespace

CountdownBadge::CountdownBadge(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
    setObjectName(QStringLiteral("CountdownBadge"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(Side, Side);
    setWindowTitle(tr("Capture countdown"));
}

void CountdownBadge::showSeconds(int secondsLeft) {
    m_seconds = secondsLeft;
    if (secondsLeft <= 0) {
        hide();
        return;
    }
    setAccessibleName(secondsLeft == 1 ? tr("Capture in 1 second")
                                       : tr("Capture in %1 seconds").arg(secondsLeft));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center().x() - Side / 2, area.top() + TopMargin);
    }
    show();
    // show does not repaint a badge that is already visible, so the new number needs this.
    update();
}

void CountdownBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(32, 32, 32));
    painter.setPen(QPen(QColor(255, 200, 0), 4));
    // The four-pixel pen straddles its line, so an inset of two keeps the frame inside the badge.
    painter.drawRect(rect().adjusted(2, 2, -2, -2));
    QFont font = painter.font();
    font.setPixelSize(Side * 3 / 5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_seconds));
}

} // namespace parvello
