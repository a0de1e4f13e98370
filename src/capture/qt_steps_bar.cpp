/*
 * Builds a small frameless bar whose buttons only emit signals; the bar keeps no recording state
 * of its own. Whoever owns it reacts to those signals and passes the resulting state to showState,
 * which rewrites the label and the buttons from its arguments alone. Size and starting place are
 * settled once in the constructor, and screenArea reports the frame in screen pixels.
 */
#include "capture/qt_steps_bar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace parvello {

namespace {

// The bar becomes the button's parent and so deletes it; callers keep plain pointers.
QPushButton* barButton(QWidget* bar, const char* name, const QString& caption,
                       const QString& hint) {
    auto* button = new QPushButton(caption, bar);
    button->setObjectName(QString::fromLatin1(name));
    // Works on a copy, since remove edits in place: "Add &note" is read out as "Add note" while
    // the caption keeps its mnemonic.
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    button->setToolTip(hint);
    // A click on the bar leaves the keyboard with the program being recorded.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QtStepsBar::QtStepsBar() {
    setObjectName(QStringLiteral("stepsBar"));
    setAccessibleName(tr("Recording steps"));
    setWindowTitle(tr("Recording steps"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 244, 214));
    setPalette(colours);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    lsteps = new QLabel(this);
    lsteps->setObjectName(QStringLiteral("lsteps"));
    lsteps->setAccessibleName(tr("Steps recorded"));
    // Problem text arrives from outside, so markup characters in it must show as they are.
    lsteps->setTextFormat(Qt::PlainText);
    // One width for every count and message, so the bar never moves or grows.
    lsteps->setFixedSize(lsteps->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 44,
                         lsteps->fontMetrics().lineSpacing() * 2 + 2);
    btnPause = barButton(this, "btnPause", tr("&Pause"), tr("Pause or resume recording"));
    btnNote = barButton(this, "btnNote", tr("Add &note"),
                        tr("Words to put in front of the next step's label"));
    btnCaptureNow = barButton(this, "btnCaptureNow", tr("&Capture now"),
                              tr("Add a step with what the screen shows now"));
    btnStop = barButton(this, "btnStop", tr("&Stop"), tr("Stop recording steps"));
    layout->addWidget(lsteps);
    for (QPushButton* button : {btnPause, btnNote, btnCaptureNow, btnStop})
        layout->addWidget(button);
    connect(btnPause, &QPushButton::clicked, this, &QtStepsBar::pauseClicked);
    connect(btnNote, &QPushButton::clicked, this, &QtStepsBar::noteClicked);
    connect(btnCaptureNow, &QPushButton::clicked, this, &QtStepsBar::captureNowClicked);
    connect(btnStop, &QPushButton::clicked, this, &QtStepsBar::stopClicked);
    adjustSize();
    // Must follow the filling of the layout: the hint then counts all four buttons, and hiding
    // Pause later leaves the width alone.
    setFixedSize(sizeHint());
    // Without a primary screen the bar is simply not moved. On an area 1920 wide starting at 0, a
    // 600 wide bar lands at x = 660.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + 30);
    }
}

void QtStepsBar::showState(int steps, int waiting, bool paused, bool listening, bool finishing,
                           const QString& problem) {
    QString text;
    // The order decides: finishing hides paused, and paused hides not listening. Untranslated, 5
    // steps with 2 waiting while listening read "Recording: 5 step(s), 2 waiting".
    if (finishing)
        text = tr("Finishing %n step(s)...", nullptr, waiting);
    else if (paused)
        text = tr("Paused: %n step(s)", nullptr, steps);
    else if (!listening)
        text = tr("%n step(s): press Capture now for each step", nullptr, steps);
    else
        text = tr("Recording: %n step(s)", nullptr, steps);
    // The finishing text already counts the backlog.
    if (!finishing && waiting > 0)
        text += tr(", %1 waiting").arg(waiting);
    if (!problem.isEmpty())
        text += QStringLiteral("\n") + problem;
    lsteps->setText(text);
    // The label's size is fixed, so a long problem may be cut off there; the tool tip carries it
    // whole.
    lsteps->setToolTip(text);
    btnPause->setText(paused ? tr("&Resume") : tr("&Pause"));
    // barButton derived this name only once, so it has to change together with the caption.
    btnPause->setAccessibleName(paused ? tr("Resume") : tr("Pause"));
    btnPause->setVisible(listening);
    for (QPushButton* button : {btnPause, btnNote, btnCaptureNow, btnStop})
        button->setEnabled(!finishing);
}

bool QtStepsBar::placeIsKnown() {
    // A Wayland compositor places windows where it likes and tells no client where.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

ScreenArea QtStepsBar::screenArea() const {
    const qreal ratio = devicePixelRatioF();
    const QRect frame = frameGeometry();
    // Qt's logical units become whole pixels: at ratio 1.5, x = 101 gives 151 and width 333 gives
    // 500.
    return {qFloor(frame.x() * ratio), qFloor(frame.y() * ratio), qCeil(frame.width() * ratio),
            qCeil(frame.height() * ratio)};
}

QString QtStepsBar::text() const {
    return isVisible() ? lsteps->text() : QString();
}

} // namespace parvello
