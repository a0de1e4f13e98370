#pragma once

// Where a slide show stands and how it moves: the slide on show, the advance timer and the
// Play/Pause pair. No window is needed, so every rule is tested without a display; the player
// window reads the state after each step and follows it.

#include <cstdint>
#include <vector>

namespace parvello {

// The Play and Pause buttons form a group: at most one is down. Before the first show neither is.
enum class PlayButton : std::uint8_t { None, Play, Pause };

// The timer's interval for a slide: its duration, or the default duration when the slide's is 0,
// in hundredths of a second, times 10, taken as an unsigned 32-bit number of milliseconds. So a
// negative duration gives a very long interval, and 0 gives a timer that never fires.
std::uint32_t slideInterval(std::int32_t duration, std::int32_t defaultDuration);

// The label panel fills the rest of the tool bar, keeping 5 pixels free on the right.
int labelPanelWidth(int toolBarWidth, int panelLeft);

struct ShowState {
    int current = 0;
    bool timerEnabled = false;
    std::uint32_t intervalMs = 0;
    PlayButton down = PlayButton::None;
    friend bool operator==(const ShowState&, const ShowState&) = default;
};

// Qt's timer holds its interval in a signed 32-bit number of milliseconds; a longer interval
// (over 24 days) is one the show never reaches, so the timer is not started for it.
inline constexpr std::uint32_t LongestTimerInterval = 0x7fffffffu;

// Whether the timer counts down: enabled, with an interval it can fire after. An interval of 0
// never fires, so the show stays on that slide until the user moves on.
bool timerCounts(const ShowState& state);

class ShowSequence {
public:
    // Starts a show of slides with these intervals (see slideInterval) on the first slide. The
    // timer and the buttons stay as they were: a show opens paused unless something left the
    // advance running. False, changing nothing, when there are no slides.
    bool open(std::vector<std::uint32_t> intervals);

    // The advance timer fired: the next slide, or after the last one the show stops on it with
    // Pause down.
    void tick();
    void play();
    void pause();
    // The navigation leaves the timer's running state alone.
    void first();
    void previous();
    void next();
    void last();
    // The player was closed: a hidden player must not go on advancing.
    void close();

    const ShowState& state() const { return m_state; }
    int count() const { return static_cast<int>(m_intervals.size()); }
    // The slide to show has the timer's interval set to its own; the slide and the interval
    // change together.
    int current() const { return m_state.current; }

private:
    void show(int index);

    std::vector<std::uint32_t> m_intervals;
    ShowState m_state;
};

} // namespace parvello
