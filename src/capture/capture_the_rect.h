#pragma once

// The area overlay: a borderless window over the primary monitor showing the screen as it was
// when the capture began. The user drags a rectangle with the left button, a red-and-white
// dashed frame follows the pointer, and the release takes the pixels inside from the frozen
// picture, so the frame is never part of them. In fixed-area mode it takes a preset rectangle
// on its first timer tick instead.

#include "capture/frame_pattern.h"
#include "capture/selection_rect.h"
#include "imaging/picture.h"

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

namespace parvello {

class CaptureRectForm : public QWidget {
    Q_OBJECT
public:
    // `screenImage` holds the monitor at `geometry` (in Qt's coordinates) pixel for pixel.
    CaptureRectForm(Picture screenImage, const QRect& geometry);

    // Fixed-area mode: capture `preset` on the first tick, without waiting for the user.
    void setCaptureAtOnce(const SelectionRect& preset);

    // In the monitor's pixels; Right and Bottom exclusive.
    const SelectionRect& selection() const { return m_selection; }
    // Empty until a non-empty rectangle was captured.
    Picture& capturedImage() { return m_capturedImage; }
    // The phase the next frame drawing starts with.
    std::uint8_t framePhase() const { return m_framePhase; }

signals:
    // Once: true after a left-button release or the fixed-area capture (also with an empty
    // rectangle), false when the window was closed by other means.
    void finished(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void DrawFrame();
    void EraseFrame();
    void CaptureSelection();
    void end(bool ok);
    ScreenPoint devicePoint(const QPointF& position) const;
    QRegion bandRegion() const;

    Picture m_screenPicture;
    QImage m_screenImage;
    ScreenPoint m_anchor;
    ScreenPoint m_current;
    SelectionRect m_selection;
    Picture m_capturedImage;
    bool m_captureAtOnce = false;
    std::uint8_t m_framePhase = InitialFramePhase;
    QBasicTimer m_timer;
    bool m_ended = false;
};

} // namespace parvello
