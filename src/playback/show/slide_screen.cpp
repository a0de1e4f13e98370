/*
 * Converts pictures to 32-bit pixels and paints them centred in a widget, redrawing as little as
 * it can. swapImage() and showMessage() only note the stale area in m_changed; paintChange() has
 * to follow them to repaint it at once, and paintEvent() empties it. setBackground() schedules its
 * own repaint.
 */
#include "playback/show/slide_screen.h"

#include <QPainter>
#include <utility>

namespace parvello {

void toScreenImage(const Picture& picture, QImage& buffer) {
    if (buffer.width() != picture.width() || buffer.height() != picture.height() ||
        buffer.format() != QImage::Format_RGB32)
        buffer = QImage(picture.width(), picture.height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(buffer.scanLine(y));
        if (picture.isMono()) {
            for (int x = 0; x < picture.width(); ++x)
                out[x] = picture.bit(x, y) ? 0xffffffffu : 0xff000000u;
            continue;
        }
        const std::uint8_t* in = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, in += 3)
            out[x] = qRgb(in[0], in[1], in[2]);
    }
}

SlideScreen::SlideScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("env"));
    setAccessibleName(tr("Slide"));
    // Every pixel is painted each time; nothing behind needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SlideScreen::setBackground(const QColor& colour) {
    m_background = colour;
    m_changed = rect();
    update();
}

QImage SlideScreen::swapImage(QImage image) {
    // The old slide's place is noted before the swap because pictureRect() measures m_image. A
    // message may have text anywhere, so replacing one costs the whole widget.
    m_changed += m_message.isEmpty() ? pictureRect() : rect();
    m_message.clear();
    std::swap(m_image, image);
    m_changed += pictureRect();
    return image;
}

void SlideScreen::showMessage(const QString& message) {
    m_image = QImage();
    m_message = message;
    m_changed = rect();
}

void SlideScreen::paintChange() {
    if (!m_changed.isEmpty())
        repaint(m_changed);
}

QRect SlideScreen::pictureRect() const {
    if (m_image.isNull())
        return {};
    // The corner goes negative for a slide larger than the widget: 1000 pixels across in a width
    // of 800 start at -100, which cuts 100 from each side.
    return QRect(QPoint((width() - m_image.width()) / 2, (height() - m_image.height()) / 2),
                 m_image.size());
}

void SlideScreen::paintEvent(QPaintEvent*) {
    m_changed = QRegion();
    QPainter painter(this);
    const QRect area = rect();
    if (m_image.isNull()) {
        painter.fillRect(area, m_background);
        if (!m_message.isEmpty()) {
            // The text takes whichever of white and black contrasts with the background's grey
            // level.
            painter.setPen(qGray(m_background.rgb()) < 128 ? Qt::white : Qt::black);
            painter.drawText(area.adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                             m_message);
        }
        return;
    }
    const QRect picture = pictureRect();
    // Only the margins around the slide need the background.
    const QRegion margins = QRegion(area).subtracted(picture);
    for (const QRect& band : margins)
        painter.fillRect(band, m_background);
    painter.drawImage(picture.topLeft(), m_image);
}

} // namespace parvello
