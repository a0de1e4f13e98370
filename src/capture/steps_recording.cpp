/*
 * Records desktop input as numbered pictures with labels. Input goes through m_grouping, which
 * calls back opened(), closed() and doubled(); these fill the entry in m_steps under the step's
 * id. A step is ready once it is closed and its control lookup has been answered, in whichever
 * order that happens. handOn() then takes ready steps from the front, words them and delivers
 * them, while m_handedClick remembers a delivered left click in case it proves to be a double
 * click.
 */
#include "capture/steps_recording.h"

#include <algorithm>
#include <cctype>

namespace parvello {

// The grouping's callbacks capture this, so a copied or moved object would leave them pointing at
// the old one.
StepRecording::StepRecording(ScreenGrabber& grabber, StepLookups& lookups,
                             std::function<void(Picture&, const ScreenArea&)> coverOwnWindows,
                             std::function<void(RecordedStep)> deliver,
                             std::function<void(int, const std::string&)> relabel,
                             std::function<void()> changed)
    : m_grabber(grabber), m_lookups(lookups), m_cover(std::move(coverOwnWindows)),
      m_deliver(std::move(deliver)), m_relabel(std::move(relabel)), m_changed(std::move(changed)),
      m_grouping([this](const StepOpened& step) { opened(step); },
                 [this](const StepClosed& step) { closed(step); },
                 [this](int id) { doubled(id); }) {}

void StepRecording::start(StepTarget target) {
    m_target = target;
    m_recording = true;
    m_paused = false;
    m_recorded = 0;
    // Forgotten so that no double click can relabel a step of the recording before.
    m_handedClick.reset();
    m_problem.clear();
    m_note.clear();
    m_changed();
}

void StepRecording::input(const DesktopInput& input) {
    if (!m_recording || m_paused)
        return;
    // The release of a press on the program's own window reaches no open click of its button.
    if (input.kind != DesktopInput::Kind::Release && input.window.ours)
        return;
    m_grouping.input(input);
}

void StepRecording::tick(std::chrono::milliseconds now) {
    if (m_recording && !m_paused)
        m_grouping.tick(now);
}

void StepRecording::setPaused(bool paused) {
    // A repeated call with the same state must not flush or report a change again.
    if (!m_recording || paused == m_paused)
        return;
    // What was open when the pause began is finished now; nothing typed later joins it.
    if (paused)
        m_grouping.flush();
    m_paused = paused;
    m_changed();
}

// Works during a pause too, as only m_recording is tested. The flush comes first, so that open
// typing is finished under a lower id than this step's.
void StepRecording::captureNow(const DesktopWindow& active) {
    if (!m_recording)
        return;
    m_grouping.flush();
    const int id = m_grouping.nextId();
    opened({id, StepOpened::Lookup::None, std::nullopt, active, true});
    closed({id, StepAction::Capture, {}, {}, false, false});
}

// The note waits for the next step that is delivered; dropped and failed steps leave it in place.
void StepRecording::setNote(std::string note) {
    m_note = std::move(note);
}

void StepRecording::stop() {
    if (!m_recording)
        return;
    // Steps still waiting for a lookup stay in m_steps and are delivered when the answer comes,
    // even after the recording has stopped.
    m_grouping.flush();
    m_recording = false;
    m_paused = false;
    handOn();
    m_changed();
}

// Fails only when the screen's own area cannot be had. A failed pointer or window query leaves the
// area unset and so falls back to the whole desktop.
Result<ScreenArea> StepRecording::targetArea(std::optional<ScreenPoint> point) {
    Result<ScreenArea> screen = m_grabber.virtualScreen();
    if (!screen)
        return screen;
    std::optional<ScreenArea> area;
    // Typing and "Capture now" have no press point, so the pointer's present position stands in
    // for it.
    if (m_target == StepTarget::WindowUnderPointer) {
        if (!point)
            if (Result<ScreenPoint> pointer = m_grabber.pointerPosition())
                point = *pointer;
        if (point)
            if (Result<std::optional<ScreenArea>> window = m_grabber.windowAt(*point); window)
                area = *window;
    } else if (m_target == StepTarget::ActiveWindow) {
        if (Result<std::optional<ScreenArea>> window = m_grabber.activeWindowArea(); window)
            area = *window;
    }
    // A window gone between the press and the grab, or none at all: the whole desktop.
    if (area) {
        // Only the part on the screen is grabbed: a window 800 wide at x = -100, on a screen
        // starting at 0, gives 700 columns.
        const ScreenArea visible = intersect(*area, *screen);
        if (!visible.isEmpty())
            return visible;
    }
    return *screen;
}

// A failure is kept in step.error rather than returned, and handOn() reports it when the step's
// turn comes.
void StepRecording::shoot(Step& step, std::optional<ScreenPoint> point) {
    Result<ScreenArea> area = targetArea(point);
    if (!area) {
        step.error = area.error().message;
        return;
    }
    if (Status grabbed = m_grabber.grabArea(*area, step.picture); !grabbed) {
        step.error = grabbed.error().message;
        return;
    }
    if (step.picture.isNull()) {
        step.error = "The screen gave an empty picture.";
        return;
    }
    // Set only after a good grab. m_cover needs it to place windows in the picture, and handOn()
    // to place the marker.
    step.area = *area;
    m_cover(step.picture, step.area);
}

void StepRecording::opened(const StepOpened& opened) {
    Step& step = m_steps[opened.id];
    step.description.window = opened.window.title;
    step.description.point = opened.point;
    step.press = opened.point;
    // The picture is taken before the lookup starts, so that the lookup cannot delay it and let
    // the screen change.
    if (opened.shoot)
        shoot(step, opened.point);
    // With nothing to look up, or no process to ask, the step counts as answered at once;
    // otherwise it would hold up those behind it for good.
    if (opened.lookup == StepOpened::Lookup::None || opened.window.processId <= 0) {
        step.looked = true;
    } else {
        // The callback keeps the id and searches again, as the step may be gone by then. It also
        // uses this, so the recording must still exist when the answer comes.
        const int id = opened.id;
        m_lookups.lookUp(opened.lookup, opened.point.value_or(ScreenPoint{}),
                         opened.window.processId,
                         [this, id](Result<std::optional<AccessibleControl>> control) {
                             const auto found = m_steps.find(id);
                             if (found == m_steps.end())
                                 return;
                             Step& looked = found->second;
                             looked.looked = true;
                             // A failed lookup and an answer without a control are told apart
                             // here, but both leave the control unnamed, and handOn() then hides
                             // typed text.
                             if (!control) {
                                 looked.lookupFailed = true;
                             } else if (*control) {
                                 looked.description.control = (*control)->name;
                                 looked.description.role = (*control)->role;
                                 looked.description.hidden =
                                     (*control)->hidesText || namesASecret((*control)->name);
                             }
                             handOn();
                         });
    }
    m_changed();
}

void StepRecording::closed(const StepClosed& closed) {
    const auto found = m_steps.find(closed.id);
    if (found == m_steps.end())
        return;
    Step& step = found->second;
    step.closed = true;
    step.dropped = closed.dropped;
    step.description.action = closed.action;
    step.description.typed = closed.typed;
    step.description.keys = closed.keys;
    // Typing is photographed at its end, when the text is on the screen; clicks and keys already
    // have their picture from opened().
    if (closed.shoot && !closed.dropped)
        shoot(step, std::nullopt);
    // This may erase the step, so the reference must not be used afterwards.
    handOn();
}

// A step still waiting in m_steps only changes its action and is worded later. One already
// delivered keeps its number and gets a new label, provided no other step has been handed on
// since.
void StepRecording::doubled(int id) {
    if (const auto open = m_steps.find(id); open != m_steps.end()) {
        open->second.description.action = StepAction::DoubleClick;
        return;
    }
    if (!m_handedClick || m_handedClick->id != id)
        return;
    HandedClick handed = std::move(*m_handedClick);
    m_handedClick.reset();
    handed.description.action = StepAction::DoubleClick;
    m_relabel(handed.number, stepLabel(handed.description));
}

// Stops at the first step that is not ready, even if later ones are, so that a slow lookup cannot
// put steps out of order.
void StepRecording::handOn() {
    bool handed = false;
    while (!m_steps.empty()) {
        auto first = m_steps.begin();
        Step& step = first->second;
        if (!step.closed || !step.looked)
            break;
        const int id = first->first;
        // The step is moved out and erased before any callback runs, and the loop looks up the
        // front anew each time, so a callback that changes m_steps does no harm here.
        Step done = std::move(step);
        m_steps.erase(first);
        handed = true;
        m_handedClick.reset();
        if (done.dropped)
            continue;
        // A failed step takes no number, so the delivered ones count on without a gap.
        if (!done.error.empty()) {
            m_problem = "A step was not captured: " + done.error;
            continue;
        }
        // Typing is shown only where the accessibility tree named a field that is not secret: a
        // field nobody described, or not in time, may be a password field.
        if (done.description.action == StepAction::Type &&
            (done.lookupFailed || done.description.control.empty()))
            done.description.hidden = true;
        RecordedStep recorded;
        recorded.number = ++m_recorded;
        done.description.note = std::move(m_note);
        // A moved-from string may still hold text, which would put the same note on the next step.
        m_note.clear();
        recorded.label = stepLabel(done.description);
        if (done.description.action == StepAction::LeftClick)
            m_handedClick = HandedClick{id, recorded.number, done.description};
        // Nothing typed stays behind once it is in words.
        std::fill(done.description.typed.begin(), done.description.typed.end(), '\0');
        // The marker counts from the picture's corner: a press at (150, 90) in an area at (100,
        // 50) is marked at (50, 40). A press outside the area gets none.
        if (done.press && done.area.contains(*done.press))
            recorded.marker = ScreenPoint{done.press->x - done.area.x, done.press->y - done.area.y};
        recorded.picture = std::move(done.picture);
        // A good step clears the last problem, so a message lasts only until the next success.
        m_problem.clear();
        m_deliver(std::move(recorded));
    }
    if (handed)
        m_changed();
}

// Looks for the words anywhere in the name and in any ASCII case, so "Confirm Password" counts.
// This also catches fields that do not report hiding their text.
bool namesASecret(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"password", "passphrase", "passwort", "mot de passe", "pin code"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

} // namespace parvello
