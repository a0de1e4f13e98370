#pragma once

// Recording steps: every step of StepGrouping gets its picture at once (nothing on the way of
// the press waits for more than the grab), its control from the accessibility tree on another
// thread, and its label; steps are handed on strictly in order, each as soon as it and all
// before it are complete. A grab that fails drops its step with the reason, and recording goes
// on. Stopping hands on what is still open, when it is complete.

#include "capture/steps_grouping.h"
#include "platform/accessibility_lookup.h"
#include "platform/screen_grabber.h"

#include <functional>
#include <map>

namespace parvello {

enum class StepTarget { Desktop, WindowUnderPointer, ActiveWindow };

// A step ready for the slide list.
struct RecordedStep {
    int number = 0; // 1 for the first step handed on
    Picture picture;
    // The press in the picture's pixels, for the marker; none for keys, typing, "Capture now"
    // and a press outside the captured area.
    std::optional<ScreenPoint> marker;
    std::string label;
};

// Asks the accessibility tree away from the user-interface thread; `done` runs on it later.
// An error means the program did not answer in time.
class StepLookups {
public:
    virtual ~StepLookups() = default;
    virtual void lookUp(StepOpened::Lookup kind, ScreenPoint point, int processId,
                        std::function<void(Result<std::optional<AccessibleControl>>)> done) = 0;
};

class StepRecording {
public:
    // `relabel` gives a step already handed on its new label (a left click that became a
    // double click), by the step's number.
    StepRecording(ScreenGrabber& grabber, StepLookups& lookups,
                  std::function<void(Picture&, const ScreenArea&)> coverOwnWindows,
                  std::function<void(RecordedStep)> deliver,
                  std::function<void(int number, const std::string& label)> relabel,
                  std::function<void()> changed);
    StepRecording(const StepRecording&) = delete;
    StepRecording& operator=(const StepRecording&) = delete;

    void start(StepTarget target);
    // Input in order; this program's own windows make no steps, and paused time records nothing.
    void input(const DesktopInput& input);
    void tick(std::chrono::milliseconds now);
    void setPaused(bool paused);
    // A step without a click: a picture of what the target shows now.
    void captureNow(const DesktopWindow& active);
    // The next step's label starts with it.
    void setNote(std::string note);
    // Ends recording; steps still open are finished and handed on.
    void stop();

    bool isRecording() const { return m_recording; }
    bool isPaused() const { return m_paused; }
    // Steps handed on, and steps taken but not yet handed on.
    int recorded() const { return m_recorded; }
    int waiting() const { return int(m_steps.size()); }
    // Why the last step was lost, until the next step is handed on.
    const std::string& problem() const { return m_problem; }

private:
    struct Step {
        bool closed = false;
        bool looked = false;
        bool dropped = false;
        bool lookupFailed = false;
        std::string error;
        StepDescription description;
        Picture picture;
        ScreenArea area;
        std::optional<ScreenPoint> press;
    };

    void opened(const StepOpened& opened);
    void closed(const StepClosed& closed);
    void doubled(int id);
    void shoot(Step& step, std::optional<ScreenPoint> point);
    Result<ScreenArea> targetArea(std::optional<ScreenPoint> point);
    void handOn();

    ScreenGrabber& m_grabber;
    StepLookups& m_lookups;
    std::function<void(Picture&, const ScreenArea&)> m_cover;
    std::function<void(RecordedStep)> m_deliver;
    std::function<void(int, const std::string&)> m_relabel;
    std::function<void()> m_changed;
    StepGrouping m_grouping;
    StepTarget m_target = StepTarget::Desktop;
    std::map<int, Step> m_steps;
    // The last step handed on, while it is a left click that may yet be a double click.
    struct HandedClick {
        int id = 0;
        int number = 0;
        StepDescription description;
    };
    std::optional<HandedClick> m_handedClick;
    std::string m_note;
    std::string m_problem;
    int m_recorded = 0;
    bool m_recording = false;
    bool m_paused = false;
};

// Whether a field's name says that what is typed there is secret.
bool namesASecret(const std::string& name);

} // namespace parvello
