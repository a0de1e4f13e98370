/*
 * Runs whole scrolling captures against a simulated window, user, progress bar and clock.
 * ScrollingWindow is both the screen and the wheel, so a notch turned by the capture changes what
 * the next grab shows. The fixture's capture() starts a run, lets Timeline work off the queue and
 * returns the outcome given to the callback. Timeline calls `between` ahead of each piece of work,
 * and that is where the tests scroll, press keys or make grabs fail.
 */
#include "capture/scrolling_capture.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

constexpr int Width = 30;
constexpr int Header = 8;
constexpr int View = 60; // rows of content the window shows under its header

// Row numbers are spread over red and green, so each row of the page can be told from the others
// and a misplaced one shows in the comparison.
Rgb pageRow(int x, int y) {
    return {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8),
            static_cast<std::uint8_t>(x * 5 + y)};
}

// Mixes position and seed into a colour that looks random but is the same at each run, so the
// tests stay repeatable.
Rgb noise(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x * 73856093 ^ y * 19349663 ^ seed * 83492791);
    h ^= h >> 13;
    h *= 0x5bd1e995;
    h ^= h >> 15;
    return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),
            static_cast<std::uint8_t>(h >> 16)};
}

// A window with a fixed header over a page that scrolls: the screen is the window.
class ScrollingWindow final : public ScreenGrabber, public ScrollInput {
public:
    explicit ScrollingWindow(int pageRows) : pageRows(pageRows) {}

    Result<ScreenArea> virtualScreen() override { return ScreenArea{0, 0, Width, Header + View}; }
    Status grabArea(const ScreenArea& area, Picture& into) override {
        // Only grabs fail. The wheel and the pointer go on working, so the capture can still put
        // the pointer back.
        if (!failure.empty())
            return Error{failure};
        // Counted before drawing, as the number is the seed of the noise: with `ticker` set, two
        // grabs at the same offset differ.
        ++grabs;
        into = Picture(area.width, area.height);
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x) {
                const int row = area.y + y;
                // The header ignores the offset, while the first row under it shows page row
                // `offset`.
                Rgb colour = row < Header ? Rgb{250, static_cast<std::uint8_t>(row * 9), 7}
                                          : pageRow(area.x + x, offset + row - Header);
                if (ticker && row >= Header)
                    colour = noise(x, y, grabs);
                into.setPixel(x, y, colour);
            }
        return {};
    }
    Result<std::optional<ScreenArea>> activeWindowArea() override {
        return std::optional<ScreenArea>();
    }
    Result<ScreenPoint> pointerPosition() override { return pointer; }
    Result<std::optional<ScreenArea>> windowAt(ScreenPoint) override {
        return std::optional<ScreenArea>();
    }

    Status turnWheel(ScreenPoint at, int notches) override {
        // Turning the wheel takes the pointer along, even when the window does not scroll, so a
        // capture that turned it has to move the pointer back itself.
        pointer = at;
        // Positive notches go down the page. The clamp keeps a full view on the page: with 500
        // rows the offset stops at 440, and further notches change nothing, which is how the end
        // of the page looks to the capture.
        if (scrolls)
            offset = std::clamp(offset + notches * rowsPerNotch, 0, pageRows - View);
        return {};
    }
    Status movePointer(ScreenPoint to) override {
        pointer = to;
        return {};
    }

    int pageRows;
    int offset = 0;
    int rowsPerNotch = 7;
    bool scrolls = true;
    bool ticker = false; // the content changes wholly at every look
    std::string failure;
    ScreenPoint pointer{3, 4};
    int grabs = 0;
};

class ScriptedWatch final : public InputWatch {
public:
    Status start() override {
        watching = true;
        return {};
    }
    void stop() override { watching = false; }
    std::vector<UserInput> take() override {
        // Hands over what has gathered and empties the list, so each input is reported once.
        std::vector<UserInput> now(pending.begin(), pending.end());
        pending.clear();
        return now;
    }
    std::deque<UserInput> pending;
    bool watching = false;
};

class Bar final : public ScrollProgress {
public:
    void show(const ScreenArea&, ScrollMode) override { shown = true; }
    void setHeight(int pixels) override { heights.push_back(pixels); }
    void hide() override { shown = false; }
    bool shown = false;
    std::vector<int> heights;
};

// Runs the waits in order on a clock of its own; `between` runs before each piece of work, as
// the user would act meanwhile.
class Timeline final : public Scheduler {
public:
    void after(std::chrono::milliseconds delay, std::function<void()> work) override {
        // Work keeps the order in which it was queued and is not sorted by due time. The clock
        // would run backwards if a piece queued later were due earlier.
        queue.push_back({now + delay, std::move(work)});
    }
    // The limit ends a capture that goes on queueing work for ever, so that it fails in capture()
    // and does not hang the test.
    void run(int limit = 100000) {
        while (!queue.empty() && limit-- > 0) {
            auto [at, work] = std::move(queue.front());
            queue.pop_front();
            // The clock moves on before `between` and the work run, so both see the time at which
            // the work was due.
            now = at;
            if (between)
                between();
            work();
        }
    }
    std::chrono::milliseconds now{0};
    std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> queue;
    std::function<void()> between;
};

class ScrollingCaptureTest : public ::testing::Test {
protected:
    Picture expectedPicture(int contentRows) const {
        Picture whole(Width, Header + contentRows);
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < Width; ++x)
                whole.setPixel(x, y,
                               y < Header ? Rgb{250, static_cast<std::uint8_t>(y * 9), 7}
                                          : pageRow(x, y - Header));
        return whole;
    }

    // Runs one capture to its end and checks what must hold however it ended: the callback came,
    // the input watch is stopped and the bar is hidden.
    ScrollOutcome capture(ScrollSettings settings) {
        std::optional<ScrollOutcome> outcome;
        scrolling.start(area, settings, [&](ScrollOutcome o) { outcome = std::move(o); });
        timeline.run();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. The last line covers the missing outcome.
        EXPECT_TRUE(outcome) << "the capture never ended";
        EXPECT_FALSE(watch.watching);
        EXPECT_FALSE(bar.shown);
        return outcome ? std::move(*outcome) : ScrollOutcome{};
    }

    ScreenArea area{0, 0, Width, Header + View};
    ScrollingWindow window{500};
    ScriptedWatch watch;
    Bar bar;
    Timeline timeline;
    // Declared last because it is built from the members above and must be destroyed before them.
    // The window is passed twice, once as the grabber and once as the wheel.
    ScrollingCapture scrolling{window, window,   watch,
                               bar,    timeline, [this] { return timeline.now; }};
};

TEST_F(ScrollingCaptureTest, AutomaticScrollsToTheEndAndJoinsEveryRowOnce) {
    // Only turnWheel moves the page here, so a picture of all 500 rows shows that the default
    // settings scroll by themselves.
    const ScrollOutcome outcome = capture({});
    EXPECT_TRUE(outcome.error.empty());
    EXPECT_TRUE(outcome.note.empty());
    EXPECT_TRUE(outcome.picture == expectedPicture(500));
    // The height shown to the user may stand still but must not shrink, and it ends at the full
    // 508 rows, header included.
    EXPECT_TRUE(std::is_sorted(bar.heights.begin(), bar.heights.end()));
    EXPECT_EQ(bar.heights.back(), Header + 500);
    // The pointer is back where the user left it.
    EXPECT_EQ(window.pointer, (ScreenPoint{3, 4}));
}

TEST_F(ScrollingCaptureTest, EndsWithWhatWasJoinedAndSaysWhy) {
    const struct {
        const char* name;
        std::function<void()> setUp;
        // The limit counts the header as well, so a limit of 200 leaves 192 rows of content.
        int limit;
        int rows;             // content rows in the picture, -1: only check it is not empty
        const char* noteHas;  // nullptr: no note
        const char* errorHas; // nullptr: no error
    } cases[] = {
        {"a window that does not scroll", [this] { window.scrolls = false; }, 20000, View,
         "did not scroll", nullptr},
        {"the height limit", [] {}, 200, 200 - Header, "height limit of 200", nullptr},
        {"Escape",
         [this] {
             timeline.between = [this] {
                 // Escape waits until the page has moved well on, since the check below wants more
                 // rows than the first view had.
                 if (window.offset >= 100)
                     watch.pending.push_back(UserInput::Escape);
             };
         },
         20000, -1, nullptr, nullptr},
        {"content that never stops moving", [this] { window.ticker = true; }, 20000, -1,
         "does not continue", nullptr},
        {"a grab that fails",
         [this] {
             // The failure comes after some views were joined. The outcome must then carry both
             // the error and the picture so far.
             timeline.between = [this] {
                 if (window.offset >= 70)
                     window.failure = "The display went away";
             };
         },
         20000, -1, nullptr, "The display went away"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, because `scrolling` goes on using this same object. The reset has to
        // come before setUp(), which would otherwise lose its changes to the window.
        window = ScrollingWindow(500);
        timeline.between = nullptr;
        c.setUp();
        ScrollSettings settings;
        settings.heightLimit = c.limit;
        const ScrollOutcome outcome = capture(settings);
        ASSERT_FALSE(outcome.picture.isNull());
        if (c.rows >= 0) {
            // Where the exact end depends on the pace of the scrolling, the row count is taken
            // from the picture itself. It must lie between one view and the whole page, and the
            // rows must still be right. Noise has no expected picture, so the ticker case stops at
            // the check for a picture.
            EXPECT_TRUE(outcome.picture == expectedPicture(c.rows));
        } else if (!window.ticker) {
            const int rows = outcome.picture.height() - Header;
            EXPECT_GT(rows, View);
            EXPECT_LT(rows, 500);
            EXPECT_TRUE(outcome.picture == expectedPicture(rows));
        }
        EXPECT_EQ(outcome.note.empty(), c.noteHas == nullptr) << outcome.note;
        if (c.noteHas) {
            EXPECT_NE(outcome.note.find(c.noteHas), std::string::npos) << outcome.note;
        }
        EXPECT_EQ(outcome.error.empty(), c.errorHas == nullptr) << outcome.error;
        if (c.errorHas) {
            EXPECT_NE(outcome.error.find(c.errorHas), std::string::npos) << outcome.error;
        }
    }
}

TEST_F(ScrollingCaptureTest, ManualJoinsWhatTheUserScrolledAndEndsOnAClick) {
    // The user scrolls at an uneven pace, back up once, and clicks when done; a press that
    // drags the scroll bar does not end the capture.
    const std::vector<int> offsets = {0, 0, 5, 30, 30, 31, 20, 60, 95, 95, 140, 190, 190, 190};
    std::size_t look = 0;
    timeline.between = [&] {
        if (look < offsets.size()) {
            window.offset = offsets[look++];
            // `look` has already moved on, so the press arrives together with the fourth offset,
            // in the middle of the scrolling.
            if (look == 4)
                watch.pending.push_back(UserInput::ButtonPress);
        } else {
            watch.pending.push_back(UserInput::Click);
        }
    };
    ScrollSettings settings;
    settings.mode = ScrollMode::Manual;
    const ScrollOutcome outcome = capture(settings);
    EXPECT_TRUE(outcome.error.empty());
    EXPECT_TRUE(outcome.note.empty()) << outcome.note;
    EXPECT_TRUE(outcome.picture == expectedPicture(190 + View));
    // Nobody turned the wheel for the user.
    EXPECT_EQ(window.pointer, (ScreenPoint{3, 4}));
}

} // namespace
} // namespace parvello::test
