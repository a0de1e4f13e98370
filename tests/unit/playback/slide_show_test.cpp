// The stand-alone player's show as a table: actions in order, and after each the step the
// window must carry out and where the show stands.

#include "playback/standalone/slide_show.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace parvello::play {
namespace {

// Play stands for the play button, which toggles, so a second Play in a row pauses the show.
enum class Act { Play, Tick, Next, Previous, First, Last };

// One action with what it must return, then the slide index and playing flag the show must report
// afterwards.
struct Expect {
    Act act;
    Step step;
    int shown;
    bool playing;
};

// Durations are in hundredths of a second, so 200 becomes a period of 2000 ms. The steps run on
// one show, so each builds on the state left by those before it.
struct Case {
    std::string name;
    std::vector<std::int32_t> durations;
    std::vector<Expect> steps;
};

constexpr auto Keep = TimerAction::Keep;
constexpr auto Start = TimerAction::Start;
constexpr auto Stop = TimerAction::Stop;

Step act(SlideShow& show, Act action) {
    switch (action) {
    case Act::Play:
        return show.togglePlay();
    case Act::Tick:
        return show.tick();
    case Act::Next:
        return show.next();
    case Act::Previous:
        return show.previous();
    case Act::First:
        return show.first();
    case Act::Last:
        return show.last();
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return {};
}

// A step gives the slide to show, or nullopt when the picture stays, then the timer action and its
// period. The first play waits a fixed 1000 ms whatever the slide's time, as the single slide of
// 500 shows, and the first tick then shows slide 0 again. A period too large for 32 signed bits is
// held at 2147483647. A tick on a stopped show changes nothing and asks for Stop again. After a
// jump to the end before any tick, replay still waits 1000, while a show that ended by ticking
// waits the last slide's own time.
const std::vector<Case> kCases = {
    {"each slide for its own time, the first tick after a second, ending on the last",
     {100, 200, 300},
     {{Act::Play, {std::nullopt, Start, 1000}, 0, true},
      {Act::Tick, {0, Start, 1000}, 0, true},
      {Act::Tick, {1, Start, 2000}, 1, true},
      {Act::Tick, {2, Stop, 0}, 2, false}}},
    {"a replay starts after the last slide's time and shows slide 1 again",
     {100, 300},
     {{Act::Play, {std::nullopt, Start, 1000}, 0, true},
      {Act::Tick, {0, Start, 1000}, 0, true},
      {Act::Tick, {1, Stop, 0}, 1, false},
      {Act::Play, {std::nullopt, Start, 3000}, 1, true},
      {Act::Tick, {0, Start, 1000}, 0, true}}},
    {"a time of zero or less gets one second instead of stopping the show",
     {0, -5, 100},
     {{Act::Play, {std::nullopt, Start, 1000}, 0, true},
      {Act::Tick, {0, Start, 1000}, 0, true},
      {Act::Tick, {1, Start, 1000}, 1, true},
      {Act::Tick, {2, Stop, 0}, 2, false}}},
    {"a huge time stays a valid period",
     {2147483647, 1},
     {{Act::Play, {std::nullopt, Start, 1000}, 0, true},
      {Act::Tick, {0, Start, 2147483647}, 0, true}}},
    {"pause keeps the place and play goes on from there",
     {100, 200, 300},
     {{Act::Play, {std::nullopt, Start, 1000}, 0, true},
      {Act::Tick, {0, Start, 1000}, 0, true},
      {Act::Tick, {1, Start, 2000}, 1, true},
      {Act::Play, {std::nullopt, Stop, 0}, 1, false},
      {Act::Tick, {std::nullopt, Stop, 0}, 1, false},
      {Act::Play, {std::nullopt, Start, 2000}, 1, true},
      {Act::Tick, {2, Stop, 0}, 2, false}}},
    {"arrows move a still show without starting it and stop at the ends",
     {100, 100, 100},
     {{Act::Previous, {std::nullopt, Keep, 0}, 0, false},
      {Act::Next, {1, Keep, 0}, 1, false},
      {Act::Next, {2, Keep, 0}, 2, false},
      {Act::Next, {std::nullopt, Keep, 0}, 2, false},
      {Act::First, {0, Keep, 0}, 0, false},
      {Act::Last, {2, Keep, 0}, 2, false}}},
    {"moving a running show gives the new slide its own time and goes on after it",
     {100, 200, 300, 400},
     {{Act::Play, {std::nullopt, Start, 1000}, 0, true},
      {Act::Tick, {0, Start, 1000}, 0, true},
      {Act::Next, {1, Start, 2000}, 1, true},
      {Act::Tick, {2, Start, 3000}, 2, true},
      {Act::Previous, {1, Start, 2000}, 1, true},
      {Act::First, {0, Start, 1000}, 0, true},
      {Act::Tick, {1, Start, 2000}, 1, true}}},
    {"moving a running show to the last slide ends it there",
     {100, 200, 300},
     {{Act::Play, {std::nullopt, Start, 1000}, 0, true},
      {Act::Last, {2, Stop, 0}, 2, false},
      {Act::Tick, {std::nullopt, Stop, 0}, 2, false},
      {Act::Play, {std::nullopt, Start, 1000}, 2, true},
      {Act::Tick, {0, Start, 1000}, 0, true}}},
    {"a paused show moved by hand resumes after the slide moved to",
     {100, 200, 300, 400},
     {{Act::Play, {std::nullopt, Start, 1000}, 0, true},
      {Act::Tick, {0, Start, 1000}, 0, true},
      {Act::Play, {std::nullopt, Stop, 0}, 0, false},
      {Act::Next, {1, Keep, 0}, 1, false},
      {Act::Next, {2, Keep, 0}, 2, false},
      {Act::Play, {std::nullopt, Start, 3000}, 2, true},
      {Act::Tick, {3, Stop, 0}, 3, false}}},
    {"one slide: play shows it again and ends",
     {500},
     {{Act::Next, {std::nullopt, Keep, 0}, 0, false},
      {Act::Play, {std::nullopt, Start, 1000}, 0, true},
      {Act::Tick, {0, Stop, 0}, 0, false}}},
    {"nothing loaded: play does nothing",
     {},
     {{Act::Play, {std::nullopt, Keep, 0}, 0, false},
      {Act::Next, {std::nullopt, Keep, 0}, 0, false},
      {Act::Tick, {std::nullopt, Stop, 0}, 0, false}}},
};

TEST(SlideShow, StepsFollowTheTable) {
    for (const Case& c : kCases) {
        // A new show for each row, so no row depends on another.
        SlideShow show(c.durations);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Expect& expect = c.steps[i];
            const Step step = act(show, expect.act);
            // Set inside the loop, so the trace names only the current step, counted from 1 as a
            // reader counts the rows of the table.
            SCOPED_TRACE(c.name + ", step " + std::to_string(i + 1));
            EXPECT_EQ(step.show, expect.step.show);
            EXPECT_EQ(step.timer, expect.step.timer);
            // A period has meaning only when the timer starts. The zeros in the Keep and Stop rows
            // just fill the field and are not compared.
            if (expect.step.timer == Start) {
                EXPECT_EQ(step.periodMs, expect.step.periodMs);
            }
            // Checked apart from step.show, which is empty when the picture stays while shown()
            // still names the slide on view.
            EXPECT_EQ(show.shown(), expect.shown);
            EXPECT_EQ(show.playing(), expect.playing);
        }
    }
}

// Three ticks cover the whole run, showing 0, 1 and 2, with the show ending on the last one. The
// first matters most: after play the upcoming slide is 0, the one already on view, not 1.
TEST(SlideShow, TheUpcomingSlideIsTheOneTheNextTickShows) {
    SlideShow show({100, 100, 100});
    show.togglePlay();
    for (int i = 0; i < 3; ++i) {
        // Must be read before tick(), which moves the show on. Should a tick show nothing, its
        // empty optional equals no index and the check fails.
        const int upcoming = show.upcoming();
        EXPECT_EQ(show.tick().show, upcoming);
    }
}

} // namespace
} // namespace parvello::play
