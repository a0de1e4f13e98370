#pragma once

// What the capture commands need from the designer window. The designer implements it; the
// commands never touch its widgets directly.

#include "capture/scrolling_capture.h"
#include "capture/selection_rect.h"
#include "capture/steps_recording.h"
#include "imaging/picture.h"

#include <string>

namespace parvello {

class CaptureDesigner {
public:
    virtual ~CaptureDesigner() = default;

    // Whether the designer window is on screen (false while it lives in the notification area).
    virtual bool isDesignerVisible() const = 0;
    // Gets the program's windows out of the picture before a capture, and back afterwards.
    virtual void minimizeApplication() = 0;
    virtual void restoreApplication() = 0;
    // True while no slide may be added: a slide is open in the editor (a capture must not touch
    // the picture under edit) or a long operation is working through the slide list. A capture
    // is then not started, rather than taken and dropped.
    virtual bool isSlideListLocked() const = 0;

    // The PrintScreen choice `rdcapt` (0 area, 1 fixed area, 2 active window, 3 desktop).
    virtual int printScreenChoice() const = 0;
    // The "Current Selected Area" boxes `spleft`, `sptop`, `spwidth`, `spheight`.
    virtual RememberedArea rememberedArea() const = 0;
    virtual void setRememberedArea(const RememberedArea& area) = 0;

    // The seconds (0-10) a capture waits before it begins, so that a menu which stays open only
    // while the pointer is on it can be opened meanwhile; each second left is shown as it passes
    // (0 when the wait is over).
    virtual int captureDelaySeconds() const = 0;
    virtual void showCountdown(int secondsLeft) = 0;

    // Appends a slide made from a picture that is not empty, then shows the new slide's
    // properties (area, fixed area, object captures).
    virtual void addSlideFromBitmap(Picture picture) = 0;
    // Appends a slide made from a picture that is not empty through the staging picture,
    // leaving the property page as it is (active window and desktop captures).
    virtual void addSlideFromView(Picture picture) = 0;

    // The scrolling capture's mode and height limit from the "Options" page.
    virtual ScrollSettings scrollSettings() const { return {}; }

    // Recording steps: what each step captures (the "Options" page), a recorded step for the
    // end of the slide list (its marker drawn and its slide made without holding up the user
    // interface), a new label for a step already added (by its number), how many handed-on
    // steps are not yet slides, and whether recording is on (the notification-area icon and
    // hint say so).
    virtual StepTarget stepTarget() const { return StepTarget::Desktop; }
    virtual void addStep(RecordedStep) {}
    virtual void relabelStep(int, const std::string&) {}
    virtual int stepsWaiting() const { return 0; }
    virtual void showRecording(bool, int) {}

    // A capture failed for a reason the user should know (no X11 session, a lost display).
    virtual void showCaptureError(const std::string& message) = 0;
    // A passing note for the designer's status line, such as why a capture did not start.
    virtual void showCaptureStatus(const std::string& message) = 0;
};

} // namespace parvello
