/*
 * Replaces the screen, the designer, the overlays and the timer with objects that note calls as
 * short texts in a shared log and answer from fields a test sets. Scheduled work and overlay
 * callbacks are kept until the test runs or ends them, so a capture halts at those points and the
 * test can look at it or change the screen. Pictures are cut from an invented screen, so expected
 * pixels can be computed.
 */
#include "capture_fakes.h"

#include "platform/picture_crop.h"

#include <gtest/gtest.h>

namespace parvello::test {

namespace {

std::string text(const ScreenArea& a) {
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
           std::to_string(a.height);
}

} // namespace

// The delay is logged and otherwise ignored: work runs in the order it was queued, whatever its
// delay.
void FakeScheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
    m_log.push_back("wait " + std::to_string(delay.count()));
    m_work.push_back(std::move(work));
}

void FakeScheduler::runNext() {
    ASSERT_FALSE(m_work.empty());
    // Taken out of the queue before it runs, because the work may queue more and must not find
    // itself still at the front.
    auto work = std::move(m_work.front());
    m_work.pop_front();
    work();
}

// Also runs work queued meanwhile, so a chain of waits runs through in one call. Work that always
// queued a successor would keep this from returning.
void FakeScheduler::runAll() {
    while (!m_work.empty())
        runNext();
}

FakeGrabber::FakeGrabber(Log& log) : screen(patterned(64, 48, 1)), m_log(log) {}

Result<ScreenArea> FakeGrabber::virtualScreen() {
    if (!failure.empty())
        return Error{failure};
    return ScreenArea{0, 0, screen.width(), screen.height()};
}

Status FakeGrabber::grabArea(const ScreenArea& area, Picture& into) {
    // A failing grab returns before logging, so a "grab" entry means that a picture was delivered.
    if (!failure.empty())
        return Error{failure};
    m_log.push_back("grab " + text(area));
    into = cropPicture(screen, area);
    return Status::success();
}

Result<std::optional<ScreenArea>> FakeGrabber::activeWindowArea() {
    if (!failure.empty())
        return Error{failure};
    return activeWindow;
}

Result<ScreenPoint> FakeGrabber::pointerPosition() {
    if (!failure.empty())
        return Error{failure};
    return pointer;
}

// The point is just logged; the answer is whatever window the test has set, which may be none.
Result<std::optional<ScreenArea>> FakeGrabber::windowAt(ScreenPoint point) {
    if (!failure.empty())
        return Error{failure};
    m_log.push_back("window at " + std::to_string(point.x) + "," + std::to_string(point.y));
    return windowUnderPointer;
}

Result<Picture> FakeGrabber::chooseInteractively() {
    if (!failure.empty())
        return Error{failure};
    m_log.push_back("choose");
    // This failure comes after the log entry: the dialog was opened and then gave no picture.
    if (!chooseFailure.empty())
        return Error{chooseFailure};
    return chosen;
}

void FakeDesigner::showCountdown(int secondsLeft) {
    m_log.push_back("countdown " + std::to_string(secondsLeft));
}

void FakeDesigner::minimizeApplication() {
    m_log.push_back("minimize");
    // The flag follows the call, so a later request sees the designer as hidden until it is
    // restored.
    visible = false;
}

void FakeDesigner::restoreApplication() {
    m_log.push_back("restore");
    visible = true;
}

void FakeDesigner::setRememberedArea(const RememberedArea& a) {
    m_log.push_back("remember " + std::to_string(a.left) + "," + std::to_string(a.top) + " " +
                    std::to_string(a.width) + "x" + std::to_string(a.height));
    area = a;
}

void FakeDesigner::addSlideFromBitmap(Picture picture) {
    // The size has to be read before the picture is moved into the slides. Both ways of adding
    // share that list and differ just in the log text.
    m_log.push_back("add bitmap " + std::to_string(picture.width()) + "x" +
                    std::to_string(picture.height()));
    slides.push_back(std::move(picture));
}

void FakeDesigner::addSlideFromView(Picture picture) {
    m_log.push_back("add view " + std::to_string(picture.width()) + "x" +
                    std::to_string(picture.height()));
    slides.push_back(std::move(picture));
}

void FakeDesigner::showCaptureError(const std::string& message) {
    m_log.push_back("error " + message);
}

void FakeDesigner::showCaptureStatus(const std::string& message) {
    m_log.push_back("status " + message);
}

void FakeOverlays::showAreaOverlay(Picture frozenScreen, bool captureAtOnce,
                                   const SelectionRect& preset,
                                   std::function<void(AreaOverlayResult)> done) {
    m_log.push_back(captureAtOnce ? "fixed overlay" : "area overlay");
    areaFrozen = std::move(frozenScreen);
    areaAtOnce = captureAtOnce;
    areaPreset = preset;
    // Kept, not called: the capture goes on when the test ends the overlay.
    m_areaDone = std::move(done);
}

void FakeOverlays::showObjectOverlay(const Picture& frozenScreen, const ScreenArea& virtualScreen,
                                     std::function<void(bool)> done) {
    m_log.push_back("object overlay " + text(virtualScreen));
    objectFrozen = frozenScreen;
    m_objectDone = std::move(done);
}

void FakeOverlays::endArea(bool ok, const SelectionRect& selection) {
    ASSERT_TRUE(m_areaDone);
    AreaOverlayResult result{ok, selection, {}};
    // An empty or cancelled selection leaves the result's picture as constructed. Otherwise it is
    // cut from the frozen screen, not from the grabber's current one.
    if (ok && !selection.isEmpty())
        result.picture = cropPicture(areaFrozen, areaOf(selection));
    // The stored callback is cleared before it is called, so it may open a new overlay, and ending
    // the same one twice fails the assertion above.
    std::exchange(m_areaDone, nullptr)(std::move(result));
}

void FakeOverlays::releaseArea(const SelectionRect& selection) {
    endArea(true, selection);
}

void FakeOverlays::endAreaAtOnce() {
    // Accepts the preset unchanged, as an overlay that captures at once does without a drag.
    endArea(true, areaPreset);
}

void FakeOverlays::cancelArea() {
    endArea(false, {});
}

void FakeOverlays::endObject(bool ok) {
    ASSERT_TRUE(m_objectDone);
    std::exchange(m_objectDone, nullptr)(ok);
}

} // namespace parvello::test
