/*
 * Runs each capture as a chain of short steps joined by scheduler and overlay callbacks, so the
 * event loop is not held up during the waits. run() checks the request and records its kind,
 * begin() picks the path for that kind, and the path ends in finish(), directly or through fail().
 * The steps share their state through members, which works because m_busy admits one capture at a
 * time. The callbacks hold a bare this, so the object must outlive whatever is still pending.
 */
#include "capture/capture_commands.h"

#include <utility>

namespace parvello {

CaptureCommands::CaptureCommands(ScreenGrabber& grabber, CaptureDesigner& designer,
                                 CaptureOverlays& overlays, Scheduler& scheduler)
    : m_grabber(grabber), m_designer(designer), m_overlays(overlays), m_scheduler(scheduler) {}

// The PrintScreen choice is read at each press, so a changed option applies to the next one.
CaptureCommands::Start CaptureCommands::hotKey(int id) {
    const std::optional<CaptureKind> kind = hotKeyKind(id, m_designer.printScreenChoice());
    return kind ? run(*kind) : Start::Nothing;
}

// A null pointer makes run() refuse scrolling captures with the given text. The object is not
// owned here and must stay alive while it is set.
void CaptureCommands::setScrolling(ScrollingCapture* scrolling, std::string unavailable) {
    m_scrolling = scrolling;
    m_scrollingUnavailable = std::move(unavailable);
}

// Each refusal returns before the capture state changes or the designer is minimised, so there is
// nothing to undo.
CaptureCommands::Start CaptureCommands::run(CaptureKind kind) {
    // A request during a wait or over an overlay would disturb the capture under way.
    if (m_busy)
        return Start::Busy;
    if (kind == CaptureKind::Scrolling && !m_scrolling) {
        m_designer.showCaptureError(m_scrollingUnavailable);
        return Start::Unavailable;
    }
    if (m_designer.isSlideListLocked()) {
        // A hot key pressed now would otherwise seem to do nothing at all.
        m_designer.showCaptureStatus(LockedMessage);
        return Start::SlideListLocked;
    }
    // Without a readable screen (no X11 session) the user hears why at once, and the designer
    // does not blink away and back for nothing.
    if (Result<ScreenArea> screen = m_grabber.virtualScreen(); !screen) {
        m_designer.showCaptureError(screen.error().message);
        return Start::Unavailable;
    }
    // From here on, a path that ends without finish() would leave every later request answered
    // with Busy.
    m_busy = true;
    m_kind = kind;
    // Lets finish() bring the designer back only if it was on screen before.
    m_designerWasVisible = m_designer.isDesignerVisible();
    m_counted = false;
    if (m_designerWasVisible)
        m_designer.minimizeApplication();

    if (const int delay = m_designer.captureDelaySeconds(); delay > 0)
        countDown(delay);
    else
        begin();
    return Start::Started;
}

// A delay of 3 shows 3, 2, 1 and 0 a second apart and begins in the same call that shows 0, so the
// wait is three seconds.
void CaptureCommands::countDown(int secondsLeft) {
    m_designer.showCountdown(secondsLeft);
    if (secondsLeft == 0) {
        // The countdown's own window has just gone: what was under it repaints first.
        m_counted = true;
        return begin();
    }
    m_scheduler.after(std::chrono::seconds(1), [this, secondsLeft] { countDown(secondsLeft - 1); });
}

void CaptureCommands::begin() {
    switch (m_kind) {
    case CaptureKind::Area:
    case CaptureKind::FixedArea:
    case CaptureKind::Scrolling:
        m_scheduler.after(SettleTime, [this] { openAreaOverlay(); });
        break;
    case CaptureKind::Object:
        // Where windows cannot be found by position, the desktop's dialog has the user point.
        if (m_grabber.choosesInteractively())
            addWholeSource();
        else
            m_scheduler.after(SettleTime, [this] { openObjectOverlay(); });
        break;
    case CaptureKind::ActiveWindow:
    case CaptureKind::Desktop:
        // If the designer was hidden and no countdown was shown, nothing has to repaint. The
        // capture then runs inside run() and is over before that returns Started.
        if (m_designerWasVisible || m_counted)
            m_scheduler.after(SettleTime, [this] { addWholeSource(); });
        else
            addWholeSource();
        break;
    }
}

void CaptureCommands::openAreaOverlay() {
    const ScreenArea primary = m_overlays.primaryScreen();
    Result<Picture> frozen = grabArea(m_grabber, primary);
    if (!frozen)
        return fail(frozen.error().message);
    const bool captureAtOnce = m_kind == CaptureKind::FixedArea;
    // A fixed area is worked out afresh from the designer's boxes; the other kinds hand the
    // overlay the last area as it stands.
    if (captureAtOnce)
        m_lastArea = fixedAreaSelection(m_designer.rememberedArea());
    m_overlays.showAreaOverlay(
        std::move(*frozen), captureAtOnce, m_lastArea,
        [this](AreaOverlayResult result) { areaOverlayEnded(std::move(result)); });
}

void CaptureCommands::areaOverlayEnded(AreaOverlayResult result) {
    if (!result.ok)
        return finish();
    if (m_kind == CaptureKind::Scrolling) {
        // A dragged area scrolls as it is; a click without dragging picks the window there.
        const ScreenArea primary = m_overlays.primaryScreen();
        // The selection counts from the primary monitor's corner, while the grabber works in
        // whole-screen coordinates. With the primary monitor at x 1920, an area at x 100 moves to
        // 2020.
        ScreenArea area = areaOf(result.selection);
        area.x += primary.x;
        area.y += primary.y;
        if (area.isEmpty()) {
            const ScreenPoint point{primary.x + result.selection.Left,
                                    primary.y + result.selection.Top};
            Result<std::optional<ScreenArea>> window = m_grabber.windowAt(point);
            if (!window)
                return fail(window.error().message);
            // No window at that point ends the capture quietly, as a cancelled overlay does.
            if (!*window)
                return finish();
            area = **window;
        }
        Result<ScreenArea> screen = m_grabber.virtualScreen();
        if (!screen)
            return fail(screen.error().message);
        // Cuts off what lies outside the screen: on one 1920 wide starting at 0, a window at x
        // 1800 that is 400 wide keeps 120 pixels.
        area = intersect(area, *screen);
        if (area.isEmpty())
            return finish();
        return m_scheduler.after(SettleTime, [this, area] { startScrolling(area); });
    }
    // Parked in a member until the wait is over; m_busy keeps another capture from replacing it
    // meanwhile.
    m_areaResult = std::move(result);
    m_scheduler.after(SettleTime, [this] { addAreaPicture(); });
}

void CaptureCommands::addAreaPicture() {
    if (!m_areaResult.picture.isNull())
        m_designer.addSlideFromBitmap(std::move(m_areaResult.picture));
    // A fixed area came from the designer's boxes, so only a dragged one is written back to them.
    if (m_kind == CaptureKind::Area) {
        m_lastArea = m_areaResult.selection;
        m_designer.setRememberedArea(rememberArea(m_lastArea));
    }
    m_areaResult = {};
    finish();
}

void CaptureCommands::openObjectOverlay() {
    Result<ScreenArea> screen = m_grabber.virtualScreen();
    if (!screen)
        return fail(screen.error().message);
    if (Status grabbed = m_grabber.grabArea(*screen, m_frozenScreen); !grabbed)
        return fail(grabbed.error().message);
    m_frozenArea = *screen;
    // The picture and its area are members, so they last beyond this call while the overlay is
    // open; finish() releases the picture.
    m_overlays.showObjectOverlay(m_frozenScreen, m_frozenArea,
                                 [this](bool ok) { objectOverlayEnded(ok); });
}

void CaptureCommands::objectOverlayEnded(bool ok) {
    if (!ok)
        return finish();
    // The overlay is gone after the wait, so the window under the pointer is the user's.
    m_scheduler.after(SettleTime, [this] { addObjectPicture(); });
}

// The pointer is read after the wait, so the window is the one under it now, not where it was when
// the overlay ended.
void CaptureCommands::addObjectPicture() {
    Result<ScreenPoint> pointer = m_grabber.pointerPosition();
    if (!pointer)
        return fail(pointer.error().message);
    Result<std::optional<ScreenArea>> window = m_grabber.windowAt(*pointer);
    if (!window)
        return fail(window.error().message);
    if (*window) {
        // The frozen picture only served for pointing: a window that changed while the overlay
        // was up is taken as it looks now, like every other capture.
        Result<Picture> picture = grabArea(m_grabber, **window);
        if (!picture)
            return fail(picture.error().message);
        if (!picture->isNull())
            m_designer.addSlideFromBitmap(std::move(*picture));
    }
    finish();
}

// Object captures come here only when the grabber has the user choose, so they leave through the
// first branch. A desktop capture never asks, since it needs no choice.
void CaptureCommands::addWholeSource() {
    if (m_kind != CaptureKind::Desktop && m_grabber.choosesInteractively())
        return addChosenPicture();
    ScreenArea source;
    if (m_kind == CaptureKind::Desktop) {
        Result<ScreenArea> screen = m_grabber.virtualScreen();
        if (!screen)
            return fail(screen.error().message);
        source = *screen;
    } else {
        Result<std::optional<ScreenArea>> active = m_grabber.activeWindowArea();
        if (!active)
            return fail(active.error().message);
        // Without an active window there is nothing to take, and the capture ends with neither
        // slide nor error.
        if (!*active)
            return finish();
        source = **active;
    }
    Result<Picture> picture = grabArea(m_grabber, source);
    if (!picture)
        return fail(picture.error().message);
    if (!picture->isNull())
        m_designer.addSlideFromView(std::move(*picture));
    finish();
}

void CaptureCommands::addChosenPicture() {
    Result<Picture> picture = m_grabber.chooseInteractively();
    if (!picture)
        return fail(picture.error().message);
    // An object becomes a slide in the same way as one picked through the overlay; an active
    // window keeps the property page as it is.
    if (m_kind == CaptureKind::Object)
        m_designer.addSlideFromBitmap(std::move(*picture));
    else
        m_designer.addSlideFromView(std::move(*picture));
    finish();
}

void CaptureCommands::startScrolling(const ScreenArea& area) {
    m_scrolling->start(area, m_designer.scrollSettings(),
                       [this](ScrollOutcome outcome) { scrollingEnded(std::move(outcome)); });
}

// An outcome may carry both a picture and an error: what was captured so far still becomes a slide
// before the error is shown.
void CaptureCommands::scrollingEnded(ScrollOutcome outcome) {
    if (!outcome.picture.isNull())
        m_designer.addSlideFromBitmap(std::move(outcome.picture));
    if (!outcome.error.empty())
        return fail(outcome.error);
    // The designer is restored before the note goes to its status line.
    finish();
    if (!outcome.note.empty())
        m_designer.showCaptureStatus(outcome.note);
}

void CaptureCommands::fail(const std::string& message) {
    // The designer comes back first, so the message is not shown over a minimised program.
    finish();
    m_designer.showCaptureError(message);
}

// The common end of every capture, including cancelled and failed ones. m_busy is cleared last, so
// a request that arrives while the designer is being restored is still turned away.
void CaptureCommands::finish() {
    m_frozenScreen = {};
    if (m_designerWasVisible)
        m_designer.restoreApplication();
    m_designerWasVisible = false;
    m_busy = false;
}

} // namespace parvello
