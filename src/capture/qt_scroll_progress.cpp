#include "capture/qt_scroll_progress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>

namespace parvello {

namespace {

// Where the bar fits beside `area` on the screen, below it first; nothing when the area leaves
// no room on any side.
std::optional<QPoint> placeBeside(const QRect& area, const QSize& bar, const QRect& screen) {
    const int gap = 6;
    const QPoint candidates[] = {
        {area.left(), area.bottom() + 1 + gap},
        {area.left(), area.top() - gap - bar.height()},
        {area.right() + 1 + gap, area.top()},
        {area.left() - gap - bar.width(), area.top()},
    };
    for (QPoint place : candidates) {
        place.setX(std::clamp(place.x(), screen.left(), screen.right() + 1 - bar.width()));
        place.setY(std::clamp(place.y(), screen.top(), screen.bottom() + 1 - bar.height()));
        const QRect spot(place, bar);
        if (screen.contains(spot) && !spot.intersects(area))
            return place;
    }
    return std::nullopt;
}

} // namespace

QtScrollProgress::~QtScrollProgress() {
    delete m_bar;
}

void QtScrollProgress::show(const ScreenArea& area, ScrollMode mode) {
    m_mode = mode;
    if (!m_bar) {
        m_bar = new QLabel;
        m_bar->setObjectName(QStringLiteral("scrollProgress"));
        m_bar->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
        m_bar->setAttribute(Qt::WA_ShowWithoutActivating);
        m_bar->setTextFormat(Qt::PlainText);
        m_bar->setMargin(6);
        m_bar->setAccessibleName(QObject::tr("Scrolling capture"));
    }
    setHeight(area.height);
    // Screen pixels are device pixels; the window is placed in the desktop's logical ones.
    QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QRect logicalArea(qRound(area.x / ratio), qRound(area.y / ratio),
                            qRound(area.width / ratio), qRound(area.height / ratio));
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1, 1);
    m_bar->adjustSize();
    if (const std::optional<QPoint> place = placeBeside(logicalArea, m_bar->size(), desktop)) {
        m_bar->move(*place);
        m_bar->show();
        m_bar->raise();
    } else {
        // An area that fills the screen leaves no room: the bar would be in every grab.
        m_bar->hide();
    }
}

void QtScrollProgress::setHeight(int pixels) {
    if (!m_bar)
        return;
    const QString height = QLocale().toString(pixels);
    m_bar->setText(
        m_mode == ScrollMode::Automatic
            ? QObject::tr("Scrolling capture: %1 pixels. Escape or a click stops.").arg(height)
            : QObject::tr("Scroll the content: %1 pixels so far. Enter or a click "
                          "ends.")
                  .arg(height));
    // The text grows with the number; keep the bar's left edge where it is.
    m_bar->adjustSize();
}

void QtScrollProgress::hide() {
    if (m_bar)
        m_bar->hide();
}

QString QtScrollProgress::text() const {
    return m_bar && m_bar->isVisible() ? m_bar->text() : QString();
}

} // namespace parvello
