#pragma once

// The player's picture area: the slide at its own size, centred on the background colour (a
// slide larger than the screen shows its middle), or a plain message where a slide could not be
// read.

#include "imaging/picture.h"

#include <QImage>
#include <QWidget>

namespace parvello {

// The picture in the form the screen paints fastest, so the change of slide copies nothing
// more. `buffer` is reused when its size fits.
void toScreenImage(const Picture& picture, QImage& buffer);

class SlideScreen : public QWidget {
    Q_OBJECT
public:
    explicit SlideScreen(QWidget* parent = nullptr);

    void setBackground(const QColor& colour);
    QColor background() const { return m_background; }
    // Takes the image over; the one shown before is handed back for reuse.
    QImage swapImage(QImage image);
    void showMessage(const QString& message);
    // Paints what changed since the last paint now, so the change is on screen when this
    // returns: only the old and the new slide's places when the margins stay as they were.
    void paintChange();
    const QImage& image() const { return m_image; }
    const QString& message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect pictureRect() const;
    // Where the change of slide has to paint; empty when nothing changed.
    QRegion m_changed;
    QColor m_background;
    QImage m_image;
    QString m_message;
};

} // namespace parvello
