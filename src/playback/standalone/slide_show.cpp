/*
 * Turns the play button, timer ticks and moves into steps: a slide to show and an order for the
 * timer. While a show plays or is paused, m_upcoming stays below count(), because reaching the
 * last slide ends it. That lets tick() use it unchecked.
 */
#include "playback/standalone/slide_show.h"

#include <algorithm>
#include <limits>

namespace parvello::play {

SlideShow::SlideShow(std::vector<std::int32_t> durations) : m_durations(std::move(durations)) {}

int SlideShow::periodOf(int slide) const {
    std::int64_t duration = m_durations.at(static_cast<std::size_t>(slide));
    if (duration <= 0)
        duration = FallbackDuration;
    // Hundredths become milliseconds, so 250 gives 2500. The product is formed in 64 bits because
    // a duration above 214748364 would overflow an int.
    return static_cast<int>(std::min<std::int64_t>(duration * 10, std::numeric_limits<int>::max()));
}

Step SlideShow::togglePlay() {
    if (m_durations.empty())
        return {};
    if (m_playing) {
        m_playing = false;
        m_paused = true;
        return {std::nullopt, TimerAction::Stop, 0};
    }
    // Only a paused show keeps its place. The timer then runs for the whole m_periodMs again, not
    // for the rest of it.
    if (!m_paused)
        m_upcoming = 0;
    m_playing = true;
    m_paused = false;
    return {std::nullopt, TimerAction::Start, m_periodMs};
}

Step SlideShow::tick() {
    if (!m_playing)
        return {std::nullopt, TimerAction::Stop, 0};
    const int slide = m_upcoming;
    m_periodMs = periodOf(slide);
    m_shown = slide;
    m_upcoming = slide + 1;
    if (m_upcoming == count()) {
        m_playing = false;
        return {slide, TimerAction::Stop, 0};
    }
    return {slide, TimerAction::Start, m_periodMs};
}

Step SlideShow::moveTo(int slide) {
    if (m_durations.empty())
        return {};
    slide = std::clamp(slide, 0, count() - 1);
    Step step;
    if (slide != m_shown)
        step.show = slide;
    m_shown = slide;
    // Set even when no show runs, but togglePlay() resets it unless paused.
    m_upcoming = slide + 1;
    if (m_upcoming == count()) {
        // Nothing follows the last slide: a running or paused show ends on it.
        if (m_playing)
            step.timer = TimerAction::Stop;
        m_playing = false;
        m_paused = false;
        return step;
    }
    // A show that goes on from here gives this slide its own time, also after a pause.
    if (m_playing || m_paused)
        m_periodMs = periodOf(slide);
    if (m_playing) {
        step.timer = TimerAction::Start;
        step.periodMs = m_periodMs;
    }
    return step;
}

} // namespace parvello::play
