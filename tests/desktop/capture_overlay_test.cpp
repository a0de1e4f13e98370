/*
 * Drives the capture commands on a 1920 by 1080 test desktop with real key and mouse input and
 * checks the delivered pictures pixel by pixel. Each test gets a fresh fixture, in which the root
 * window shows a computed pattern and a CaptureSystem hands its results to a recording designer.
 * xdotool sends the input from outside, but the system runs on this process's own Qt event loop,
 * so a test has to pump events between sending input and looking at the outcome.
 */
#include "capture/capture_system.h"
#include "capture/capture_the_object.h"
#include "capture/capture_the_rect.h"
#include "capture/frame_pattern.h"
#include "capture_test_screen.h"
#include "platform/picture_crop.h"
#include "platform/x11/x11_screen_grabber.h"
#include "support/qt_on_test_desktop.h"

#include <QApplication>
#include <QImage>
#include <QThread>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <xcb/xfixes.h>

namespace parvello::test {
namespace {

// Registered while statics are initialised, so gtest knows the environment before it runs the
// tests; gtest also owns and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new QtOnTestDesktop(TestDesktop::Options{1920, 1080, true, false}));

// The designer as the capture commands see it: hidden in the notification area unless a test
// shows it, recording what it is asked to do.
class RecordingDesigner final : public CaptureDesigner {
public:
    struct Slide {
        Picture picture;
        bool fromView = false;
    };

    bool isDesignerVisible() const override { return visible; }
    void minimizeApplication() override { ++minimized; }
    void restoreApplication() override { ++restored; }
    bool isSlideListLocked() const override { return false; }
    int printScreenChoice() const override { return rdcapt; }
    RememberedArea rememberedArea() const override { return area; }
    void setRememberedArea(const RememberedArea& a) override { area = a; }
    int captureDelaySeconds() const override { return 0; }
    void showCountdown(int) override {}
    void addSlideFromBitmap(Picture picture) override { slides.push_back({std::move(picture)}); }
    void addSlideFromView(Picture picture) override {
        slides.push_back({std::move(picture), true});
    }
    void showCaptureError(const std::string& message) override { errors.push_back(message); }
    void showCaptureStatus(const std::string& message) override { errors.push_back(message); }

    bool visible = false;
    // The tests use 0 for dragging an area, 1 for repeating the remembered area, and the default 3
    // for the whole desktop.
    int rdcapt = 3;
    RememberedArea area;
    int minimized = 0;
    int restored = 0;
    std::vector<Slide> slides;
    std::vector<std::string> errors;
};

// Runs the Qt event loop in short slices until the condition holds. The condition is tested before
// the deadline, so one that is already true returns at once without handling events, and one met
// in the last slice still counts.
bool pumpUntil(const auto& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void pumpFor(std::chrono::milliseconds time) {
    pumpUntil([] { return false; }, time);
}

// A widget that reports itself visible may have no native window yet, or one not on the screen, so
// its window must be exposed too. Null is accepted because the overlay may not exist yet.
bool shownOnScreen(QWidget* widget) {
    return widget && widget->isVisible() && widget->windowHandle() &&
           widget->windowHandle()->isExposed();
}

class CaptureOverlayTest : public ::testing::Test {
protected:
    CaptureOverlayTest() { screen.showRootPattern(); }

    // A failed ASSERT only leaves this helper; the test is marked as failed but goes on.
    void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(desktop.run(argv).exitCode, 0);
    }

    // Waits for the overlay and lets it paint the frozen screen.
    template <typename Form> Form* waitForOverlay(Form* (QtCaptureOverlays::*which)() const) {
        // The getter is called again on each poll, since the overlay may appear only while events
        // are pumped. On a timeout the last value read comes back, null if there is no overlay, so
        // callers check it.
        Form* form = nullptr;
        pumpUntil([&] { return shownOnScreen(form = (system->overlays().*which)()); },
                  std::chrono::seconds(5));
        pumpFor(std::chrono::milliseconds(150));
        return form;
    }

    // A slide can arrive while its command is still finishing, and a capture asked for then would
    // be ignored, so the system must be idle as well. The count is the list's total, not the
    // number of new slides.
    bool waitForSlides(std::size_t count) {
        return pumpUntil(
            [&] { return designer.slides.size() >= count && !system->commands().isBusy(); },
            std::chrono::seconds(5));
    }

    Picture liveScreen(const ScreenArea& area) {
        auto grabber = x11::X11ScreenGrabber::open(desktop.display());
        Picture picture;
        EXPECT_TRUE(grabber.ok() && (*grabber)->grabArea(area, picture));
        return picture;
    }

    TestDesktop& desktop = *QtOnTestDesktop::desktop;
    TestScreen screen{desktop.display()};
    RecordingDesigner designer;
    // Declared after the designer it is given, so it is destroyed first.
    std::unique_ptr<CaptureSystem> system = std::make_unique<CaptureSystem>(designer);
};

// The colour of every frame pixel on the screenshot, as a string of R and W in drawing order.
std::string frameOnScreen(const QImage& shot, ScreenPoint anchor, ScreenPoint current) {
    // Only the positions and their order are taken from framePixels; the colours come from the
    // screenshot. Any colour but pure red or white becomes a question mark, which cannot match an
    // expected string of R and W.
    std::string text;
    for (const FramePixel& p : framePixels(anchor, current, InitialFramePhase)) {
        const QRgb c = shot.pixel(p.x, p.y);
        text += c == qRgb(255, 0, 0) ? 'R' : c == qRgb(255, 255, 255) ? 'W' : '?';
    }
    return text;
}

TEST_F(CaptureOverlayTest, PrintScreenWithAreaChoiceDragsARectangleOnTheFrozenScreen) {
    designer.rdcapt = 0;
    xdotool({"mousemove", "900", "900", "key", "Print"});
    CaptureRectForm* overlay = waitForOverlay(&QtCaptureOverlays::areaOverlay);
    ASSERT_NE(overlay, nullptr) << "PrintScreen did not open the area overlay";
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1920, 1080));

    // The drag runs up and to the left, so the press at 300,200 becomes the lower right corner and
    // the area starts at 100,50.
    xdotool({"mousemove", "300", "200", "mousedown", "1", "mousemove", "200", "120", "mousemove",
             "100", "50"});
    pumpFor(std::chrono::milliseconds(300));
    xdotool({"key", "Print"}); // a second capture while this one runs is ignored
    pumpFor(std::chrono::milliseconds(100));
    const std::filesystem::path shotPath =
        std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / "capture_area_drag.png";
    std::filesystem::create_directories(shotPath.parent_path());
    ASSERT_TRUE(desktop.screenshot(shotPath));
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(waitForSlides(1));

    // Mid-drag the screen showed the frozen picture with the dashed frame in one of its phases.
    const QImage shot(QString::fromStdString(shotPath.string()));
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    const std::string frame = frameOnScreen(shot, {300, 200}, {100, 50});
    bool knownPhase = false;
    // The dashes change with the phase and the screenshot may catch any of them, so a full match
    // with one is enough.
    for (std::uint8_t phase : {128, 32, 8, 2}) {
        std::string expected;
        for (const FramePixel& p : framePixels({300, 200}, {100, 50}, phase))
            expected += p.red ? 'R' : 'W';
        knownPhase = knownPhase || frame == expected;
    }
    EXPECT_TRUE(knownPhase) << frame.substr(0, 40);
    // Points just inside and outside the frame, and far from it, must show the untouched pattern.
    // 200,120 was a stop on the drag, so a trace of an earlier frame would show there.
    for (const QPoint p : {QPoint(200, 120), QPoint(101, 51), QPoint(299, 199), QPoint(302, 202),
                           QPoint(98, 48), QPoint(1000, 700)}) {
        const Rgb want = patternPixel(p.x(), p.y(), 0);
        EXPECT_EQ(shot.pixel(p), qRgb(want.r, want.g, want.b)) << p.x() << "," << p.y();
    }

    ASSERT_EQ(designer.slides.size(), 1u);
    EXPECT_FALSE(designer.slides[0].fromView);
    EXPECT_EQ(firstDifference(designer.slides[0].picture,
                              cropPicture(patternPicture(1920, 1080, 0), {100, 50, 200, 150})),
              "");
    // The picture spans the distance between the corners, 300 - 100 = 200 by 200 - 50 = 150, while
    // the remembered area is one larger each way.
    EXPECT_EQ(designer.area, (RememberedArea{100, 50, 201, 151}));
    EXPECT_EQ(designer.minimized, 0) << "a hidden designer stays hidden";
    EXPECT_EQ(designer.restored, 0);

    // The same area again, without dragging.
    designer.slides.clear();
    designer.rdcapt = 1;
    xdotool({"key", "Print"});
    ASSERT_TRUE(waitForSlides(1));
    EXPECT_EQ(firstDifference(designer.slides[0].picture,
                              cropPicture(patternPicture(1920, 1080, 0), {100, 50, 200, 150})),
              "");
    EXPECT_EQ(designer.area, (RememberedArea{100, 50, 201, 151}));
}

TEST_F(CaptureOverlayTest, ReleasingAnotherButtonDoesNotEndTheAreaOverlay) {
    system->captureArea();
    ASSERT_NE(waitForOverlay(&QtCaptureOverlays::areaOverlay), nullptr);
    xdotool({"mousemove", "400", "300", "click", "3", "key", "Escape", "mousemove", "410", "305"});
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(system->commands().isBusy());
    EXPECT_NE(system->overlays().areaOverlay(), nullptr);
    // From 410,305 to 401,301 is 9 by 4 pixels; a selection still anchored at the right click's
    // 400,300 would give 1 by 1, so the size alone tells them apart.
    xdotool({"mousedown", "1", "mousemove", "401", "301", "mouseup", "1"});
    ASSERT_TRUE(waitForSlides(1));
    // The left press restarted the selection at 410,305; the right click's point is gone.
    EXPECT_EQ(firstDifference(designer.slides[0].picture,
                              cropPicture(patternPicture(1920, 1080, 0), {401, 301, 9, 4})),
              "");
    EXPECT_EQ(designer.area, (RememberedArea{401, 301, 10, 5}));
}

TEST_F(CaptureOverlayTest, KeysDoNotReachTheProgramBeneathAnOverlay) {
    const xcb_window_t window = screen.showWindow({600, 400, 320, 200}, 1, "Known window");
    screen.watchKeys(window);
    // Shows that the window receives keys at all, without which the zero below would prove
    // nothing. keyPresses also empties the queue, so the next count starts afresh.
    xdotool({"key", "a"});
    ASSERT_EQ(screen.keyPresses(), 1);

    system->captureArea();
    ASSERT_NE(waitForOverlay(&QtCaptureOverlays::areaOverlay), nullptr);
    xdotool({"key", "a", "Escape", "Return"});
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(screen.keyPresses(), 0);
    EXPECT_TRUE(system->commands().isBusy()) << "no key ends the overlay";
    xdotool({"mousemove", "10", "10", "click", "1"});
    ASSERT_TRUE(pumpUntil([&] { return !system->commands().isBusy(); }, std::chrono::seconds(3)));

    xdotool({"key", "a"});
    EXPECT_EQ(screen.keyPresses(), 1) << "the program has its keys back";
}

TEST_F(CaptureOverlayTest, ObjectCaptureTakesTheClickedWindowWithItsFrame) {
    const xcb_window_t window = screen.showWindow({600, 400, 320, 200}, 1, "Known window");
    const ScreenArea frame = screen.frameArea(window);
    const ScreenArea inside = screen.insideArea(window);
    pumpFor(std::chrono::milliseconds(300)); // openbox draws the focused frame a little later
    const Picture expected = liveScreen(frame);

    system->captureObject();
    ASSERT_NE(waitForOverlay(&QtCaptureOverlays::objectOverlay), nullptr);
    xdotool({"mousemove", std::to_string(inside.x + 100), std::to_string(inside.y + 80)});
    pumpFor(std::chrono::milliseconds(100));

    // The pointer over the overlay is our pointing hand, pointing from its top-left pixel.
    xcb_connection_t* c = screen.connection();
    // XFixes wants a client to negotiate the version before other requests; the answer itself is
    // not needed.
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    xcb_xfixes_get_cursor_image_reply_t* cursor =
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->width, 32);
    EXPECT_EQ(cursor->height, 32);
    EXPECT_EQ(cursor->xhot, 0);
    EXPECT_EQ(cursor->yhot, 0);
    EXPECT_EQ(xcb_xfixes_get_cursor_image_cursor_image(cursor)[0], 0xFF000000u);
    free(cursor);

    xdotool({"click", "1"});
    ASSERT_TRUE(waitForSlides(1));
    const Picture& slide = designer.slides[0].picture;
    EXPECT_EQ(firstDifference(slide, expected), "");
    // The pattern of tag 1 starts at the window's own corner, so cutting off the frame by its
    // offset must give exactly that pattern. This check does not depend on the live grab.
    EXPECT_EQ(
        firstDifference(cropPicture(slide, {inside.x - frame.x, inside.y - frame.y, 320, 200}),
                        patternPicture(320, 200, 1)),
        "");
}

TEST_F(CaptureOverlayTest, AltPrintScreenTakesTheActiveWindowAndPrintScreenTheDesktop) {
    screen.showWindow({700, 500, 320, 200}, 2, "Known window");
    xdotool({"key", "alt+Print"});
    ASSERT_TRUE(waitForSlides(1));
    EXPECT_TRUE(designer.slides[0].fromView);
    EXPECT_EQ(firstDifference(designer.slides[0].picture, patternPicture(320, 200, 2)), "");

    // The window manager's frame cannot be computed from the pattern, so the desktop is compared
    // with a live grab.
    const Picture desktopNow = liveScreen({0, 0, 1920, 1080});
    xdotool({"key", "Print"});
    ASSERT_TRUE(waitForSlides(2));
    EXPECT_TRUE(designer.slides[1].fromView);
    EXPECT_EQ(firstDifference(designer.slides[1].picture, desktopNow), "");
    EXPECT_EQ(designer.minimized, 0);
    EXPECT_TRUE(designer.errors.empty());
}

TEST_F(CaptureOverlayTest, AKeyHeldByAnotherProgramIsReported) {
    // The first system must let go of its keys before the test screen can grab one, since X
    // refuses a combination that another client holds.
    system.reset();
    ASSERT_TRUE(screen.grabPrintScreen(0));
    system = std::make_unique<CaptureSystem>(designer);
    ASSERT_EQ(system->hotKeyStates().size(), 4u);
    // Entry 0 is plain PrintScreen, the one grabbed above; the other three must stay usable.
    EXPECT_FALSE(system->hotKeyStates()[0].active);
    for (std::size_t key = 1; key < 4; ++key)
        EXPECT_TRUE(system->hotKeyStates()[key].active) << key;
    EXPECT_EQ(system->hotKeySummary().toStdString(),
              "PrintScreen: not available (held by another program); Alt+PrintScreen: active; "
              "Shift+PrintScreen: active; Ctrl+PrintScreen: active");
    screen.showWindow({100, 100, 200, 100}, 3, "Known window");
    xdotool({"key", "alt+Print"});
    ASSERT_TRUE(waitForSlides(1));
    EXPECT_EQ(firstDifference(designer.slides[0].picture, patternPicture(200, 100, 3)), "");
}

} // namespace
} // namespace parvello::test
