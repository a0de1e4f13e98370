#pragma once

// The six capture commands of the designer: they take the designer out of the picture, wait
// for the screen to settle, take the picture (through an overlay where the user chooses what),
// hand it to the slide list and bring the designer back. One capture runs at a time.

#include "capture/capture_designer.h"
#include "capture/capture_kinds.h"
#include "capture/capture_overlays.h"
#include "capture/scheduler.h"
#include "capture/scrolling_capture.h"
#include "platform/screen_grabber.h"

#include <chrono>
#include <string>

namespace parvello {

class CaptureCommands {
public:
    // How long the screen is given to settle: before every overlay, after an overlay has ended,
    // and before an active-window or desktop capture when the designer had to be minimised or
    // a countdown was shown.
    static constexpr std::chrono::milliseconds SettleTime{500};

    // Why a capture asked for while the slide list is locked does not start.
    static constexpr const char* LockedMessage =
        "The capture was not taken: wait until the slide list is free (a file is being opened, "
        "saved or added, or a slide is open in the editor).";

    enum class Start {
        Started,
        Busy,            // another capture is still running
        SlideListLocked, // the editor holds a slide, or a long operation runs on the list
        Unavailable,     // the screen cannot be read at all; the designer was told why
        Nothing,         // an unknown hot key, or a PrintScreen choice that captures nothing
    };

    CaptureCommands(ScreenGrabber& grabber, CaptureDesigner& designer, CaptureOverlays& overlays,
                    Scheduler& scheduler);
    CaptureCommands(const CaptureCommands&) = delete;
    CaptureCommands& operator=(const CaptureCommands&) = delete;

    // The scrolling capture, where the display system lets the program scroll and listen;
    // otherwise why it cannot run.
    void setScrolling(ScrollingCapture* scrolling, std::string unavailable);

    Start run(CaptureKind kind);
    // PrintScreen (223) captures what the designer's PrintScreen choice says, Alt+PrintScreen
    // (224) the active window.
    Start hotKey(int id);

    bool isBusy() const { return m_busy; }
    // The last captured or preset area, in the primary monitor's pixels.
    const SelectionRect& lastArea() const { return m_lastArea; }

private:
    // Counts the user's capture delay down a second at a time, then begins.
    void countDown(int secondsLeft);
    void begin();
    void openAreaOverlay();
    void areaOverlayEnded(AreaOverlayResult result);
    void addAreaPicture();
    void openObjectOverlay();
    void objectOverlayEnded(bool ok);
    void addObjectPicture();
    void addWholeSource();
    void addChosenPicture();
    void startScrolling(const ScreenArea& area);
    void scrollingEnded(ScrollOutcome outcome);
    void fail(const std::string& message);
    void finish();

    ScreenGrabber& m_grabber;
    CaptureDesigner& m_designer;
    CaptureOverlays& m_overlays;
    Scheduler& m_scheduler;
    ScrollingCapture* m_scrolling = nullptr;
    std::string m_scrollingUnavailable = "Scrolling capture needs an X11 desktop.";

    bool m_busy = false;
    CaptureKind m_kind = CaptureKind::Desktop;
    bool m_designerWasVisible = false;
    bool m_counted = false; // the capture delay was counted down on screen
    SelectionRect m_lastArea;
    AreaOverlayResult m_areaResult;
    // The object overlay shows the screen as it was when it opened, for as long as it is open;
    // the object's own pixels are grabbed from the live screen once the overlay is gone.
    Picture m_frozenScreen;
    ScreenArea m_frozenArea;
};

} // namespace parvello
