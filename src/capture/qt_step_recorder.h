#pragma once

// Recording steps in the running program: the desktop's clicks and keys (where the display
// system lets a program notice them), the accessibility questions on their own thread, the
// bar, and the steps handed to the designer in order. Made once by CaptureSystem.

#include "capture/capture_designer.h"
#include "capture/qt_step_lookups.h"
#include "capture/qt_steps_bar.h"
#include "capture/steps_recording.h"
#include "platform/desktop_input.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace parvello {

class QtStepRecorder : public QObject {
    Q_OBJECT
public:
    // `input` is null where clicks cannot be noticed; `noInput` then says why.
    QtStepRecorder(ScreenGrabber& grabber, std::unique_ptr<DesktopInputSource> input,
                   std::string noInput, CaptureDesigner& designer, QObject* parent = nullptr);
    ~QtStepRecorder() override;

    bool isRecording() const { return m_recording.isRecording(); }
    bool canListen() const { return m_input != nullptr; }
    QtStepsBar* bar() const { return m_bar; }
    const StepRecording& recording() const { return m_recording; }

public slots:
    void start();
    void stop();
    void toggle();
    void togglePause();
    void captureNow();
    void addNote();

private:
    enum class Keys { AsTheyCome, Ours };
    void read(Keys keys = Keys::AsTheyCome);
    void refresh();
    // Cuts the bar out of a picture: what was under the bar when it came up goes in its place.
    void cover(Picture& picture, const ScreenArea& area);
    // Where the bar cannot be cut out, "Capture now" hides it for the picture.
    void captureWithoutBar(DesktopWindow active);
    std::chrono::milliseconds inputClockNow() const;

    ScreenGrabber& m_grabber;
    std::unique_ptr<DesktopInputSource> m_input;
    std::string m_noInput;
    CaptureDesigner& m_designer;
    QtStepLookups m_lookups;
    StepRecording m_recording;
    QPointer<QtStepsBar> m_bar;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_ticker = nullptr;
    Picture m_underBar;
    ScreenArea m_underBarArea;
    // The input clock's distance from the steady clock, so that pauses in typing are timed on
    // the input's own clock.
    std::optional<std::chrono::milliseconds> m_clockOffset;
    bool m_finishing = false;
    // A "Capture now" waiting for the bar to leave the screen.
    std::optional<DesktopWindow> m_captureAside;
};

} // namespace parvello
