#include "capture/qt_step_recorder.h"

#include <QApplication>
#include <QInputDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace parvello {

namespace {

// How often paused typing is looked at and the backlog shown.
constexpr std::chrono::milliseconds TickTime{100};
// How long the bar is given to leave the screen before a picture without it is taken.
constexpr std::chrono::milliseconds BarAsideTime{200};

std::chrono::milliseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

QtStepRecorder::QtStepRecorder(ScreenGrabber& grabber, std::unique_ptr<DesktopInputSource> input,
                               std::string noInput, CaptureDesigner& designer, QObject* parent)
    : QObject(parent), m_grabber(grabber), m_input(std::move(input)), m_noInput(std::move(noInput)),
      m_designer(designer),
      m_recording(
          grabber, m_lookups,
          [this](Picture& picture, const ScreenArea& area) { cover(picture, area); },
          [this](RecordedStep step) { m_designer.addStep(std::move(step)); },
          [this](int number, const std::string& label) { m_designer.relabelStep(number, label); },
          [this] { refresh(); }),
      m_bar(new QtStepsBar) {
    connect(m_bar, &QtStepsBar::pauseClicked, this, &QtStepRecorder::togglePause);
    connect(m_bar, &QtStepsBar::noteClicked, this, &QtStepRecorder::addNote);
    connect(m_bar, &QtStepsBar::captureNowClicked, this, &QtStepRecorder::captureNow);
    connect(m_bar, &QtStepsBar::stopClicked, this, &QtStepRecorder::stop);
    m_ticker = new QTimer(this);
    m_ticker->setInterval(int(TickTime.count()));
    connect(m_ticker, &QTimer::timeout, this, [this] {
        read();
        m_recording.tick(inputClockNow());
        // Steps still waiting for the designer count in the backlog too.
        refresh();
    });
    if (m_input && m_input->eventDescriptor() >= 0) {
        m_notifier = new QSocketNotifier(m_input->eventDescriptor(), QSocketNotifier::Read, this);
        m_notifier->setEnabled(false);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
    }
}

QtStepRecorder::~QtStepRecorder() {
    if (m_input && m_recording.isRecording())
        m_input->stop();
    delete m_bar;
}

void QtStepRecorder::start() {
    if (m_recording.isRecording() || m_finishing)
        return;
    if (m_input) {
        if (Status listening = m_input->start(); !listening) {
            m_designer.showCaptureError(listening.error().message);
            return;
        }
        if (m_notifier)
            m_notifier->setEnabled(true);
    }
    m_clockOffset.reset();
    // What lies under the bar stands in for it in every picture.
    m_underBar = {};
    if (QtStepsBar::placeIsKnown()) {
        m_underBarArea = m_bar->screenArea();
        if (Status grabbed = m_grabber.grabArea(m_underBarArea, m_underBar); !grabbed)
            m_underBar = {};
    }
    m_recording.start(m_designer.stepTarget());
    m_bar->show();
    m_bar->raise();
    m_ticker->start();
    if (!m_input)
        m_designer.showCaptureStatus(m_noInput);
    refresh();
}

void QtStepRecorder::stop() {
    if (!m_recording.isRecording())
        return;
    // Keys that arrive with the command are the ones that gave it: a menu's letter or Return.
    read(Keys::Ours);
    if (m_input) {
        m_input->stop();
        if (m_notifier)
            m_notifier->setEnabled(false);
    }
    if (m_captureAside)
        captureWithoutBar(*m_captureAside);
    m_finishing = true;
    m_recording.stop();
    refresh();
}

void QtStepRecorder::toggle() {
    if (m_recording.isRecording())
        stop();
    else
        start();
}

void QtStepRecorder::togglePause() {
    read();
    m_recording.setPaused(!m_recording.isPaused());
}

void QtStepRecorder::captureNow() {
    read();
    const DesktopWindow active = m_input ? m_input->activeWindow() : DesktopWindow{};
    if (QtStepsBar::placeIsKnown() || !m_bar->isVisible()) {
        m_recording.captureNow(active);
        return;
    }
    if (m_captureAside)
        return;
    m_captureAside = active;
    m_bar->hide();
    // Time for the compositor to take the bar off the screen before the picture is asked for.
    QTimer::singleShot(BarAsideTime, this, [this] {
        if (m_captureAside)
            captureWithoutBar(*m_captureAside);
    });
}

void QtStepRecorder::captureWithoutBar(DesktopWindow active) {
    m_captureAside.reset();
    m_recording.captureNow(active);
    if (m_recording.isRecording())
        m_bar->show();
}

void QtStepRecorder::addNote() {
    if (!m_recording.isRecording())
        return;
    // The dialog is the program's own window: nothing is recorded while it is open.
    const bool wasPaused = m_recording.isPaused();
    m_recording.setPaused(true);
    bool ok = false;
    const QString note =
        QInputDialog::getText(nullptr, tr("Add note"), tr("Words for the next step's label:"),
                              QLineEdit::Normal, QString(), &ok);
    if (ok)
        m_recording.setNote(note.toStdString());
    m_recording.setPaused(wasPaused);
}

void QtStepRecorder::read(Keys keys) {
    if (!m_input || !m_recording.isRecording())
        return;
    // Keys typed into this program's own menus and dialogs (the tray menu's Stop) are no steps:
    // such a window holds the keyboard while the window manager still names the other program
    // as the active one.
    const bool keysAreOurs = keys == Keys::Ours || QApplication::activePopupWidget() ||
                             QApplication::activeModalWidget() || QApplication::activeWindow();
    const std::chrono::milliseconds arrived = steadyNow();
    for (DesktopInput& input : m_input->take()) {
        const std::chrono::milliseconds offset = arrived - input.time;
        if (!m_clockOffset || offset < *m_clockOffset)
            m_clockOffset = offset;
        if (input.kind == DesktopInput::Kind::Key && keysAreOurs)
            input.window.ours = true;
        m_recording.input(input);
    }
}

std::chrono::milliseconds QtStepRecorder::inputClockNow() const {
    return steadyNow() - m_clockOffset.value_or(std::chrono::milliseconds(0));
}

void QtStepRecorder::refresh() {
    const int waiting = m_recording.waiting() + m_designer.stepsWaiting();
    if (m_finishing && m_recording.waiting() == 0) {
        // Every step has been handed on; the designer finishes its own share by itself.
        m_finishing = false;
        m_ticker->stop();
        m_bar->hide();
        m_designer.showRecording(false, m_recording.recorded());
        if (!m_recording.problem().empty())
            m_designer.showCaptureStatus(m_recording.problem());
        return;
    }
    if (!m_recording.isRecording() && !m_finishing)
        return;
    m_bar->showState(m_recording.recorded(), waiting, m_recording.isPaused(), m_input != nullptr,
                     m_finishing, QString::fromStdString(m_recording.problem()));
    m_designer.showRecording(true, m_recording.recorded());
}

void QtStepRecorder::cover(Picture& picture, const ScreenArea& area) {
    if (m_underBar.isNull() || !m_bar->isVisible())
        return;
    const ScreenArea common = intersect(area, m_underBarArea);
    if (common.isEmpty() || picture.isMono())
        return;
    for (int y = 0; y < common.height; ++y) {
        const std::uint8_t* from =
            m_underBar.row(common.y - m_underBarArea.y + y) + 3 * (common.x - m_underBarArea.x);
        std::uint8_t* to = picture.row(common.y - area.y + y) + 3 * (common.x - area.x);
        std::copy_n(from, 3 * common.width, to);
    }
}

} // namespace parvello
