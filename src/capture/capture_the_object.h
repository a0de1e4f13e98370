#pragma once

// The object overlay: a borderless window over the primary monitor that shows the screen as it
// was when it opened, so nothing beneath seems to move, and turns the pointer into a pointing
// hand. The next button release over it ends it; the caller then finds the window that was
// pointed at.

#include "imaging/picture.h"

#include <QImage>
#include <QWidget>

namespace parvello {

class CaptureObjectForm : public QWidget {
    Q_OBJECT
public:
    // `screenImage` holds the monitor at `geometry` (in Qt's coordinates) pixel for pixel.
    CaptureObjectForm(Picture screenImage, const QRect& geometry);

signals:
    // Once: true after a release of any mouse button, false when closed by other means.
    void finished(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void end(bool ok);

    Picture m_screenPicture;
    QImage m_screenImage;
    bool m_ended = false;
};

} // namespace parvello
