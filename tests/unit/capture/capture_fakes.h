#pragma once

// Stand-ins for the screen, the designer, the overlays and the clock, recording what the capture
// commands ask of them in one log so tests can check the order of events.

#include "capture/capture_designer.h"
#include "capture/capture_overlays.h"
#include "capture/scheduler.h"
#include "platform/screen_grabber.h"
#include "support/patterned_picture.h"

#include <deque>
#include <string>
#include <vector>

namespace parvello::test {

using Log = std::vector<std::string>;

class FakeScheduler final : public Scheduler {
public:
    explicit FakeScheduler(Log& log) : m_log(log) {}
    void after(std::chrono::milliseconds delay, std::function<void()> work) override;
    bool pending() const { return !m_work.empty(); }
    // Runs the oldest waiting work.
    void runNext();
    // Runs work until nothing waits any more.
    void runAll();

private:
    Log& m_log;
    std::deque<std::function<void()>> m_work;
};

class FakeGrabber final : public ScreenGrabber {
public:
    explicit FakeGrabber(Log& log);
    Result<ScreenArea> virtualScreen() override;
    Status grabArea(const ScreenArea& area, Picture& into) override;
    Result<std::optional<ScreenArea>> activeWindowArea() override;
    Result<ScreenPoint> pointerPosition() override;
    Result<std::optional<ScreenArea>> windowAt(ScreenPoint point) override;
    bool choosesInteractively() const override { return interactive; }
    Result<Picture> chooseInteractively() override;

    Picture screen; // the live screen, at (0, 0)
    std::optional<ScreenArea> activeWindow;
    ScreenPoint pointer;
    std::optional<ScreenArea> windowUnderPointer;
    std::string failure; // every call fails with it when set
    bool interactive = false;
    Picture chosen; // what the user picks in the desktop's dialog
    std::string chooseFailure;

private:
    Log& m_log;
};

class FakeDesigner final : public CaptureDesigner {
public:
    explicit FakeDesigner(Log& log) : m_log(log) {}
    bool isDesignerVisible() const override { return visible; }
    void minimizeApplication() override;
    void restoreApplication() override;
    bool isSlideListLocked() const override { return slideListLocked; }
    int printScreenChoice() const override { return rdcapt; }
    RememberedArea rememberedArea() const override { return area; }
    void setRememberedArea(const RememberedArea& a) override;
    int captureDelaySeconds() const override { return delay; }
    void showCountdown(int secondsLeft) override;
    void addSlideFromBitmap(Picture picture) override;
    void addSlideFromView(Picture picture) override;
    void showCaptureError(const std::string& message) override;
    void showCaptureStatus(const std::string& message) override;

    bool visible = false;
    bool slideListLocked = false;
    int rdcapt = 3;
    int delay = 0;
    RememberedArea area;
    std::vector<Picture> slides;

private:
    Log& m_log;
};

class FakeOverlays final : public CaptureOverlays {
public:
    explicit FakeOverlays(Log& log) : m_log(log) {}
    ScreenArea primaryScreen() const override { return primary; }
    void showAreaOverlay(Picture frozenScreen, bool captureAtOnce, const SelectionRect& preset,
                         std::function<void(AreaOverlayResult)> done) override;
    void showObjectOverlay(const Picture& frozenScreen, const ScreenArea& virtualScreen,
                           std::function<void(bool ok)> done) override;

    // Ends the open area overlay as the real one would: the rectangle's pixels from the frozen
    // picture it was given.
    void releaseArea(const SelectionRect& selection);
    void endAreaAtOnce();
    void cancelArea();
    void endObject(bool ok);

    ScreenArea primary;
    Picture areaFrozen;
    bool areaAtOnce = false;
    SelectionRect areaPreset;
    Picture objectFrozen;

private:
    void endArea(bool ok, const SelectionRect& selection);
    Log& m_log;
    std::function<void(AreaOverlayResult)> m_areaDone;
    std::function<void(bool)> m_objectDone;
};

} // namespace parvello::test
