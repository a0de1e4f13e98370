#pragma once

// The scrolling capture once its area is chosen: grabs the area, scrolls the content under it
// (or lets the user scroll it), joins the grabs into one tall picture and ends when the content
// stops moving, at the height limit, when a grab fits nowhere, or at the user's key or click.

#include "capture/scheduler.h"
#include "capture/scroll_stitcher.h"
#include "platform/input_watch.h"
#include "platform/screen_grabber.h"
#include "platform/scroll_input.h"

#include <chrono>
#include <functional>
#include <string>

namespace parvello {

enum class ScrollMode {
    Automatic, // the program turns the wheel at the area's centre
    Manual,    // the user scrolls; the program grabs at a steady rate
};

struct ScrollSettings {
    static constexpr int DefaultHeightLimit = 20000;
    ScrollMode mode = ScrollMode::Automatic;
    int heightLimit = DefaultHeightLimit;
};

// What the user sees while the capture runs: a small bar outside the area with the height so
// far. Never in a grab.
class ScrollProgress {
public:
    virtual ~ScrollProgress() = default;
    virtual void show(const ScreenArea& area, ScrollMode mode) = 0;
    virtual void setHeight(int pixels) = 0;
    virtual void hide() = 0;
};

struct ScrollOutcome {
    // Empty when the first grab failed.
    Picture picture;
    // How the capture ended, for the status line: said when something went other than asked
    // (no match, the limit, a window that does not scroll).
    std::string note;
    // A grab or the scrolling failed; what was joined before is still in `picture`.
    std::string error;
};

class ScrollingCapture {
public:
    // Auto mode: how often the screen is looked at while it settles after a wheel turn, how
    // long it may stay unchanged before the content counts as at its end, and how long it may
    // keep changing (an animation) before the grab is taken as it is.
    static constexpr std::chrono::milliseconds SettlePoll{60};
    static constexpr std::chrono::milliseconds UnmovedTime{700};
    static constexpr std::chrono::milliseconds RestlessTime{2000};
    // Manual mode grabs this often.
    static constexpr std::chrono::milliseconds ManualPoll{100};
    // Grabs in a row that fit nowhere before a restless screen (a ticker) ends the capture.
    static constexpr int RestlessGrabs = 20;

    using Clock = std::function<std::chrono::milliseconds()>;

    ScrollingCapture(ScreenGrabber& grabber, ScrollInput& input, InputWatch& watch,
                     ScrollProgress& progress, Scheduler& scheduler, Clock clock);
    ScrollingCapture(const ScrollingCapture&) = delete;
    ScrollingCapture& operator=(const ScrollingCapture&) = delete;

    void start(const ScreenArea& area, const ScrollSettings& settings,
               std::function<void(ScrollOutcome)> done);
    bool isRunning() const { return static_cast<bool>(m_done); }

private:
    bool userStopped();
    bool grab(Picture& into);
    void turnWheel();
    void settle();
    void join(const Picture& grab);
    void pollManually();
    std::string limitNote() const;
    void end(std::string note = {}, std::string error = {});

    ScreenGrabber& m_grabber;
    ScrollInput& m_input;
    InputWatch& m_watch;
    ScrollProgress& m_progress;
    Scheduler& m_scheduler;
    Clock m_clock;

    std::function<void(ScrollOutcome)> m_done;
    ScreenArea m_area;
    ScrollSettings m_settings;
    ScrollStitcher m_stitcher{ScrollSettings::DefaultHeightLimit};
    std::optional<ScreenPoint> m_userPointer;
    int m_notches = 3;
    bool m_moved = false;
    // The screen as the previous look saw it.
    Picture m_seen;
    Picture m_grab;
    std::chrono::milliseconds m_turnedAt{0};
    std::chrono::milliseconds m_changedAt{0};
    int m_misses = 0;
};

} // namespace parvello
