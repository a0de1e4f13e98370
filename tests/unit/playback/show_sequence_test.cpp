/*
 * Checks how a stored duration becomes a timer interval and how a show moves through its slides
 * under ticks, buttons, closing and reopening. Intervals are computed first and handed to the show
 * when it opens; the show then reports its slide, timer flag, interval and button as one state.
 * The table runs a list of steps on a newly opened show and compares the state left at the end.
 * The last tests cover a refused opening and intervals for which the timer does not count.
 */
#include "playback/show/show_sequence.h"

#include <gtest/gtest.h>
#include <string>

namespace parvello {
namespace {

// A duration of 0 falls back to the default, any other value is taken as it is, and the result is
// multiplied by 10 modulo 2^32. So 0 with default 50 gives 500, -1 gives 4294967296 - 10 =
// 4294967286, and 2147483647 gives 21474836470, which wraps to the same 4294967286.
TEST(SlideInterval, DurationRule) {
    struct Case {
        std::int32_t duration, defaultDuration;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {100, 50, 1000},        {0, 50, 500},
        {250, 0, 2500},         {0, 0, 0}, // no interval: the timer never fires
        {-1, 100, 4294967286u},            // wraps to a very long interval: the show stays
        {0, -3, 4294967266u},   {2147483647, 0, 4294967286u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slideInterval(c.duration, c.defaultDuration), c.expected)
            << c.duration << " default " << c.defaultDuration;
}

// The width is the bar minus the second argument minus 5: 1000 - 313 - 5 = 682, and 318 leaves
// exactly 0.
TEST(LabelPanelWidth, FillsTheBarLeavingFivePixels) {
    EXPECT_EQ(labelPanelWidth(1000, 313), 682);
    EXPECT_EQ(labelPanelWidth(318, 313), 0);
}

enum class Step { Tick, Play, Pause, First, Previous, Next, Last, Close, Open };

// Returns void because ASSERT_TRUE needs that. A failed reopening leaves only this function, so
// the caller still runs the remaining steps. The intervals matter to Open alone.
void apply(ShowSequence& show, Step step, const std::vector<std::uint32_t>& intervals) {
    switch (step) {
    case Step::Tick:
        show.tick();
        break;
    case Step::Play:
        show.play();
        break;
    case Step::Pause:
        show.pause();
        break;
    case Step::First:
        show.first();
        break;
    case Step::Previous:
        show.previous();
        break;
    case Step::Next:
        show.next();
        break;
    case Step::Last:
        show.last();
        break;
    case Step::Close:
        show.close();
        break;
    case Step::Open:
        ASSERT_TRUE(show.open(intervals));
        break;
    }
}

constexpr auto None = PlayButton::None;
constexpr auto Play = PlayButton::Play;
constexpr auto Pause = PlayButton::Pause;

TEST(ShowSequence, StepsFromOpening) {
    // Three slides of 1 s, 0.5 s and 2.5 s, as durations 100, 0 and 250 with a default of 50.
    const std::vector<std::uint32_t> three{1000, 500, 2500};
    const std::vector<std::uint32_t> one{700};
    // The expected state lists slide index, timer flag, interval in milliseconds and button. The
    // button is None until the first play, Play while the show runs and Pause once it has stopped;
    // moving between slides leaves it alone, and reopening keeps Pause.
    struct Case {
        const char* name;
        const std::vector<std::uint32_t>* intervals;
        std::vector<Step> steps;
        ShowState expected;
    };
    using S = Step;
    const Case cases[] = {
        {"opening shows the first slide paused", &three, {}, {0, false, 1000, None}},
        {"play starts the advance", &three, {S::Play}, {0, true, 1000, Play}},
        {"a tick moves on with the next interval",
         &three,
         {S::Play, S::Tick},
         {1, true, 500, Play}},
        {"after the last slide the show stops on it",
         &three,
         {S::Play, S::Tick, S::Tick, S::Tick},
         {2, false, 2500, Pause}},
        {"one slide: the first tick stops", &one, {S::Play, S::Tick}, {0, false, 700, Pause}},
        {"pause stops the advance", &three, {S::Play, S::Pause}, {0, false, 1000, Pause}},
        {"next on the last slide does nothing", &three, {S::Last, S::Next}, {2, false, 2500, None}},
        {"previous on the first slide does nothing", &three, {S::Previous}, {0, false, 1000, None}},
        {"previous steps back", &three, {S::Last, S::Previous}, {1, false, 500, None}},
        {"first jumps to the start", &three, {S::Last, S::First}, {0, false, 1000, None}},
        {"navigation keeps the show playing",
         &three,
         {S::Play, S::Next, S::Next},
         {2, true, 2500, Play}},
        {"closing stops the advance", &three, {S::Play, S::Tick, S::Close}, {1, false, 500, Pause}},
        {"closing a paused show changes nothing", &three, {S::Close}, {0, false, 1000, None}},
        {"reopening starts paused on the first slide",
         &three,
         {S::Play, S::Tick, S::Close, S::Open},
         {0, false, 1000, Pause}},
        {"a finished show reopens on the first slide",
         &one,
         {S::Play, S::Tick, S::Open},
         {0, false, 700, Pause}},
    };
    for (const Case& c : cases) {
        ShowSequence show;
        ASSERT_TRUE(show.open(*c.intervals));
        for (Step step : c.steps)
            apply(show, step, *c.intervals);
        // Only the final state is compared, so a wrong state in between shows up only if it
        // carries through to the end.
        EXPECT_EQ(show.state(), c.expected) << c.name;
    }
}

TEST(ShowSequence, EmptyListDoesNotOpen) {
    ShowSequence show;
    EXPECT_FALSE(show.open({}));
    EXPECT_EQ(show.count(), 0);
    ASSERT_TRUE(show.open({100, 200}));
    // Moves off slide 0 so that a reset by the refused opening would be noticed.
    show.next();
    EXPECT_FALSE(show.open({}));
    EXPECT_EQ(show.current(), 1) << "a refused opening leaves the last show as it was";
}

TEST(ShowSequence, TimerCountsOnlyWithAnIntervalItCanReach) {
    ShowSequence show;
    // The third interval is -10 wrapped to 4294967286, so the slides have no interval, a normal
    // one and one too long to reach.
    ASSERT_TRUE(show.open({0, 100, slideInterval(-1, 100)}));
    EXPECT_FALSE(timerCounts(show.state())) << "paused";
    show.play();
    EXPECT_TRUE(show.state().timerEnabled);
    // timerEnabled alone does not decide: the show is playing, yet an interval of 0 must not
    // count.
    EXPECT_FALSE(timerCounts(show.state())) << "a slide without an interval stays";
    show.next();
    EXPECT_TRUE(timerCounts(show.state()));
    show.next();
    EXPECT_FALSE(timerCounts(show.state())) << "a negative duration stays as well";
}

} // namespace
} // namespace parvello
