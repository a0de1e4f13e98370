/*
 * Declares the designer's side of the capture interface, so that capture code can work without
 * knowing the window's classes. Calls either ask for the designer's present state or hand it a
 * result, such as a picture, a recorded step or a message.
 */
#pragma once

// Lets the capture commands reach the designer window: its visibility, the PrintScreen choice,
// the remembered area on the "Options" page and the slide list.

#include "capture/capture_designer.h"

namespace parvello {

// Forward declarations are enough for the references below and keep the designer's headers out of
// files that include this one.
class DesignerDialogs;
class DesignerWindow;

class DesignerCapturePort : public CaptureDesigner {
public:
    DesignerCapturePort(DesignerWindow& designer, DesignerDialogs& dialogs);

    bool isDesignerVisible() const override;
    void minimizeApplication() override;
    void restoreApplication() override;
    bool isSlideListLocked() const override;
    int printScreenChoice() const override;
    RememberedArea rememberedArea() const override;
    void setRememberedArea(const RememberedArea& area) override;
    int captureDelaySeconds() const override;
    ScrollSettings scrollSettings() const override;
    void showCountdown(int secondsLeft) override;
    void addSlideFromBitmap(Picture picture) override;
    void addSlideFromView(Picture picture) override;
    StepTarget stepTarget() const override;
    void addStep(RecordedStep step) override;
    void relabelStep(int number, const std::string& label) override;
    int stepsWaiting() const override;
    void showRecording(bool recording, int steps) override;
    void showCaptureError(const std::string& message) override;
    void showCaptureStatus(const std::string& message) override;

private:
    // Borrowed, not owned: the window and the dialogs must both outlive the port.
    DesignerWindow& m_designer;
    DesignerDialogs& m_dialogs;
};

} // namespace parvello
