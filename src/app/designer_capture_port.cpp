/*
 * Translates the capture side's requests into calls on the designer window, its options page and
 * its dialogs. Settings are read from the page's controls at each call and never cached here, so a
 * capture sees what the user has chosen at that moment. Pictures and recorded steps are moved on
 * to the window, and the port keeps no state beyond its two references.
 */
#include "app/designer_capture_port.h"

#include "designer/designer_dialogs.h"
#include "designer/designer_window.h"
#include "designer/options_page.h"
#include "designer/radio_group.h"

#include <QComboBox>
#include <QSpinBox>
#include <utility>

namespace parvello {

DesignerCapturePort::DesignerCapturePort(DesignerWindow& designer, DesignerDialogs& dialogs)
    : m_designer(designer), m_dialogs(dialogs) {}

bool DesignerCapturePort::isDesignerVisible() const {
    // Qt still counts a minimized window as visible, so both tests are needed.
    return m_designer.isVisible() && !m_designer.isMinimized();
}

void DesignerCapturePort::minimizeApplication() {
    m_designer.showMinimized();
}

void DesignerCapturePort::restoreApplication() {
    m_designer.restoreAfterCapture();
}

bool DesignerCapturePort::isSlideListLocked() const {
    // Open, save and adding files work through the list; a capture then waits for nothing and
    // is refused rather than taken and lost.
    return m_designer.isBusy();
}

int DesignerCapturePort::printScreenChoice() const {
    // The button's index is passed on as the choice itself, so the order of the radio buttons is
    // part of the contract with the capture code.
    return m_designer.optionsPage()->rdcapt->itemIndex();
}

RememberedArea DesignerCapturePort::rememberedArea() const {
    const OptionsPage* page = m_designer.optionsPage();
    return {page->spleft->value(), page->sptop->value(), page->spwidth->value(),
            page->spheight->value()};
}

// A spin box clamps a value to its range, so rememberedArea() may afterwards return something
// other than what was stored here.
void DesignerCapturePort::setRememberedArea(const RememberedArea& area) {
    OptionsPage* page = m_designer.optionsPage();
    page->spleft->setValue(area.left);
    page->sptop->setValue(area.top);
    page->spwidth->setValue(area.width);
    page->spheight->setValue(area.height);
}

int DesignerCapturePort::captureDelaySeconds() const {
    return m_designer.optionsPage()->spdelay->value();
}

ScrollSettings DesignerCapturePort::scrollSettings() const {
    const OptionsPage* page = m_designer.optionsPage();
    ScrollSettings settings;
    // Index 1 is manual; anything else, including the -1 of a combo box with no selection, falls
    // back to automatic.
    settings.mode =
        page->cbscroll->currentIndex() == 1 ? ScrollMode::Manual : ScrollMode::Automatic;
    settings.heightLimit = page->spscrollmax->value();
    return settings;
}

// Depends on the order of the entries in the combo box; index 0 and no selection both mean the
// whole desktop.
StepTarget DesignerCapturePort::stepTarget() const {
    switch (m_designer.optionsPage()->cbsteps->currentIndex()) {
    case 1:
        return StepTarget::WindowUnderPointer;
    case 2:
        return StepTarget::ActiveWindow;
    default:
        return StepTarget::Desktop;
    }
}

void DesignerCapturePort::addStep(RecordedStep step) {
    m_designer.addStepSlide(std::move(step));
}

void DesignerCapturePort::relabelStep(int number, const std::string& label) {
    m_designer.relabelStepSlide(number, label);
}

int DesignerCapturePort::stepsWaiting() const {
    return m_designer.stepSlidesWaiting();
}

void DesignerCapturePort::showRecording(bool recording, int steps) {
    m_designer.showRecordingSteps(recording, steps);
}

void DesignerCapturePort::showCountdown(int secondsLeft) {
    m_designer.showCaptureCountdown(secondsLeft);
}

// Takes the same path as addSlideFromView(), so both kinds of capture end up as slides in the same
// way.
void DesignerCapturePort::addSlideFromBitmap(Picture picture) {
    m_designer.addPicture(std::move(picture));
}

void DesignerCapturePort::addSlideFromView(Picture picture) {
    // Every capture shows its new slide on the "Slide" page, which is also the slide that the
    // page's edits then change.
    m_designer.addPicture(std::move(picture));
}

// Goes through the dialogs, while showCaptureStatus() only leaves a note in the window. The text
// must be UTF-8, as QString::fromStdString() expects.
void DesignerCapturePort::showCaptureError(const std::string& message) {
    m_dialogs.error(&m_designer, QString::fromStdString(message));
}

void DesignerCapturePort::showCaptureStatus(const std::string& message) {
    m_designer.showStatusMessage(QString::fromStdString(message));
}

} // namespace parvello
