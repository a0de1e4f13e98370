#pragma once

// What the stand-alone player shows and when, without a window or a clock: the play button, the
// timer's ticks and the keys turn into the slide to show and what to do with the timer. The
// window carries the steps out.

#include <cstdint>
#include <optional>
#include <vector>

namespace parvello::play {

// The period of the timer before the first slide sets it.
inline constexpr int InitialPeriodMs = 1000;
// A slide without a usable time is shown for one second instead of stopping the show.
inline constexpr std::int32_t FallbackDuration = 100;

enum class TimerAction : std::uint8_t {
    Keep,  // leave the timer as it is
    Start, // (re)start it with `periodMs`
    Stop,
};

struct Step {
    std::optional<int> show; // the slide to put on screen, if it changes
    TimerAction timer = TimerAction::Keep;
    int periodMs = 0;
    friend bool operator==(const Step&, const Step&) = default;
};

class SlideShow {
public:
    // Durations in hundredths of a second, one per slide; slide 0 is shown at the start.
    explicit SlideShow(std::vector<std::int32_t> durations);

    int count() const { return static_cast<int>(m_durations.size()); }
    int shown() const { return m_shown; }
    // The slide the next tick shows: the one to prepare ahead of time.
    int upcoming() const { return m_upcoming; }
    bool playing() const { return m_playing; }
    bool paused() const { return m_paused; }

    // The play button and Space: starts the show from the first slide, pauses a running show,
    // or resumes a paused one where it stopped.
    Step togglePlay();
    // The timer: shows the upcoming slide for its own time; the show ends on the last slide.
    Step tick();
    // Moves to a slide (clamped to the list); a running show goes on from there.
    Step moveTo(int slide);
    Step next() { return moveTo(m_shown + 1); }
    Step previous() { return moveTo(m_shown - 1); }
    Step first() { return moveTo(0); }
    Step last() { return moveTo(count() - 1); }

    // The milliseconds a slide stays on screen.
    int periodOf(int slide) const;

private:
    std::vector<std::int32_t> m_durations;
    int m_shown = 0;
    int m_upcoming = 0;
    int m_periodMs = InitialPeriodMs;
    bool m_playing = false;
    bool m_paused = false;
};

} // namespace parvello::play
