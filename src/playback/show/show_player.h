#pragma once

// The show player: borderless and covering the screen, it plays the designer's slides one at a
// time, each at its own size on the designer's background colour, with the tool bar at the
// bottom. It is made once and reused; closing it only hides it and stops the advance.
//
// The slide after the one on show is read and converted while the current one is on screen, so
// the change of slide only swaps two images and paints.

#include "imaging/picture.h"
#include "playback/show/show_sequence.h"

#include <QImage>
#include <QWidget>
#include <cstdint>

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace parvello {

class Presentation;
class SlideScreen;

class ShowPlayer : public QWidget {
    Q_OBJECT
public:
    explicit ShowPlayer(QWidget* parent = nullptr);

    // Opens the show on the first slide: durations of 0 take `defaultDuration` (hundredths of a
    // second). Nothing opens for an empty presentation; false then. The presentation must stay
    // alive while the player is open; its pictures are only read.
    bool open(Presentation& presentation, std::int32_t defaultDuration, const QColor& background);

    const ShowSequence& sequence() const { return m_sequence; }
    SlideScreen* screen() const { return env; }
    QTimer* timer() const { return Timer1; }

    void play();
    void pause();
    void first();
    void previous();
    void next();
    void last();
    void tick();

signals:
    // A new slide is painted on the screen (after the change, not after the read ahead).
    void slidePresented(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Prepared {
        int index = -1;
        QImage image;
        QString failure;
    };

    void buildToolBar();
    QToolButton* speedButton(const char* name, const QString& hint, int x);
    // Runs a step of the sequence and makes the window follow the state it leaves.
    template <typename Step> void step(Step&& change);
    void followTimer(const ShowState& before);
    void followButtons();
    void present(int index);
    void prepare(int index, Prepared& into);
    void prepareAhead();
    bool handleKey(int key);

    Presentation* m_presentation = nullptr;
    ShowSequence m_sequence;
    Prepared m_ahead;
    // Buffers kept between slides: first writes to fresh memory cost more than the copies.
    Picture m_decoded;
    QImage m_spare;
    int m_presented = -1;

    SlideScreen* env = nullptr;
    QFrame* ToolBar1 = nullptr;
    QToolButton* btnrun = nullptr;
    QToolButton* btnstop = nullptr;
    QToolButton* btnrew = nullptr;
    QToolButton* btnprev = nullptr;
    QToolButton* btnnext = nullptr;
    QToolButton* btnlast = nullptr;
    QPushButton* btnquit = nullptr;
    QLabel* pnllabel = nullptr;
    QButtonGroup* m_playGroup = nullptr;
    QTimer* Timer1 = nullptr;
};

} // namespace parvello
