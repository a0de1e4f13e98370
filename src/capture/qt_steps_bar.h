#pragma once

// The bar shown while steps are recorded: the step count and the backlog, Pause/Resume,
// "Add note", "Capture now" and Stop. It stays on top, never takes the focus, keeps one size
// and one place, and is cut out of every picture (see StepsBarCover).

#include "imaging/picture.h"
#include "platform/screen_geometry.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace parvello {

class QtStepsBar final : public QWidget {
    Q_OBJECT
public:
    QtStepsBar();

    // `listening` false: clicks cannot be noticed on this desktop, only "Capture now" works.
    void showState(int steps, int waiting, bool paused, bool listening, bool finishing,
                   const QString& problem);
    // Where the bar is in screen pixels, once shown; only where the display system lets a
    // program know where its windows are.
    ScreenArea screenArea() const;
    static bool placeIsKnown();
    QString text() const;

    QLabel* lsteps;
    QPushButton* btnPause;
    QPushButton* btnNote;
    QPushButton* btnCaptureNow;
    QPushButton* btnStop;

signals:
    void pauseClicked();
    void noteClicked();
    void captureNowClicked();
    void stopClicked();
};

} // namespace parvello
