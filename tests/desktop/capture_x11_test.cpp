/*
 * Drives the X11 screen grabber and the global Print Screen keys against a desktop started for
 * each test. A second X connection paints known patterns on the root and on test windows, so a
 * grab can be compared with a computed picture, and it also plays the rival program that holds a
 * key. The grabber and the hot keys each open their own connection to the same display, while
 * xdotool supplies pointer moves and key presses. Key tests register first, send keys next and
 * then collect ids through the handler, because a press made before registration reaches nobody.
 * Window tests use a fixture that adds a window manager, since frames and title bars exist only
 * with one.
 */
#include "capture_test_screen.h"
#include "platform/picture_crop.h"
#include "platform/x11/x11_hot_keys.h"
#include "platform/x11/x11_screen_grabber.h"
#include "support/test_desktop.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace parvello::test {
namespace {

using x11::X11HotKeys;
using x11::X11ScreenGrabber;

// The screen and the keys need no window manager; the tests of windows get one.
class CaptureX11Test : public ::testing::Test {
protected:
    // The pattern is on the root window before a test body starts, so a grab of the bare desktop
    // already has a known answer. The last option is the notification area, which none of these
    // tests needs.
    explicit CaptureX11Test(bool windowManager = false)
        : desktop(TestDesktop::Options{1920, 1080, windowManager, false}) {
        screen.showRootPattern();
    }

    std::unique_ptr<X11ScreenGrabber>
    grabber(X11ScreenGrabber::Transfer transfer = X11ScreenGrabber::Transfer::SharedMemory) {
        // The expectation streams the error text only when opening failed. The caller owns the
        // grabber, and with it the grabber's connection to the display.
        auto opened = X11ScreenGrabber::open(desktop.display(), transfer);
        EXPECT_TRUE(opened.ok()) << opened.error().message;
        return std::move(*opened);
    }

    void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // A failed assertion here leaves this helper, not the test that called it; the test goes
        // on with the failure recorded.
        ASSERT_EQ(desktop.run(argv).exitCode, 0);
    }

    // Declaration order matters: `screen` connects to the display that `desktop` has started, and
    // it is destroyed first, while the server still runs.
    TestDesktop desktop;
    TestScreen screen{desktop.display()};
};

class CaptureX11WindowTest : public CaptureX11Test {
protected:
    CaptureX11WindowTest() : CaptureX11Test(true) {}
};

// Hands key events to the handler until `count` ids came or a second passed without one.
std::vector<int> pressedKeys(X11HotKeys& keys, std::size_t count) {
    std::vector<int> ids;
    // Each call sets its own handler because the lambda refers to this call's vector; ids from an
    // earlier call are not counted again.
    keys.setHandler([&ids](int id) { ids.push_back(id); });
    pollfd poller{keys.eventDescriptor(), POLLIN, 0};
    // Dispatching before the first poll takes events the connection may already have read, which
    // would no longer make the descriptor readable.
    keys.dispatch();
    while (ids.size() < count && poll(&poller, 1, 1000) > 0)
        keys.dispatch();
    // One more round after the count is reached picks up surplus events, so a key reported twice
    // shows as an extra id instead of going unnoticed.
    keys.dispatch();
    return ids;
}

TEST_F(CaptureX11Test, DesktopGrabIsTheScreenWithoutThePointer) {
    xdotool({"mousemove", "500", "400"}); // a software cursor, right over the pattern
    auto grab = grabber();
    EXPECT_EQ(grab->transfer(), X11ScreenGrabber::Transfer::SharedMemory);
    const auto screenArea = grab->virtualScreen();
    ASSERT_TRUE(screenArea.ok());
    EXPECT_EQ(*screenArea, (ScreenArea{0, 0, 1920, 1080}));
    Picture picture;
    ASSERT_TRUE(grab->grabArea(*screenArea, picture));
    EXPECT_EQ(firstDifference(picture, patternPicture(1920, 1080, 0)), "");
}

TEST_F(CaptureX11Test, SharedMemoryAndPlainRequestGiveTheSamePixels) {
    auto shared = grabber(X11ScreenGrabber::Transfer::SharedMemory);
    auto plain = grabber(X11ScreenGrabber::Transfer::Plain);
    ASSERT_EQ(shared->transfer(), X11ScreenGrabber::Transfer::SharedMemory);
    ASSERT_EQ(plain->transfer(), X11ScreenGrabber::Transfer::Plain);
    const Picture whole = patternPicture(1920, 1080, 0);
    // Growing and shrinking areas: the shared segment is reused and grown between grabs.
    const ScreenArea areas[] = {{100, 50, 200, 150},    {0, 0, 1920, 1080},  {1, 1, 1, 1},
                                {1800, 1000, 500, 500}, {-40, -30, 100, 80}, {1900, 10, 21, 7}};
    // Three of the areas leave the screen: of {1800, 1000, 500, 500} only 120 x 80 pixels lie on
    // it, of {-40, -30, 100, 80} only 60 x 50, and {1900, 10, 21, 7} ends one column too far, at
    // 1921.
    for (const ScreenArea& area : areas) {
        Picture a, b;
        ASSERT_TRUE(shared->grabArea(area, a));
        ASSERT_TRUE(plain->grabArea(area, b));
        EXPECT_EQ(firstDifference(a, b), "") << area.x << "," << area.y;
        EXPECT_EQ(firstDifference(a, cropPicture(whole, area)), "") << area.x << "," << area.y;
    }
    // Column 1920 is the first one past the right edge, so nothing of this area is on the screen.
    // That counts as success with a null picture, not as an error.
    Picture outside;
    ASSERT_TRUE(shared->grabArea({1920, 0, 10, 10}, outside));
    EXPECT_TRUE(outside.isNull());
}

TEST_F(CaptureX11WindowTest, ActiveWindowIsTheClientAreaOfTheFocusedWindow) {
    const xcb_window_t window = screen.showWindow({400, 300, 320, 200}, 1, "Known window");
    auto grab = grabber();
    const auto active = grab->activeWindowArea();
    ASSERT_TRUE(active.ok()) << active.error().message;
    // Two layers are checked: the result says whether the question could be answered, the optional
    // inside whether there is an active window. Hence the double dereference below.
    ASSERT_TRUE(active->has_value());
    EXPECT_EQ(**active, screen.insideArea(window));
    EXPECT_NE(**active, screen.frameArea(window)) << "the title bar is not part of it";
    Picture picture;
    ASSERT_TRUE(grab->grabArea(**active, picture));
    EXPECT_EQ(firstDifference(picture, patternPicture(320, 200, 1)), "");
}

TEST_F(CaptureX11WindowTest, WindowUnderAPointIsTheControlOrTheFramedWindow) {
    const xcb_window_t window = screen.showWindow({400, 300, 320, 200}, 1, "Known window");
    const xcb_window_t control = screen.showWindow({20, 30, 100, 40}, 2, "Control", false, window);
    const xcb_window_t popup = screen.showWindow({1200, 700, 90, 60}, 3, "Popup", false);
    const ScreenArea inside = screen.insideArea(window);
    const ScreenArea frame = screen.frameArea(window);
    // Without a title bar the point at frame.y + 2 would fall into the client area, and the title
    // bar case would prove nothing.
    ASSERT_LT(frame.y, inside.y) << "the window manager put no title bar on the window";
    auto grab = grabber();
    const struct {
        ScreenPoint point;
        std::optional<ScreenArea> expected;
    } cases[] = {
        {{inside.x + 25, inside.y + 35}, screen.insideArea(control)},
        {{inside.x + 300, inside.y + 150}, frame},
        {{inside.x + 150, frame.y + 2}, frame}, // the title bar
        {{1210, 710}, screen.insideArea(popup)},
        {{50, 900}, std::nullopt}, // the bare desktop
    };
    // The first point is 5 pixels inside the control, which starts at (20, 30) in the window; the
    // second lies beyond its far corner at (120, 70), so the whole frame is expected.
    for (const auto& c : cases) {
        const auto found = grab->windowAt(c.point);
        ASSERT_TRUE(found.ok()) << found.error().message;
        EXPECT_EQ(*found, c.expected) << c.point.x << "," << c.point.y;
    }
    Picture picture;
    ASSERT_TRUE(grab->grabArea(screen.insideArea(control), picture));
    EXPECT_EQ(firstDifference(picture, patternPicture(100, 40, 2)), "");
}

TEST_F(CaptureX11Test, WithoutAWindowManagerTheFocusedWindowIsTheActiveOne) {
    const xcb_window_t window = screen.showWindow({300, 200, 240, 160}, 1, "Program", false);
    const xcb_window_t control = screen.showWindow({10, 10, 50, 20}, 2, "Control", false, window);
    auto grab = grabber();
    // This focus value names no particular window, so there is no active one to report.
    screen.focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    auto active = grab->activeWindowArea();
    ASSERT_TRUE(active.ok());
    EXPECT_EQ(*active, std::nullopt);

    screen.focus(control); // a control inside the program has the focus
    active = grab->activeWindowArea();
    ASSERT_TRUE(active.ok());
    ASSERT_TRUE(active->has_value());
    // The answer is the top-level program window, not the 50 x 20 control that holds the focus.
    EXPECT_EQ(**active, (ScreenArea{300, 200, 240, 160}));
    Picture picture;
    ASSERT_TRUE(grab->grabArea(**active, picture));
    // The control covers part of its parent, so the expected picture is put together from two
    // patterns: pixel (0, 0) of the control lands at (10, 10), its last one, (49, 19), at (59,
    // 29).
    Picture expected = patternPicture(240, 160, 1);
    const Picture inner = patternPicture(50, 20, 2);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            expected.setPixel(10 + x, 10 + y, inner.pixel(x, y));
    EXPECT_EQ(firstDifference(picture, expected), "");
}

TEST_F(CaptureX11Test, PointerPositionIsWhereXdotoolPutIt) {
    xdotool({"mousemove", "321", "123"});
    const auto pointer = grabber()->pointerPosition();
    ASSERT_TRUE(pointer.ok());
    EXPECT_EQ(*pointer, (ScreenPoint{321, 123}));
}

TEST_F(CaptureX11Test, HotKeysArriveWhateverLockKeysAreLit) {
    auto opened = X11HotKeys::open(desktop.display());
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    X11HotKeys& keys = **opened;
    // The default chord is the bare Print key, as the first press below shows. The ids are the
    // caller's own numbers and come back through the handler.
    ASSERT_TRUE(keys.registerHotKey(223, {}));
    ASSERT_TRUE(keys.registerHotKey(224, {HotKeyChord::Key::PrintScreen, HotKeyModifier::Alt}));

    xdotool({"key", "Print"});
    EXPECT_EQ(pressedKeys(keys, 1), std::vector<int>{223});
    xdotool({"key", "alt+Print"});
    EXPECT_EQ(pressedKeys(keys, 1), std::vector<int>{224});
    xdotool({"key", "shift+Print", "ctrl+Print"}); // not ours
    EXPECT_EQ(pressedKeys(keys, 1), std::vector<int>{});

    // X matches a key grab against the exact modifier state, and lit lock keys are part of that
    // state. A grab for the bare key alone would miss these presses.
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "Print", "alt+Print"});
    EXPECT_EQ(pressedKeys(keys, 2), (std::vector<int>{223, 224}));
    xdotool({"key", "Caps_Lock"});
    xdotool({"key", "Print", "alt+Print"});
    EXPECT_EQ(pressedKeys(keys, 2), (std::vector<int>{223, 224}));
    xdotool({"key", "Num_Lock", "Caps_Lock"});

    // Held down long enough for the keyboard to repeat, the key still counts once.
    xdotool({"keydown", "Print", "sleep", "1.2", "keyup", "Print"});
    // Two ids are asked for although one is expected, so the wait runs its full second and a
    // repeated press would be seen.
    EXPECT_EQ(pressedKeys(keys, 2), std::vector<int>{223});

    keys.unregisterHotKey(223);
    xdotool({"key", "Print", "alt+Print"});
    EXPECT_EQ(pressedKeys(keys, 2), std::vector<int>{224});
}

TEST_F(CaptureX11Test, AKeyAnotherProgramHoldsIsReportedAndTheOtherStillWorks) {
    // The test screen is a separate X client, and the server refuses a second client the same key
    // with the same modifiers. Alt+Print is another combination and stays free.
    ASSERT_TRUE(screen.grabPrintScreen(0));
    auto opened = X11HotKeys::open(desktop.display());
    ASSERT_TRUE(opened.ok());
    X11HotKeys& keys = **opened;
    const Status printScreen = keys.registerHotKey(223, {});
    ASSERT_FALSE(printScreen);
    EXPECT_EQ(printScreen.error().message, "held by another program");
    EXPECT_TRUE(keys.registerHotKey(224, {HotKeyChord::Key::PrintScreen, HotKeyModifier::Alt}));
    xdotool({"key", "alt+Print"});
    EXPECT_EQ(pressedKeys(keys, 1), std::vector<int>{224});
}

TEST_F(CaptureX11Test, KeysAreGivenBackWhenTheObjectGoes) {
    {
        auto opened = X11HotKeys::open(desktop.display());
        ASSERT_TRUE(opened.ok());
        ASSERT_TRUE((*opened)->registerHotKey(223, {}));
        // The refusal shows that the key is really held; the grab after the block then succeeds
        // only because destroying the object released it.
        EXPECT_FALSE(screen.grabPrintScreen(0));
    }
    EXPECT_TRUE(screen.grabPrintScreen(0));
}

} // namespace
} // namespace parvello::test
