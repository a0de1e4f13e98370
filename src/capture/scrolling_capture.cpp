#include "capture/scrolling_capture.h"

#include <algorithm>
#include <utility>

namespace parvello {

namespace {

// Wheel notches per step: at first, and at most. The step grows while the content moves less
// than a quarter of the area a step and shrinks when it moves more than two thirds, so that
// every grab overlaps the one before.
constexpr int FirstNotches = 3;
constexpr int MostNotches = 40;

constexpr const char* NotScrolledNote =
    "The content did not scroll, so one picture of the area was taken.";

bool contains(const std::vector<UserInput>& inputs, std::initializer_list<UserInput> wanted) {
    return std::any_of(inputs.begin(), inputs.end(), [&](UserInput input) {
        return std::find(wanted.begin(), wanted.end(), input) != wanted.end();
    });
}

} // namespace

ScrollingCapture::ScrollingCapture(ScreenGrabber& grabber, ScrollInput& input, InputWatch& watch,
                                   ScrollProgress& progress, Scheduler& scheduler, Clock clock)
    : m_grabber(grabber), m_input(input), m_watch(watch), m_progress(progress),
      m_scheduler(scheduler), m_clock(std::move(clock)) {}

void ScrollingCapture::start(const ScreenArea& area, const ScrollSettings& settings,
                             std::function<void(ScrollOutcome)> done) {
    m_done = std::move(done);
    m_area = area;
    m_settings = settings;
    m_stitcher = ScrollStitcher(settings.heightLimit);
    m_notches = FirstNotches;
    m_moved = false;
    m_misses = 0;
    m_userPointer.reset();
    if (Status watching = m_watch.start(); !watching)
        return end({}, watching.error().message);
    if (Result<ScreenPoint> pointer = m_grabber.pointerPosition())
        m_userPointer = *pointer;
    m_progress.show(m_area, m_settings.mode);
    if (!grab(m_grab))
        return;
    (void)m_stitcher.add(m_grab);
    m_seen = m_grab;
    m_progress.setHeight(m_stitcher.height());
    if (m_settings.mode == ScrollMode::Automatic)
        turnWheel();
    else
        m_scheduler.after(ManualPoll, [this] { pollManually(); });
}

bool ScrollingCapture::userStopped() {
    const std::vector<UserInput> inputs = m_watch.take();
    if (m_settings.mode == ScrollMode::Automatic)
        return contains(inputs, {UserInput::Escape, UserInput::ButtonPress});
    // Pressing a button also drags a scroll bar; only a click ends.
    return contains(inputs, {UserInput::Escape, UserInput::Enter, UserInput::Click});
}

bool ScrollingCapture::grab(Picture& into) {
    if (Status grabbed = m_grabber.grabArea(m_area, into); !grabbed) {
        end({}, grabbed.error().message);
        return false;
    }
    if (into.width() != m_area.width || into.height() != m_area.height) {
        end({}, "The captured area is no longer wholly on the screen.");
        return false;
    }
    return true;
}

void ScrollingCapture::turnWheel() {
    if (userStopped())
        return end();
    const ScreenPoint centre{m_area.x + m_area.width / 2, m_area.y + m_area.height / 2};
    if (Status turned = m_input.turnWheel(centre, m_notches); !turned)
        return end({}, turned.error().message);
    m_turnedAt = m_clock();
    m_seen = m_stitcher.lastGrab();
    m_scheduler.after(SettlePoll, [this] { settle(); });
}

void ScrollingCapture::settle() {
    if (userStopped())
        return end();
    if (!grab(m_grab))
        return;
    const std::chrono::milliseconds waited = m_clock() - m_turnedAt;
    if (m_grab == m_stitcher.lastGrab()) {
        if (waited >= UnmovedTime)
            return end(m_moved ? std::string() : NotScrolledNote);
        m_scheduler.after(SettlePoll, [this] { settle(); });
        return;
    }
    // The screen has settled when it looks as it did a moment ago; an animation never does, and
    // is taken as it is after a while.
    if (m_grab == m_seen || waited >= RestlessTime)
        return join(m_grab);
    std::swap(m_seen, m_grab);
    m_scheduler.after(SettlePoll, [this] { settle(); });
}

void ScrollingCapture::join(const Picture& grab) {
    switch (m_stitcher.add(grab)) {
    case ScrollStitcher::Step::Added: {
        m_moved = true;
        m_progress.setHeight(m_stitcher.height());
        const int shift = m_stitcher.lastShift().value_or(m_area.height / 2);
        if (shift < m_area.height / 4)
            m_notches = std::min(m_notches * 2, MostNotches);
        else if (shift > m_area.height * 2 / 3)
            m_notches = std::max(m_notches / 2, 1);
        return turnWheel();
    }
    case ScrollStitcher::Step::Unmoved:
    case ScrollStitcher::Step::ScrolledBack:
        // Only a caret blinked, or the content bounced back: no further to go.
        return end(m_moved ? std::string() : NotScrolledNote);
    case ScrollStitcher::Step::NoMatch:
        return end("What scrolled into view does not continue the picture (the window may have "
                   "closed or changed), so the capture ended with what fitted.");
    case ScrollStitcher::Step::LimitReached:
        return end(limitNote());
    }
}

std::string ScrollingCapture::limitNote() const {
    return "The picture reached the height limit of " + std::to_string(m_settings.heightLimit) +
           " pixels.";
}

void ScrollingCapture::pollManually() {
    if (userStopped())
        return end();
    if (!grab(m_grab))
        return;
    const bool settled = m_grab == m_seen;
    m_seen = m_grab;
    if (m_grab != m_stitcher.lastGrab()) {
        switch (m_stitcher.add(m_grab, true)) {
        case ScrollStitcher::Step::Added:
            m_moved = true;
            m_misses = 0;
            m_progress.setHeight(m_stitcher.height());
            break;
        case ScrollStitcher::Step::NoMatch:
            // A grab in the middle of a smooth scroll may be a blend; a settled screen that
            // fits nowhere, or a screen that never settles, ends the capture.
            if (settled || ++m_misses >= RestlessGrabs)
                return end("What scrolled into view does not continue the picture (scrolled "
                           "too far at once, or the window changed), so the capture ended with "
                           "what fitted.");
            break;
        case ScrollStitcher::Step::LimitReached:
            return end(limitNote());
        case ScrollStitcher::Step::Unmoved:
        case ScrollStitcher::Step::ScrolledBack:
            break;
        }
    }
    m_scheduler.after(ManualPoll, [this] { pollManually(); });
}

void ScrollingCapture::end(std::string note, std::string error) {
    m_watch.stop();
    m_progress.hide();
    if (m_settings.mode == ScrollMode::Automatic && m_userPointer)
        (void)m_input.movePointer(*m_userPointer);
    ScrollOutcome outcome{m_stitcher.finish(), std::move(note), std::move(error)};
    m_seen = {};
    m_grab = {};
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(std::move(outcome));
}

} // namespace parvello
