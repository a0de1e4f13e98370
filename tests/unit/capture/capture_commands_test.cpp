/*
 * Drives the capture commands through fakes of the screen grabber, the designer, the overlays and
 * the scheduler, which write their steps to one shared log. A test starts a command, runs the
 * scheduled work until an overlay opens, ends that overlay by hand and runs the remaining work.
 * The log then shows the order of steps across the fakes, and the designer's slides show the
 * pixels that arrived. No real time passes, and the command stays busy until its last step has
 * run.
 */
#include "capture/capture_commands.h"
#include "capture_fakes.h"
#include "platform/picture_crop.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using Start = CaptureCommands::Start;

class CaptureCommandsTest : public ::testing::Test {
protected:
    // The primary screen is smaller than the grabber's 64x48 picture, so the log tells a grab of
    // the primary screen ("grab 0,0 40x30") from one of the whole desktop ("grab 0,0 64x48").
    CaptureCommandsTest() { overlays.primary = {0, 0, 40, 30}; }

    // Members are constructed in this order: the log has to exist before the fakes that write to
    // it, and the fakes before the commands that use them.
    Log log;
    FakeScheduler scheduler{log};
    FakeGrabber grabber{log};
    FakeDesigner designer{log};
    FakeOverlays overlays{log};
    CaptureCommands commands{grabber, designer, overlays, scheduler};
};

TEST_F(CaptureCommandsTest, AreaFromAVisibleDesigner) {
    designer.visible = true;
    ASSERT_EQ(commands.run(CaptureKind::Area), Start::Started);
    // This runs the first wait and the grab and stops once the overlay is open, because the
    // overlay queues nothing until the test ends it.
    scheduler.runAll();
    overlays.releaseArea({10, 5, 30, 20});
    scheduler.runAll();
    // The selection from 10,5 to 30,20 gives a picture of 20x15, its right and bottom edges left
    // out, while the remembered area counts both edges: 30 - 10 + 1 = 21 and 20 - 5 + 1 = 16.
    EXPECT_EQ(log, (Log{"minimize", "wait 500", "grab 0,0 40x30", "area overlay", "wait 500",
                        "add bitmap 20x15", "remember 10,5 21x16", "restore"}));
    ASSERT_EQ(designer.slides.size(), 1u);
    EXPECT_EQ(designer.slides[0], cropPicture(grabber.screen, {10, 5, 20, 15}));
    EXPECT_EQ(commands.lastArea(), (SelectionRect{10, 5, 30, 20}));
    EXPECT_FALSE(commands.isBusy());
}

// A hidden designer is neither minimized nor restored. The area, fixed area and object captures
// still wait 500 ms before the grab, but the active window and the desktop are then grabbed at
// once.
TEST_F(CaptureCommandsTest, WaitsAndAddEntryOfEachKind) {
    grabber.activeWindow = ScreenArea{4, 6, 20, 10};
    grabber.windowUnderPointer = ScreenArea{1, 2, 8, 9};
    const struct {
        CaptureKind kind;
        bool visible;
        Log expected;
    } cases[] = {
        {CaptureKind::Area,
         false,
         {"wait 500", "grab 0,0 40x30", "area overlay", "wait 500", "add bitmap 5x5",
          "remember 0,0 6x6"}},
        {CaptureKind::FixedArea,
         false,
         {"wait 500", "grab 0,0 40x30", "fixed overlay", "wait 500", "add bitmap 10x5"}},
        {CaptureKind::FixedArea,
         true,
         {"minimize", "wait 500", "grab 0,0 40x30", "fixed overlay", "wait 500", "add bitmap 10x5",
          "restore"}},
        {CaptureKind::Object,
         false,
         {"wait 500", "grab 0,0 64x48", "object overlay 0,0 64x48", "wait 500", "window at 0,0",
          "grab 1,2 8x9", "add bitmap 8x9"}},
        {CaptureKind::ActiveWindow, false, {"grab 4,6 20x10", "add view 20x10"}},
        {CaptureKind::ActiveWindow,
         true,
         {"minimize", "wait 500", "grab 4,6 20x10", "add view 20x10", "restore"}},
        {CaptureKind::Desktop, false, {"grab 0,0 64x48", "add view 64x48"}},
        {CaptureKind::Desktop,
         true,
         {"minimize", "wait 500", "grab 0,0 64x48", "add view 64x48", "restore"}},
    };
    for (const auto& c : cases) {
        log.clear();
        // Set again for each case, since restoring the designer in the case before leaves it
        // visible.
        designer.visible = c.visible;
        // Assigning the field directly writes no log entry. The fixed area takes 11x6 one smaller
        // in both directions, hence "add bitmap 10x5".
        designer.area = {3, 4, 11, 6};
        ASSERT_EQ(commands.run(c.kind), Start::Started);
        scheduler.runAll();
        if (c.kind == CaptureKind::Area)
            overlays.releaseArea({0, 0, 5, 5});
        if (c.kind == CaptureKind::FixedArea)
            overlays.endAreaAtOnce();
        if (c.kind == CaptureKind::Object)
            overlays.endObject(true);
        scheduler.runAll();
        EXPECT_EQ(log, c.expected)
            << "kind " << static_cast<int>(c.kind) << " visible " << c.visible;
        EXPECT_FALSE(commands.isBusy());
    }
}

// A click is a selection of zero size, so there are no pixels to add, but the remembered area
// counts both edges: 17 - 17 + 1 = 1 in width, and likewise in height.
TEST_F(CaptureCommandsTest, ClickWithoutDragAddsNoSlideButRemembersThePoint) {
    commands.run(CaptureKind::Area);
    scheduler.runAll();
    overlays.releaseArea({17, 9, 17, 9});
    scheduler.runAll();
    EXPECT_TRUE(designer.slides.empty());
    EXPECT_EQ(designer.area, (RememberedArea{17, 9, 1, 1}));
}

TEST_F(CaptureCommandsTest, FixedAreaTakesTheRememberedAreaOneSmallerAndLeavesTheBoxes) {
    designer.area = {10, 5, 21, 16};
    commands.run(CaptureKind::FixedArea);
    scheduler.runAll();
    EXPECT_TRUE(overlays.areaAtOnce);
    // The remembered size turns back into edges: 10 + 21 - 1 = 30 and 5 + 16 - 1 = 20.
    EXPECT_EQ(overlays.areaPreset, (SelectionRect{10, 5, 30, 20}));
    overlays.endAreaAtOnce();
    scheduler.runAll();
    ASSERT_EQ(designer.slides.size(), 1u);
    EXPECT_EQ(designer.slides[0], cropPicture(grabber.screen, {10, 5, 20, 15}));
    // The remembered area stays 21x16. Storing the smaller captured size instead would shrink the
    // area with each repeated capture.
    EXPECT_EQ(designer.area, (RememberedArea{10, 5, 21, 16}));
    EXPECT_EQ(commands.lastArea(), (SelectionRect{10, 5, 30, 20}));
}

// Round trip of the two conversions: the drag from 7,3 to 27,18 is remembered as 21x16, and the
// fixed area turns that back into the same edges, so both pictures are 20x15 from the same spot.
TEST_F(CaptureCommandsTest, AreaThenFixedAreaTakeTheSamePixels) {
    commands.run(CaptureKind::Area);
    scheduler.runAll();
    overlays.releaseArea({7, 3, 27, 18});
    scheduler.runAll();
    commands.run(CaptureKind::FixedArea);
    scheduler.runAll();
    overlays.endAreaAtOnce();
    scheduler.runAll();
    ASSERT_EQ(designer.slides.size(), 2u);
    EXPECT_EQ(designer.slides[0].width(), 20);
    EXPECT_EQ(designer.slides[0], designer.slides[1]);
}

// Width 1 gives a right edge of 10 + 1 - 1 = 10, equal to the left one. The selection is empty
// although its height is not.
TEST_F(CaptureCommandsTest, FixedAreaOfWidthOneAddsNothing) {
    designer.area = {10, 5, 1, 16};
    commands.run(CaptureKind::FixedArea);
    scheduler.runAll();
    overlays.endAreaAtOnce();
    scheduler.runAll();
    EXPECT_TRUE(designer.slides.empty());
    EXPECT_FALSE(commands.isBusy());
}

TEST_F(CaptureCommandsTest, CancelledOverlayAddsNothingAndRestores) {
    designer.visible = true;
    commands.run(CaptureKind::Area);
    scheduler.runAll();
    overlays.cancelArea();
    // Nothing may be queued here: a cancelled overlay restores the designer within the callback,
    // without the second wait that precedes adding a slide.
    EXPECT_FALSE(scheduler.pending());
    EXPECT_EQ(log.back(), "restore");
    EXPECT_TRUE(designer.slides.empty());
    EXPECT_EQ(designer.area, RememberedArea{});
    EXPECT_FALSE(commands.isBusy());

    log.clear();
    commands.run(CaptureKind::Object);
    scheduler.runAll();
    overlays.endObject(false);
    EXPECT_FALSE(scheduler.pending());
    EXPECT_EQ(log.back(), "restore");
    EXPECT_TRUE(designer.slides.empty());
}

TEST_F(CaptureCommandsTest, ObjectPixelsComeFromTheLiveScreenAfterTheOverlayIsGone) {
    // The grabber's screen is 64x48, so of this 30x20 window 64 - 50 = 14 columns and 48 - 40 = 8
    // rows can be seen.
    grabber.windowUnderPointer = ScreenArea{50, 40, 30, 20}; // partly off the screen
    grabber.pointer = {55, 45};
    commands.run(CaptureKind::Object);
    scheduler.runAll();
    EXPECT_EQ(overlays.objectFrozen, grabber.screen) << "the overlay shows the frozen screen";
    // The new pattern differs from the one the overlay was given. The blue value 7 checked below
    // can therefore come just from a grab made after this line.
    grabber.screen = patterned(64, 48, 7); // the window beneath repaints meanwhile
    overlays.endObject(true);
    // Ending the overlay has already logged its "wait 500", so clearing here leaves the steps that
    // follow that wait.
    log.clear();
    scheduler.runAll();
    ASSERT_EQ(designer.slides.size(), 1u);
    EXPECT_EQ(designer.slides[0], cropPicture(grabber.screen, {50, 40, 14, 8}));
    EXPECT_EQ(designer.slides[0].pixel(0, 0).b, 7);
    // The pointer is asked for its window after the overlay has gone. The log keeps the full area
    // requested, and the slide has the clipped size.
    EXPECT_EQ(log, (Log{"window at 55,45", "grab 50,40 30x20", "add bitmap 14x8"}));
}

// Neither window is set in the grabber, so both lookups succeed with an empty answer. That is no
// error: the designer comes back and no message follows the "restore".
TEST_F(CaptureCommandsTest, NothingUnderThePointerOrNoActiveWindowAddsNothing) {
    designer.visible = true;
    for (CaptureKind kind : {CaptureKind::Object, CaptureKind::ActiveWindow}) {
        log.clear();
        commands.run(kind);
        scheduler.runAll();
        // The object capture waits for its overlay to be ended, whereas the active window capture
        // opens none, and ending one there would fail the fake's assertion.
        if (kind == CaptureKind::Object)
            overlays.endObject(true);
        scheduler.runAll();
        EXPECT_TRUE(designer.slides.empty());
        EXPECT_EQ(log.back(), "restore");
        EXPECT_FALSE(commands.isBusy());
    }
}

TEST_F(CaptureCommandsTest, ASecondRequestWhileOneRunsIsIgnored) {
    designer.visible = true;
    ASSERT_EQ(commands.run(CaptureKind::Area), Start::Started);
    EXPECT_EQ(commands.run(CaptureKind::Desktop), Start::Busy); // during the first wait
    scheduler.runAll();
    EXPECT_EQ(commands.hotKey(PrintScreenHotKey), Start::Busy); // over the overlay
    EXPECT_EQ(commands.hotKey(AltPrintScreenHotKey), Start::Busy);
    overlays.releaseArea({0, 0, 4, 4});
    EXPECT_EQ(commands.run(CaptureKind::Object), Start::Busy); // during the wait after it
    scheduler.runAll();
    EXPECT_EQ(designer.slides.size(), 1u);
    // Counted before the next request, which minimizes again. A refused request must not touch the
    // designer, or it would be minimized a second time under the running capture.
    EXPECT_EQ(std::count(log.begin(), log.end(), "minimize"), 1);
    // The first capture has ended and restored the designer, so a new request is accepted.
    EXPECT_EQ(commands.run(CaptureKind::Desktop), Start::Started);
    EXPECT_EQ(designer.slides.size(), 1u); // the designer was visible: it waits first
    scheduler.runAll();
    EXPECT_EQ(designer.slides.size(), 2u);
}

TEST_F(CaptureCommandsTest, NothingStartsWhileTheEditorHoldsASlide) {
    designer.visible = true;
    designer.slideListLocked = true;
    for (CaptureKind kind : {CaptureKind::Area, CaptureKind::FixedArea, CaptureKind::Object,
                             CaptureKind::ActiveWindow, CaptureKind::Desktop})
        EXPECT_EQ(commands.run(kind), Start::SlideListLocked);
    EXPECT_EQ(commands.hotKey(PrintScreenHotKey), Start::SlideListLocked);
    // Five kinds and one hot key make six entries. No "minimize" or "wait" is among them, so the
    // lock is checked before a capture changes anything.
    EXPECT_EQ(log, Log(6, std::string("status ") + CaptureCommands::LockedMessage))
        << "each refused request says why in the status line, and nothing else happens";
    EXPECT_FALSE(commands.isBusy());
}

// The Print Screen key follows the designer's choice from 0 to 3, and values outside that range
// start nothing. With Alt the active window is taken whatever the choice is. The id 226 starts
// nothing even with choice 3, which starts a desktop capture for the plain key.
TEST_F(CaptureCommandsTest, HotKeysFollowThePrintScreenChoice) {
    grabber.activeWindow = ScreenArea{4, 6, 20, 10};
    const struct {
        int id;
        int rdcapt;
        std::string firstStep;
    } cases[] = {
        {PrintScreenHotKey, 0, "area overlay"},
        {PrintScreenHotKey, 1, "fixed overlay"},
        {PrintScreenHotKey, 2, "add view 20x10"},
        {PrintScreenHotKey, 3, "add view 64x48"},
        {PrintScreenHotKey, 4, ""},
        {PrintScreenHotKey, -1, ""},
        {AltPrintScreenHotKey, 0, "add view 20x10"},
        {AltPrintScreenHotKey, 3, "add view 20x10"},
        {226, 3, ""},
    };
    for (const auto& c : cases) {
        log.clear();
        designer.rdcapt = c.rdcapt;
        const Start start = commands.hotKey(c.id);
        scheduler.runAll();
        // Both overlay names contain this word. Such a capture stays open until the test cancels
        // it, and left open it would make the next hot key return Busy.
        const bool overlayOpen = c.firstStep.find("overlay") != std::string::npos;
        if (c.firstStep.empty()) {
            EXPECT_EQ(start, Start::Nothing) << c.id << " " << c.rdcapt;
            EXPECT_TRUE(log.empty());
            continue;
        }
        EXPECT_EQ(start, Start::Started);
        EXPECT_NE(std::find(log.begin(), log.end(), c.firstStep), log.end())
            << c.id << " " << c.rdcapt;
        if (overlayOpen) {
            overlays.cancelArea();
            scheduler.runAll();
        }
        EXPECT_FALSE(commands.isBusy());
    }
}

// The failure is there before the request, so it is reported from within the call: the designer is
// not minimized and no work is queued.
TEST_F(CaptureCommandsTest, AnUnreadableScreenSaysWhyAtOnce) {
    designer.visible = true;
    grabber.failure = "Screen capture needs an X11 session for now";
    EXPECT_EQ(commands.run(CaptureKind::Desktop), Start::Unavailable);
    EXPECT_EQ(commands.hotKey(PrintScreenHotKey), Start::Unavailable);
    EXPECT_EQ(log, (Log{"error Screen capture needs an X11 session for now",
                        "error Screen capture needs an X11 session for now"}));
    EXPECT_FALSE(scheduler.pending());
    EXPECT_FALSE(commands.isBusy());
}

TEST_F(CaptureCommandsTest, AGrabFailingOnTheWayRestoresTheDesignerAndSaysWhy) {
    for (CaptureKind kind : {CaptureKind::Area, CaptureKind::Object, CaptureKind::Desktop}) {
        log.clear();
        grabber.failure.clear();
        designer.visible = true;
        ASSERT_EQ(commands.run(kind), Start::Started);
        // Set after the start was accepted, so the first check passes and the failure meets the
        // grab that follows the wait. The designer is restored before the message is shown.
        grabber.failure = "The connection to the X display was lost";
        scheduler.runAll();
        EXPECT_EQ(log, (Log{"minimize", "wait 500", "restore",
                            "error The connection to the X display was lost"}));
        EXPECT_FALSE(commands.isBusy());
    }
}

// The delay is counted in steps of 1000 ms: 2, 1, then 0, which is shown as well. The usual 500 ms
// wait follows the countdown, and the designer is minimized before it starts.
TEST_F(CaptureCommandsTest, ADelayCountsDownBeforeTheCaptureBeginsAndKeepsOthersOut) {
    designer.delay = 2;
    designer.visible = true;
    ASSERT_EQ(commands.run(CaptureKind::Desktop), Start::Started);
    EXPECT_EQ(commands.run(CaptureKind::Area), Start::Busy);
    scheduler.runAll();
    EXPECT_EQ(log, (Log{"minimize", "countdown 2", "wait 1000", "countdown 1", "wait 1000",
                        "countdown 0", "wait 500", "grab 0,0 64x48", "add view 64x48", "restore"}));
    EXPECT_FALSE(commands.isBusy());
}

// With a hidden designer a desktop capture normally needs no wait, as the second half shows. After
// a countdown the 500 ms wait is kept.
TEST_F(CaptureCommandsTest, AfterACountdownTheScreenSettlesEvenWithTheDesignerHidden) {
    designer.delay = 1;
    designer.visible = false;
    ASSERT_EQ(commands.run(CaptureKind::Desktop), Start::Started);
    scheduler.runAll();
    EXPECT_EQ(log, (Log{"countdown 1", "wait 1000", "countdown 0", "wait 500", "grab 0,0 64x48",
                        "add view 64x48"}));

    log.clear();
    designer.delay = 0;
    ASSERT_EQ(commands.run(CaptureKind::Desktop), Start::Started);
    scheduler.runAll();
    EXPECT_EQ(log, (Log{"grab 0,0 64x48", "add view 64x48"}));
}

// When the grabber is interactive, the active window and object captures ask it for a picture,
// with no overlay and no window lookup. The desktop is still grabbed directly. The way a slide is
// added stays that of the kind: a view for the active window, a bitmap for the object.
TEST_F(CaptureCommandsTest, WithoutWindowsByPositionTheDesktopsDialogChoosesTheWindow) {
    grabber.interactive = true;
    grabber.chosen = patterned(12, 7, 9);
    const struct {
        CaptureKind kind;
        Log expected;
    } cases[] = {
        {CaptureKind::ActiveWindow, {"choose", "add view 12x7"}},
        {CaptureKind::Object, {"choose", "add bitmap 12x7"}},
        {CaptureKind::Desktop, {"grab 0,0 64x48", "add view 64x48"}},
    };
    for (const auto& c : cases) {
        log.clear();
        ASSERT_EQ(commands.run(c.kind), Start::Started);
        scheduler.runAll();
        EXPECT_EQ(log, c.expected);
    }
    EXPECT_EQ(designer.slides.at(0), grabber.chosen);
}

TEST_F(CaptureCommandsTest, ACancelledChoiceSaysSoAndAddsNothing) {
    grabber.interactive = true;
    // Separate from the grabber's general failure, which would already refuse the request at the
    // start.
    grabber.chooseFailure = "The screenshot was cancelled";
    designer.visible = true;
    ASSERT_EQ(commands.run(CaptureKind::Object), Start::Started);
    scheduler.runAll();
    // The dialog opens right after minimizing, with no 500 ms wait between.
    EXPECT_EQ(log, (Log{"minimize", "choose", "restore", "error The screenshot was cancelled"}));
    EXPECT_TRUE(designer.slides.empty());
    EXPECT_FALSE(commands.isBusy());
}

// Stands in for the wheel, the user input and the progress display at once. Turning the wheel
// leaves the fake screen as it is and no user input is ever reported, so a scrolling capture finds
// content that does not move.
class StillInput final : public ScrollInput, public InputWatch, public ScrollProgress {
public:
    Status turnWheel(ScreenPoint, int) override { return {}; }
    Status movePointer(ScreenPoint) override { return {}; }
    Status start() override { return {}; }
    void stop() override {}
    std::vector<UserInput> take() override { return {}; }
    void show(const ScreenArea&, ScrollMode) override {}
    void setHeight(int) override {}
    void hide() override {}
};

TEST_F(CaptureCommandsTest, ScrollingTakesADraggedAreaOrAClickedWindow) {
    // Until a scrolling capture is set, this kind is refused with a message.
    EXPECT_EQ(commands.run(CaptureKind::Scrolling), Start::Unavailable);
    EXPECT_EQ(log, (Log{"error Scrolling capture needs an X11 desktop."}));

    StillInput still;
    // Each reading of the clock moves it on by 100 ms, so time limits can pass without sleeping.
    // The variable is captured by reference and must outlive the capture that reads it.
    std::chrono::milliseconds now{0};
    ScrollingCapture scrolling(grabber, still, still, still, scheduler,
                               [&now] { return now += std::chrono::milliseconds(100); });
    commands.setScrolling(&scrolling, {});
    grabber.windowUnderPointer = ScreenArea{1, 2, 8, 9};
    // A drag from 10,5 to 30,20 is grabbed as 20x15. A release at the point of the press, 7,7,
    // selects nothing, so the window under the pointer, 8x9 at 1,2, is taken instead.
    const struct {
        SelectionRect released;
        std::string grab;
        std::string added;
    } cases[] = {
        {{10, 5, 30, 20}, "grab 10,5 20x15", "add bitmap 20x15"},
        {{7, 7, 7, 7}, "grab 1,2 8x9", "add bitmap 8x9"},
    };
    for (const auto& c : cases) {
        log.clear();
        ASSERT_EQ(commands.run(CaptureKind::Scrolling), Start::Started);
        scheduler.runAll();
        overlays.releaseArea(c.released);
        scheduler.runAll();
        EXPECT_NE(std::find(log.begin(), log.end(), c.grab), log.end());
        // Just the end of the log is fixed, the slide and then the status line. How often the area
        // is grabbed before that is left open.
        EXPECT_EQ(log.at(log.size() - 2), c.added);
        EXPECT_EQ(log.back(),
                  "status The content did not scroll, so one picture of the area was taken.");
        EXPECT_FALSE(commands.isBusy());
    }
}

} // namespace
} // namespace parvello::test
