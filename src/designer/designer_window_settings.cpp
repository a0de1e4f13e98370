// The designer's settings round trip: the values read when the window is made, the kept control
// values written as they change, and the controls' values that shape new slides and brochures.

#include "designer/colour_display.h"
#include "designer/designer_dialogs.h"
#include "designer/designer_window.h"
#include "designer/options_page.h"
#include "designer/presentation_files.h"
#include "designer/presentation_page.h"
#include "designer/radio_group.h"
#include "designer/slide_page.h"
#include "designer/thumbnail_view.h"
#include "settings/designer_settings.h"
#include "ui/picture_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>

namespace parvello {

// Fills the controls from DesignerSettings, then registers the values that m_storage keeps by key.
// The pages, m_files and mv must exist by now. It is meant to run once per window, since another
// call would register and connect the same controls again.
void DesignerWindow::loadSettings() {
    const DesignerSettings settings = DesignerSettings::load(m_services.settings);
    m_files->openFolder = QString::fromStdString(settings.openFolder);
    m_files->saveFolder = QString::fromStdString(settings.saveFolder);
    setBackground(settings.background);
    m_presentationPage->ColorBtn1->setActiveColour(settings.background);
    m_presentationPage->SpinEdit1->setValue(settings.duration);
    m_slidePage->cbxjpg->setChecked(settings.saveAsJpeg);
    m_presentationPage->cbxshrink->setChecked(settings.shrink);
    m_presentationPage->maxh->setValue(settings.maxHeight);
    m_presentationPage->maxw->setValue(settings.maxWidth);
    m_optionsPage->rdcapt->setItemIndex(settings.captureTool);
    m_optionsPage->spdelay->setValue(settings.captureDelay);
    m_optionsPage->cbxcaptions->setChecked(settings.exportCaptions);
    m_optionsPage->cbscroll->setCurrentIndex(settings.scrollMode);
    m_optionsPage->spscrollmax->setValue(settings.scrollHeight);
    m_optionsPage->cbsteps->setCurrentIndex(settings.stepsTarget);

    OptionsPage* o = m_optionsPage;
    // Registers a spin box with a getter and a setter for m_storage and reports its changes
    // through storeValue(). The key comes from the object name, so a box named "spcol" is kept
    // under "spcol_Value"; renaming the control changes the key its value is looked up by.
    const auto keepSpin = [this](QSpinBox* box) {
        const std::string key = box->objectName().toStdString() + "_Value";
        m_storage.addValue(
            {key, [box] { return box->value(); }, [box](int value) { box->setValue(value); }});
        connect(box, &QSpinBox::valueChanged, this, [this, key] { storeValue(key); });
    };
    for (QSpinBox* box : {o->spcol, o->sprow})
        keepSpin(box);
    // A RadioGroup is not a spin box, so its key and accessors are written out. The key here and
    // the one in the connection below must stay the same, or changes would be reported for another
    // value.
    m_storage.addValue({"rdfit_ItemIndex", [o] { return o->rdfit->itemIndex(); },
                        [o](int value) { o->rdfit->setItemIndex(value); }});
    connect(o->rdfit, &RadioGroup::itemIndexChanged, this,
            [this] { storeValue("rdfit_ItemIndex"); });
    for (QSpinBox* box : {o->spleft, o->sptop, o->spwidth, o->spheight})
        keepSpin(box);
    // The duration is set from DesignerSettings above and is also kept by key. Connecting it only
    // now means that the setValue() above doesn't go through storeValue() as if the user had
    // changed it.
    keepSpin(m_presentationPage->SpinEdit1);
}

// Marks the value as changed at once but puts off the write. Starting a running timer begins its
// wait anew, so a quick run of changes leads to one write. setVisible() stores changes itself when
// the window hides, without waiting for the timer.
void DesignerWindow::storeValue(const std::string& key) {
    m_storage.changed(key);
    // A spin box held down changes many times a second; the file is written once it rests.
    m_storeTimer->start();
}

// The counterpart of loadSettings(): a setting added to one needs its line in the other. The
// object starts with default values, so a field not copied here would go to save() with its
// default instead of the user's choice.
void DesignerWindow::saveSettings() {
    DesignerSettings settings;
    settings.openFolder = m_files->openFolder.toStdString();
    settings.saveFolder = m_files->saveFolder.toStdString();
    settings.background = m_background;
    settings.duration = m_presentationPage->SpinEdit1->value();
    settings.saveAsJpeg = m_slidePage->cbxjpg->isChecked();
    settings.shrink = m_presentationPage->cbxshrink->isChecked();
    settings.maxHeight = m_presentationPage->maxh->value();
    settings.maxWidth = m_presentationPage->maxw->value();
    settings.captureTool = m_optionsPage->rdcapt->itemIndex();
    settings.captureDelay = m_optionsPage->spdelay->value();
    settings.exportCaptions = m_optionsPage->cbxcaptions->isChecked();
    settings.scrollMode = m_optionsPage->cbscroll->currentIndex();
    settings.scrollHeight = m_optionsPage->spscrollmax->value();
    settings.stepsTarget = m_optionsPage->cbsteps->currentIndex();
    // A failed save is shown to the user but not returned to the caller; the controls keep their
    // values.
    const Status saved = settings.save(m_services.settings);
    if (!saved)
        m_services.dialogs.error(this, QString::fromStdString(saved.error().message));
}

// Keeps the colour as given for saving and for the journal, while the view gets its display form.
// Callers that also want the colour button to follow must set it themselves.
void DesignerWindow::setBackground(Colour colour) {
    m_background = colour;
    mv->setBackgroundColour(displayColour(colour));
}

// Takes a snapshot of the controls, so later changes to them don't affect an operation already
// given these settings. The JPEG choice comes from alljpg on the presentation page, whereas
// loadSettings() and saveSettings() use cbxjpg on the slide page.
AddSlideSettings DesignerWindow::addSlideSettings() const {
    AddSlideSettings settings;
    settings.shrink = m_presentationPage->cbxshrink->isChecked();
    settings.maxWidth = m_presentationPage->maxw->value();
    settings.maxHeight = m_presentationPage->maxh->value();
    settings.duration = m_presentationPage->SpinEdit1->value();
    settings.saveAsJpeg = m_presentationPage->alljpg->isChecked();
    settings.thumbnailWidth = mv->thumbnailSize().width();
    settings.thumbnailHeight = mv->thumbnailSize().height();
    // Uses the same display colour as the thumbnail view, so slides are prepared against the
    // background the user sees.
    settings.background = toRgb(displayColour(m_background));
    return settings;
}

// Columns and rows are raised to at least 1, so a page always has a cell: 0 would become 1, and 3
// stays 3. The scaling follows the order of the items in rdfit.
BrochureOptions DesignerWindow::brochureOptions() const {
    BrochureOptions options;
    options.columns = std::max(m_optionsPage->spcol->value(), 1);
    options.rows = std::max(m_optionsPage->sprow->value(), 1);
    options.scaling = slideScalingFromIndex(m_optionsPage->rdfit->itemIndex());
    return options;
}

} // namespace parvello
