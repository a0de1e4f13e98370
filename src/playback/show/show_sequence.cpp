/*
 * Keeps the index of the slide on show and its timer interval in one ShowState and moves them
 * together. open() takes the list of intervals, and a move by the navigation or by tick() goes
 * through show(), which looks the new interval up by index. play() and pause() touch only the
 * running flag and the button that is down.
 */
#include "playback/show/show_sequence.h"

namespace parvello {

std::uint32_t slideInterval(std::int32_t duration, std::int32_t defaultDuration) {
    // A duration of 0 with a default of 300 gives 3000 ms; a duration of -1 wraps to 4294967286,
    // which timerCounts() rejects as too long.
    const std::int32_t hundredths = duration != 0 ? duration : defaultDuration;
    // Unsigned arithmetic wraps where a signed product could overflow.
    return static_cast<std::uint32_t>(hundredths) * 10u;
}

int labelPanelWidth(int toolBarWidth, int panelLeft) {
    return toolBarWidth - panelLeft - 5;
}

bool timerCounts(const ShowState& state) {
    return state.timerEnabled && state.intervalMs != 0 && state.intervalMs <= LongestTimerInterval;
}

bool ShowSequence::open(std::vector<std::uint32_t> intervals) {
    if (intervals.empty())
        return false;
    m_intervals = std::move(intervals);
    m_state.current = 0;
    show(0);
    return true;
}

void ShowSequence::tick() {
    if (m_state.current >= count())
        m_state.current = 0;
    // With three slides, a tick on index 1 shows index 2; the next tick gets 3, the count, and
    // stops there.
    const int following = m_state.current + 1;
    if (following == count()) {
        // The last slide stays on show; the show does not start over.
        m_state.timerEnabled = false;
        m_state.down = PlayButton::Pause;
        return;
    }
    m_state.current = following;
    show(following);
}

void ShowSequence::play() {
    m_state.timerEnabled = true;
    m_state.down = PlayButton::Play;
}

void ShowSequence::pause() {
    m_state.timerEnabled = false;
    m_state.down = PlayButton::Pause;
}

void ShowSequence::first() {
    if (count() > 0)
        show(0);
}

void ShowSequence::previous() {
    if (m_state.current > 0)
        show(m_state.current - 1);
}

void ShowSequence::next() {
    if (m_state.current + 1 < count())
        show(m_state.current + 1);
}

void ShowSequence::last() {
    if (count() > 0)
        show(count() - 1);
}

void ShowSequence::close() {
    if (m_state.timerEnabled)
        pause();
}

void ShowSequence::show(int index) {
    m_state.current = index;
    m_state.intervalMs = m_intervals[static_cast<std::size_t>(index)];
}

} // namespace parvello
