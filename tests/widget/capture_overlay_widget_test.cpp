/*
 * Drives the two capture overlays with made-up mouse and key events over a synthetic 400 x 300
 * picture, and checks what they paint, select and report. A global test environment supplies the
 * QApplication that these widgets need. The events are sent straight to the widget, while timers
 * and scheduled repaints advance only when a test calls pump. The picture gives each position its
 * own colour, so a crop or repaint that is off by one pixel shows. The remaining tests cover the
 * hand cursor and the messages given when no desktop session is available.
 */
#include "capture/capture_system.h"
#include "capture/capture_the_object.h"
#include "capture/capture_the_rect.h"
#include "capture/frame_pattern.h"
#include "capture/pointing_hand_cursor.h"
#include "capture/unavailable_platform.h"
#include "platform/picture_crop.h"
#include "support/recording_designer.h"
#include "ui/picture_view_image.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace parvello {
namespace {

// Creates the application after main has started and destroys it before the process exits, not
// during static initialisation or destruction, where Qt widgets and pixmaps must not be used.
class OffscreenApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // A platform chosen by the caller is respected. The variable has to be set before the
        // QApplication is built, because Qt picks its platform plugin in that constructor.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { application.reset(); }

private:
    std::unique_ptr<QApplication> application;
    // QApplication keeps a reference to argc and uses argv during its whole life, so both are
    // members and not locals of SetUp. TearDown resets the application before they go.
    int argc = 1;
    char name[16] = "capture_widget";
    char* argv[2] = {name, nullptr};
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so it is not deleted here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

// The first two components hold the low eight bits of x and y, the third the bits above them.
// Pixel (300, 260) becomes 44, 4 and 1 | 1 << 2 = 5, so it differs from (44, 4), which has 0
// there.
Picture screenPicture() {
    Picture picture(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                              static_cast<std::uint8_t>((x >> 8) | (y >> 8) << 2)});
    return picture;
}

// Runs the event loop for at least the given time, so timers fire and posted paint events are
// delivered. The short sleep keeps the wait from using a whole processor.
void pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Delivers the event synchronously; the widget has handled it when this returns. button is the one
// that changed, held the state after the change, as Qt defines them.
void mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// In a press the new button already counts as held, so it is added to the others.
void press(QWidget& w, QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::MouseButtons held = {}) {
    mouse(w, QEvent::MouseButtonPress, at, b, held | b);
}
// A move has no button of its own; Qt expects NoButton here and the dragging button in held.
void move(QWidget& w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    mouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
// In a release the button no longer counts as held, so held names just those still down.
void release(QWidget& w, QPoint at, Qt::MouseButton b = Qt::LeftButton,
             Qt::MouseButtons held = {}) {
    mouse(w, QEvent::MouseButtonRelease, at, b, held);
}
void key(QWidget& w, int code) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// The area overlay over a 400 x 300 "monitor", with what it reported when it ended.
struct AreaOverlay {
    AreaOverlay() : form(screenPicture(), QRect(0, 0, 400, 300)) {
        QObject::connect(&form, &CaptureRectForm::finished, [this](bool ok) { result = ok; });
        form.show();
    }
    CaptureRectForm form;
    // Empty while the overlay is running, then the value that finished carried. This keeps "not
    // ended" apart from "cancelled".
    std::optional<bool> result;
};

TEST(CaptureRectForm, DrawsTheDashedFrameOverTheFrozenPictureAndNothingElse) {
    AreaOverlay overlay;
    press(overlay.form, {300, 200});
    // Two moves, so the frame drawn for the first corner must have vanished when the second one is
    // shown.
    move(overlay.form, {200, 120});
    move(overlay.form, {100, 50});
    const QImage shown = overlay.form.grab().toImage();
    // The frame's dashes move with the phase. It is read straight after the grab, with no event
    // processing between, so it is the phase that was painted.
    const std::uint8_t phase = overlay.form.framePhase();
    ASSERT_EQ(shown.size(), QSize(400, 300));

    const Picture picture = screenPicture();
    QImage expected = imageView(picture).convertToFormat(QImage::Format_RGB32);
    // The expected picture is the frozen one with the frame's pixels set on top; the corners are
    // passed as pressed first, current second.
    for (const FramePixel& p : framePixels({300, 200}, {100, 50}, phase))
        expected.setPixel(p.x, p.y, p.red ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
    int differences = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y) && ++differences < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(differences, 0);
    EXPECT_FALSE(overlay.result.has_value());
}

TEST(CaptureRectForm, AMoveRepaintsOnlyTheBandsOfTheOldAndTheNewFrame) {
    AreaOverlay overlay;
    press(overlay.form, {100, 50});
    move(overlay.form, {300, 200});
    // Lets the paints of showing and of the first drag finish, so the spy sees just what follows
    // the next move.
    pump(150);

    QRegion painted;
    struct PaintSpy : QObject {
        QRegion* region;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                *region += static_cast<QPaintEvent*>(event)->region();
            // Returning false passes the event on, so the form still paints as usual.
            return false;
        }
    } spy;
    spy.region = &painted;
    overlay.form.installEventFilter(&spy);
    move(overlay.form, {320, 230});
    // Repaints are scheduled rather than done inside the move, so the loop has to run before the
    // region is complete.
    pump(150);
    overlay.form.removeEventFilter(&spy);

    QRegion bands;
    // The pressed corner stays at (100, 50), while the moving one is taken at its old and its new
    // place: the old frame must be wiped and the new one drawn. A band is the outer rectangle
    // without its inner one.
    for (ScreenPoint corner : {ScreenPoint{300, 200}, ScreenPoint{320, 230}}) {
        const FrameBand band = frameBand({100, 50}, corner);
        bands += QRegion(band.outer.x, band.outer.y, band.outer.width, band.outer.height) -
                 QRegion(band.inner.x, band.inner.y, band.inner.width, band.inner.height);
    }
    // An empty region would pass the next check too, so it is ruled out first.
    EXPECT_FALSE(painted.isEmpty());
    EXPECT_TRUE((painted - bands).isEmpty()) << "painted outside the frame's bands";
    // Points on the two frames, among them (300, 120) on the old right edge and (200, 200) on the
    // old bottom edge.
    for (const QPoint p : {QPoint(100, 50), QPoint(299, 199), QPoint(319, 229), QPoint(320, 230),
                           QPoint(300, 120), QPoint(200, 200)})
        EXPECT_TRUE(painted.contains(p)) << p.x() << "," << p.y();
    // One point inside both frames and two outside both; repainting the full bounding rectangle
    // would fail on the first.
    for (const QPoint p : {QPoint(200, 120), QPoint(50, 20), QPoint(350, 280)})
        EXPECT_FALSE(painted.contains(p)) << p.x() << "," << p.y();
}

// A sequence of left-button events and the selection expected after it, given as left, top, right
// and bottom.
struct ReleaseCase {
    const char* name;
    std::vector<std::pair<QEvent::Type, QPoint>> leftButtonSteps;
    SelectionRect selection;
};

// Right and bottom are not part of the picture: a drag from (10, 10) to (11, 11) selects a single
// pixel. The direction of the drag does not matter, and the corner comes from the last move, not
// from the release.
TEST(CaptureRectForm, TheRectangleOfALeftDragWithExclusiveRightAndBottomEdges) {
    const ReleaseCase cases[] = {
        {"up and left",
         {{QEvent::MouseButtonPress, {300, 200}},
          {QEvent::MouseMove, {100, 50}},
          {QEvent::MouseButtonRelease, {100, 50}}},
         {100, 50, 300, 200}},
        {"down and right",
         {{QEvent::MouseButtonPress, {100, 50}},
          {QEvent::MouseMove, {300, 200}},
          {QEvent::MouseButtonRelease, {300, 200}}},
         {100, 50, 300, 200}},
        {"one pixel right and down",
         {{QEvent::MouseButtonPress, {10, 10}},
          {QEvent::MouseMove, {11, 11}},
          {QEvent::MouseButtonRelease, {11, 11}}},
         {10, 10, 11, 11}},
        {"the release point is not used",
         {{QEvent::MouseButtonPress, {20, 30}},
          {QEvent::MouseMove, {150, 120}},
          {QEvent::MouseButtonRelease, {390, 290}}},
         {20, 30, 150, 120}},
        {"a click without a drag",
         {{QEvent::MouseButtonPress, {40, 60}}, {QEvent::MouseButtonRelease, {40, 60}}},
         {40, 60, 40, 60}},
        {"a drag along one row",
         {{QEvent::MouseButtonPress, {40, 60}},
          {QEvent::MouseMove, {90, 60}},
          {QEvent::MouseButtonRelease, {90, 60}}},
         {40, 60, 90, 60}},
    };
    const Picture picture = screenPicture();
    for (const ReleaseCase& c : cases) {
        // A new overlay for each case, because a release ends it.
        AreaOverlay overlay;
        for (const auto& [type, at] : c.leftButtonSteps)
            mouse(overlay.form, type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
        // Even an empty selection ends as true; the caller recognises it by the null image.
        ASSERT_EQ(overlay.result, true) << c.name;
        EXPECT_EQ(overlay.form.selection(), c.selection) << c.name;
        EXPECT_EQ(overlay.form.capturedImage(), cropPicture(picture, areaOf(c.selection)))
            << c.name;
        // A click gives no width and no height, a drag along one row gives no height. In both
        // cases there is nothing to crop.
        EXPECT_EQ(overlay.form.capturedImage().isNull(), c.selection.isEmpty()) << c.name;
        EXPECT_FALSE(overlay.form.isVisible()) << c.name;
    }
}

TEST(CaptureRectForm, OtherButtonsAndKeysDoNotEndIt) {
    AreaOverlay overlay;
    press(overlay.form, {50, 50});
    move(overlay.form, {150, 150});
    press(overlay.form, {200, 100}, Qt::RightButton, Qt::LeftButton); // restarts the selection
    release(overlay.form, {200, 100}, Qt::RightButton, Qt::LeftButton);
    // Released with the left button still down, so the drag goes on.
    release(overlay.form, {200, 100}, Qt::MiddleButton, Qt::LeftButton);
    key(overlay.form, Qt::Key_Escape);
    key(overlay.form, Qt::Key_Return);
    move(overlay.form, {260, 20}, Qt::NoButton); // no button held: no frame
    EXPECT_FALSE(overlay.result.has_value());
    EXPECT_TRUE(overlay.form.isVisible());
    // Both corners sit at the right button's press, which shows that neither the keys nor the move
    // without a button changed the selection.
    EXPECT_EQ(overlay.form.selection(), (SelectionRect{200, 100, 200, 100}));

    // The left button counts as held again, so the drag continues from the restarted corner (200,
    // 100) and not from (50, 50).
    move(overlay.form, {240, 130});
    release(overlay.form, {240, 130});
    ASSERT_EQ(overlay.result, true);
    EXPECT_EQ(overlay.form.selection(), (SelectionRect{200, 100, 240, 130}));
}

// Closing without a release still has to emit finished, or whoever waits for the result would wait
// on.
TEST(CaptureRectForm, ClosingItByOtherMeansCancels) {
    AreaOverlay overlay;
    overlay.form.close();
    EXPECT_EQ(overlay.result, false);
}

TEST(CaptureRectForm, FixedAreaIsTakenOnTheFirstTickWithoutMouseInput) {
    const struct {
        // The preset names edges, the expected area a position and a size: 10, 20, 110, 70 is an
        // area 100 wide and 50 high.
        SelectionRect preset;
        ScreenArea picture;
    } cases[] = {
        {{10, 20, 110, 70}, {10, 20, 100, 50}},
        {{110, 20, 10, 70}, {}},                    // Right before Left
        {{380, 280, 450, 350}, {380, 280, 20, 20}}, // cut at the monitor's edge
    };
    for (const auto& c : cases) {
        AreaOverlay overlay;
        overlay.form.setCaptureAtOnce(c.preset);
        pump(50);
        EXPECT_FALSE(overlay.result.has_value()) << "ended before its first tick";
        // Waits in small steps for up to about half a second and stops soon after the result
        // arrives, so that a second tick would show in the phase checked below.
        for (int i = 0; i < 50 && !overlay.result; ++i)
            pump(10);
        ASSERT_EQ(overlay.result, true);
        EXPECT_EQ(overlay.form.framePhase(), 32) << "one tick, not more";
        // The selection keeps the preset as given, even when reversed or beyond the monitor. Only
        // the image is cut: 380 to 450 leaves the 20 columns up to 400.
        EXPECT_EQ(overlay.form.selection(), c.preset);
        EXPECT_EQ(overlay.form.capturedImage(), cropPicture(screenPicture(), c.picture));
    }
}

TEST(CaptureObjectForm, ShowsTheFrozenScreenAndEndsOnAnyButtonRelease) {
    const QImage frozen = imageView(screenPicture()).convertToFormat(QImage::Format_RGB32);
    // A form ends with its first release, so each button gets its own.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        CaptureObjectForm form(screenPicture(), QRect(0, 0, 400, 300));
        std::optional<bool> result;
        QObject::connect(&form, &CaptureObjectForm::finished, [&](bool ok) { result = ok; });
        form.show();
        // Unlike the area overlay, this one draws nothing over the picture, so the grab must be
        // identical.
        EXPECT_EQ(form.grab().toImage().convertToFormat(QImage::Format_RGB32), frozen);
        press(form, {30, 40}, button);
        key(form, Qt::Key_Escape);
        EXPECT_FALSE(result.has_value());
        // The release is away from the press, which shows that it need not be a click on one spot.
        release(form, {300, 200}, button);
        EXPECT_EQ(result, true);
        EXPECT_FALSE(form.isVisible());
    }
    // Closing is tried on a further form, since the ones above have already reported true.
    CaptureObjectForm form(screenPicture(), QRect(0, 0, 400, 300));
    std::optional<bool> result;
    QObject::connect(&form, &CaptureObjectForm::finished, [&](bool ok) { result = ok; });
    form.show();
    form.close();
    EXPECT_EQ(result, false);
}

TEST(PointingHandCursor, IsA32PixelHandPointingFromItsTopLeftPixel) {
    const QCursor cursor = pointingHandCursor();
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    const QImage shape = cursor.bitmap().toImage().convertToFormat(QImage::Format_RGB32);
    // In a Qt cursor mask the set bits, which convert to black, are opaque and the white ones
    // transparent.
    const QImage mask = cursor.mask().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shape.size(), QSize(32, 32));
    ASSERT_EQ(mask.size(), QSize(32, 32));
    // Black and opaque at the hot spot, transparent in the far corners.
    EXPECT_EQ(shape.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(mask.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(mask.pixel(31, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mask.pixel(0, 31), qRgb(255, 255, 255));
    int opaque = 0, white = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (mask.pixel(x, y) == qRgb(0, 0, 0)) {
                ++opaque;
                // The comparison adds one when it holds. White is counted only where the mask is
                // opaque, because transparent pixels may have that colour without being seen.
                white += shape.pixel(x, y) == qRgb(255, 255, 255);
            }
    EXPECT_GT(opaque, 200);
    EXPECT_GT(white, 100) << "a white hand with a black outline";
}

// Without a desktop session every capture says why it cannot work, and the keys say so too.
class MessageDesigner final : public test::RecordingDesigner {
public:
    // The designer claims to be visible, so a zero count of minimizing cannot be put down to a
    // window that was hidden anyway.
    bool isDesignerVisible() const override { return true; }
    void minimizeApplication() override { ++minimized; }
    void restoreApplication() override { ++restored; }
    // Pictures are dropped and only counted; the test needs to know that none arrived.
    void addSlideFromBitmap(Picture) override { ++slides; }
    void addSlideFromView(Picture) override { ++slides; }
    int minimized = 0, restored = 0, slides = 0;
};

TEST(CaptureSystem, OutsideADesktopSessionEveryCaptureSaysItNeedsOne) {
    // Qt draws offscreen here, which is no desktop a capture could read.
    qunsetenv("XDG_SESSION_TYPE");
    CapturePlatform platform = openCapturePlatform();
    // The failure comes back as a result holding a message, and the same text is expected again
    // from the capture system below. The grabber is asked first because the platform is moved away
    // afterwards.
    const auto screen = platform.grabber->virtualScreen();
    ASSERT_FALSE(screen.ok());
    EXPECT_EQ(screen.error().message, "Screen capture needs an X11 or Wayland desktop session");

    MessageDesigner designer;
    CaptureSystem capture(designer, std::move(platform));
    // Three keys repeat the reason given by the grabber; the scrolling capture on Shift gives its
    // own, because it depends on X11.
    EXPECT_EQ(
        capture.hotKeySummary().toStdString(),
        "PrintScreen: not available (Screen capture needs an X11 or Wayland desktop session); "
        "Alt+PrintScreen: not available (Screen capture needs an X11 or Wayland desktop session); "
        "Shift+PrintScreen: not available (scrolling capture needs X11); "
        "Ctrl+PrintScreen: not available (Screen capture needs an X11 or Wayland desktop session)");
    for (CaptureKind kind : {CaptureKind::Desktop, CaptureKind::Area}) {
        // Cleared for each kind, so the comparison demands exactly one message per attempt.
        designer.messages.clear();
        capture.run(kind);
        EXPECT_EQ(designer.messages, std::vector<std::string>{
                                         "Screen capture needs an X11 or Wayland desktop session"});
        // A failed capture must give up its busy state, or a later one might be held back.
        EXPECT_FALSE(capture.commands().isBusy());
    }
    EXPECT_EQ(designer.slides, 0);
    EXPECT_EQ(designer.minimized, 0) << "the designer stays where it is";
}

} // namespace
} // namespace parvello
