/*
 * Shows a picture beside a preview of an effect, with one tab of settings for each effect on
 * offer. Controls write straight into m_choice and call requestPreview(), which hands the shrunken
 * picture and a copy of the choice to the worker; previewFinished() then shows the answer if it
 * belongs to the newest request. prepare() has to run before each use, since it sets the source,
 * the tabs and the worker that the other methods rely on. m_choice outlives a use, so settings are
 * kept, except for the spectrum regions, which belong to one picture.
 */
#include "editor/dialogs/effect_dialog.h"

#include "editor/dialogs/preview_worker.h"
#include "editor/dialogs/spectrum_view.h"
#include "ui/picture_view_image.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvello {

namespace {

QString pageTitle(EffectPage page) {
    switch (page) {
    case EffectPage::Contrast:
        return EffectDialog::tr("Contrast");
    case EffectPage::Hsv:
        return EffectDialog::tr("HSV");
    case EffectPage::Hsl:
        return EffectDialog::tr("HSL");
    case EffectPage::Rgb:
        return EffectDialog::tr("RGB");
    case EffectPage::UserFilter:
        return EffectDialog::tr("User filter");
    case EffectPage::Equalization:
        return EffectDialog::tr("Equalization");
    case EffectPage::BumpMap:
        return EffectDialog::tr("Bump map");
    case EffectPage::Lens:
        return EffectDialog::tr("Lens");
    case EffectPage::Wave:
        return EffectDialog::tr("Wave");
    case EffectPage::MorphFilters:
        return EffectDialog::tr("Morph filters");
    case EffectPage::Rotate:
        return EffectDialog::tr("Rotate");
    case EffectPage::Fft:
        return EffectDialog::tr("FFT");
    }
    return {};
}

// Returns the scroll area and hands the label back through `label`; the area owns the label from
// setWidget() on. The area does not resize its widget by itself, so whoever sets a new pixmap must
// also call adjustSize() on the label.
QScrollArea* pictureArea(QWidget* parent, QLabel*& label, const QString& name) {
    auto* area = new QScrollArea(parent);
    area->setAccessibleName(name);
    area->setMinimumSize(240, 180);
    area->setAlignment(Qt::AlignCenter);
    label = new QLabel(area);
    label->setAccessibleName(name);
    area->setWidget(label);
    return area;
}

} // namespace

EffectDialog::EffectDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Previews"));
    setWindowTitle(tr("Previews"));

    m_sourceArea = pictureArea(this, m_sourceLabel, tr("Source"));
    m_previewArea = pictureArea(this, m_previewLabel, tr("Preview"));
    m_sourceArea->setObjectName(QStringLiteral("SourceView"));
    m_previewArea->setObjectName(QStringLiteral("PreviewView"));
    auto* sourceTitle = new QLabel(tr("Source"), this);
    auto* previewTitle = new QLabel(tr("Preview"), this);
    QFont previewFont = font();
    previewFont.setPixelSize(11);
    sourceTitle->setFont(previewFont);
    previewTitle->setFont(previewFont);
    lockPreview = new QToolButton(this);
    lockPreview->setObjectName(QStringLiteral("LockPreview"));
    lockPreview->setText(tr("Lock preview"));
    lockPreview->setAccessibleName(tr("Lock preview"));
    lockPreview->setCheckable(true);
    lockPreview->setChecked(true);
    lockPreview->setFocusPolicy(Qt::StrongFocus);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("PreviewStatus"));
    m_status->setAccessibleDescription(tr("Preview status"));

    // Each view drives the other. This does not go round forever, because a scroll bar emits
    // valueChanged only when its value really changes, so setting the position it already has ends
    // the exchange.
    for (auto [from, to] :
         {std::pair{m_sourceArea, m_previewArea}, std::pair{m_previewArea, m_sourceArea}}) {
        connect(from->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [this, from, to] { syncScroll(from, to); });
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this, from, to] { syncScroll(from, to); });
    }

    // Each start() begins the 150 ms anew, so a long drag of the window's edge leads to one refit
    // after the last resize and not to one for every step.
    m_refit = new QTimer(this);
    m_refit->setSingleShot(true);
    m_refit->setInterval(150);
    connect(m_refit, &QTimer::timeout, this, &EffectDialog::refit);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(tr("Effect"));
    // choice() takes the effect from the current tab, so a change of tab needs a new preview even
    // when no setting was touched.
    connect(PageControl, &QTabWidget::currentChanged, this, &EffectDialog::requestPreview);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* views = new QGridLayout;
    views->addWidget(sourceTitle, 0, 0);
    views->addWidget(previewTitle, 0, 1);
    views->addWidget(m_sourceArea, 1, 0);
    views->addWidget(m_previewArea, 1, 1);
    auto* under = new QHBoxLayout;
    under->addWidget(lockPreview);
    under->addWidget(m_status, 1);
    under->addWidget(ok);
    under->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(views, 1);
    layout->addWidget(PageControl);
    layout->addLayout(under);
    resize(620, 560);

    // The loop relies on the EffectPage values running from 1 to 12. makePage() returns null for a
    // value without a case, and hide() needs a widget, so this bound and that switch have to
    // change together.
    for (int bit = 1; bit <= 12; ++bit) {
        const auto page = static_cast<EffectPage>(bit);
        QWidget* widget = makePage(page);
        // Shown only as a tab of the commands that ask for it.
        widget->hide();
        m_pages.emplace_back(page, widget);
    }
}

EffectDialog::~EffectDialog() = default;

QWidget* EffectDialog::makePage(EffectPage page) {
    switch (page) {
    case EffectPage::Contrast:
        return contrastPage();
    case EffectPage::Hsv:
        return hsvPage();
    case EffectPage::Hsl:
        return hslPage();
    case EffectPage::Rgb:
        return rgbPage();
    case EffectPage::UserFilter:
        return userFilterPage();
    case EffectPage::Equalization:
        return equalizationPage();
    case EffectPage::BumpMap:
        return bumpMapPage();
    case EffectPage::Lens:
        return lensPage();
    case EffectPage::Wave:
        return wavePage();
    case EffectPage::MorphFilters:
        return morphPage();
    case EffectPage::Rotate:
        return rotatePage();
    case EffectPage::Fft:
        return fftPage();
    }
    return nullptr;
}

// Each setting is bound to its field in m_choice by reference, so the page needs no code to
// collect its values later. The other pages built with addSetting() work the same way.
QWidget* EffectDialog::contrastPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    addSetting(form, tr("Contrast"), -100, 100, 0, m_choice.contrast.contrast);
    addSetting(form, tr("Brightness"), -100, 100, 0, m_choice.contrast.brightness);
    return page;
}

QWidget* EffectDialog::hsvPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    addSetting(form, tr("Hue"), -180, 180, 0, m_choice.hsv.hue);
    addSetting(form, tr("Saturation"), -100, 100, 0, m_choice.hsv.saturation);
    addSetting(form, tr("Value"), -100, 100, 0, m_choice.hsv.value);
    return page;
}

QWidget* EffectDialog::hslPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    addSetting(form, tr("Hue"), -180, 180, 0, m_choice.hsl.hue);
    addSetting(form, tr("Saturation"), -100, 100, 0, m_choice.hsl.saturation);
    addSetting(form, tr("Lightness"), -100, 100, 0, m_choice.hsl.lightness);
    return page;
}

QWidget* EffectDialog::rgbPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    addSetting(form, tr("Red"), -255, 255, 0, m_choice.rgb.red);
    addSetting(form, tr("Green"), -255, 255, 0, m_choice.rgb.green);
    addSetting(form, tr("Blue"), -255, 255, 0, m_choice.rgb.blue);
    return page;
}

QWidget* EffectDialog::equalizationPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    addSetting(form, tr("Lowest value"), 0, 255, 0, m_choice.equalization.low);
    addSetting(form, tr("Highest value"), 0, 255, 255, m_choice.equalization.high);
    return page;
}

// Regions travel in one direction: the spectrum view owns them while they are drawn, and each
// regionsChanged copies the full list into m_choice. The "Clear regions" button therefore acts on
// the view and leaves m_choice to that signal. These coordinates are those of the shown picture;
// choice() converts them.
QWidget* EffectDialog::fftPage() {
    auto* page = new QWidget(this);
    spectrum = new SpectrumView(page);
    auto* remove = new QRadioButton(tr("Remove the regions"), page);
    remove->setObjectName(QStringLiteral("FftRemove"));
    remove->setAccessibleName(tr("Remove the regions"));
    remove->setChecked(true);
    auto* keep = new QRadioButton(tr("Keep only the regions"), page);
    keep->setObjectName(QStringLiteral("FftKeep"));
    keep->setAccessibleName(tr("Keep only the regions"));
    auto* modes = new QButtonGroup(page);
    modes->addButton(remove);
    modes->addButton(keep);
    auto* clear = new QPushButton(tr("Clear regions"), page);
    clear->setObjectName(QStringLiteral("FftClear"));
    // With auto-default on, Enter would clear the regions while this button has the focus; without
    // it, Enter goes to the default button, OK.
    clear->setAutoDefault(false);
    auto* hint = new QLabel(tr("Drag rectangles on the spectrum to choose frequencies."), page);
    hint->setWordWrap(true);
    auto* side = new QVBoxLayout;
    side->addWidget(hint);
    side->addWidget(remove);
    side->addWidget(keep);
    side->addWidget(clear);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(spectrum, 1);
    layout->addLayout(side);
    // The two buttons exclude each other, so `keep` toggles on every change of mode and one
    // connection is enough.
    connect(keep, &QRadioButton::toggled, this, [this](bool on) {
        m_choice.fft.mode = on ? FftRegionMode::Keep : FftRegionMode::Remove;
        requestPreview();
    });
    connect(clear, &QPushButton::clicked, spectrum, &SpectrumView::clearRegions);
    connect(spectrum, &SpectrumView::regionsChanged, this, [this] {
        m_choice.fft.regions = spectrum->regions();
        requestPreview();
    });
    return page;
}

QWidget* EffectDialog::userFilterPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout;
    // The kernel is stored row by row: i = 5 sits in grid row 1, column 2 and is announced as row
    // 2, column 3. The handler captures i by value because the loop variable is gone when it runs.
    for (int i = 0; i < 9; ++i) {
        auto* spin = new QSpinBox(page);
        spin->setRange(-99, 99);
        spin->setValue(m_choice.userFilter.kernel[static_cast<std::size_t>(i)]);
        spin->setAccessibleName(tr("Weight, row %1, column %2").arg(i / 3 + 1).arg(i % 3 + 1));
        grid->addWidget(spin, i / 3, i % 3);
        connect(spin, &QSpinBox::valueChanged, this, [this, i](int v) {
            m_choice.userFilter.kernel[static_cast<std::size_t>(i)] = v;
            requestPreview();
        });
    }
    auto* form = new QFormLayout;
    auto* layout = new QHBoxLayout(page);
    // Both inner layouts must be attached to the page before addSetting() is called, since it
    // finds the parent of its spin box through form->parentWidget(), which is null for a layout
    // that stands alone.
    layout->addLayout(grid);
    layout->addLayout(form);
    addSetting(form, tr("Divisor"), -999, 999, 1, m_choice.userFilter.divisor);
    addSetting(form, tr("Bias"), -255, 255, 0, m_choice.userFilter.bias);
    return page;
}

QWidget* EffectDialog::bumpMapPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    // The field is passed twice, first by value as the number to show and then by reference as the
    // place to write to. That way the box and m_choice agree from the start, whatever default the
    // field has.
    addSetting(form, tr("Light direction (degrees)"), 0, 359, m_choice.bumpMap.azimuth,
               m_choice.bumpMap.azimuth);
    addSetting(form, tr("Light height (degrees)"), 1, 90, m_choice.bumpMap.elevation,
               m_choice.bumpMap.elevation);
    addSetting(form, tr("Depth"), 1, 20, m_choice.bumpMap.depth, m_choice.bumpMap.depth);
    return page;
}

QWidget* EffectDialog::lensPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    addSetting(form, tr("Centre x (-1: middle)"), -1, MaxPictureSide, -1, m_choice.lens.centreX);
    addSetting(form, tr("Centre y (-1: middle)"), -1, MaxPictureSide, -1, m_choice.lens.centreY);
    addSetting(form, tr("Radius (0: half the shorter side)"), 0, MaxPictureSide, 0,
               m_choice.lens.radius);
    // addSetting() handles whole numbers only, so this fractional setting is wired by hand in the
    // same order: range, value, then connection.
    auto* refraction = new QDoubleSpinBox(page);
    refraction->setRange(1, 10);
    refraction->setSingleStep(0.1);
    refraction->setValue(m_choice.lens.refraction);
    refraction->setAccessibleName(tr("Refraction"));
    form->addRow(tr("Refraction"), refraction);
    connect(refraction, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        m_choice.lens.refraction = v;
        requestPreview();
    });
    return page;
}

QWidget* EffectDialog::wavePage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    addSetting(form, tr("Amplitude (pixels)"), 0, 200, m_choice.wave.amplitude,
               m_choice.wave.amplitude);
    addSetting(form, tr("Wave length (pixels)"), 1, 2000, m_choice.wave.wavelength,
               m_choice.wave.wavelength);
    addSetting(form, tr("Phase (degrees)"), 0, 359, m_choice.wave.phase, m_choice.wave.phase);
    auto* reflective = new QCheckBox(tr("Reflective edges"), page);
    reflective->setAccessibleName(tr("Reflective edges"));
    form->addRow(reflective);
    connect(reflective, &QCheckBox::toggled, this, [this](bool on) {
        m_choice.wave.reflective = on;
        requestPreview();
    });
    return page;
}

QWidget* EffectDialog::morphPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    auto* operation = new QComboBox(page);
    operation->setObjectName(QStringLiteral("MorphOperation"));
    operation->setAccessibleName(tr("Filter"));
    // The position in this list is cast directly to MorphOperation below, so the entries must keep
    // the order of its values. They are added before the connection is made, because filling an
    // empty combo box already changes its index from -1 to 0.
    operation->addItems({tr("Erode"), tr("Dilate"), tr("Open"), tr("Close")});
    form->addRow(tr("Filter"), operation);
    connect(operation, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_choice.morph.operation = static_cast<MorphOperation>(index);
        requestPreview();
    });
    auto* windowSize = addSetting(form, tr("Window size"), 3, 15, 3, m_choice.morph.windowSize);
    // From 3, the arrows step through 3, 5, 7 and so on up to 15.
    windowSize->setSingleStep(2);
    return page;
}

QWidget* EffectDialog::rotatePage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    addSetting(form, tr("Angle (degrees)"), -359, 359, 0, m_choice.rotate.degrees);
    auto* antialias = new QCheckBox(tr("Antialiasing"), page);
    antialias->setAccessibleName(tr("Antialiasing"));
    antialias->setChecked(m_choice.rotate.antialias);
    form->addRow(antialias);
    connect(antialias, &QCheckBox::toggled, this, [this](bool on) {
        m_choice.rotate.antialias = on;
        requestPreview();
    });
    return page;
}

// Starts a new use of the dialog with the picture and a bit set of the effects to offer. The pages
// are built once and reused, so only the tabs, the regions and the shown picture are renewed here.
void EffectDialog::prepare(Picture source, std::uint16_t pages) {
    // The preview thread starts with the first use, so a program that never opens the dialog
    // keeps no idle thread for it.
    if (!m_worker) {
        m_worker = new PreviewWorker(this);
        connect(m_worker, &PreviewWorker::finished, this, &EffectDialog::previewFinished);
    }
    // Removing and adding tabs and clearing the regions can each set off requestPreview(). The
    // flag silences those calls while the state is half renewed, and the single request at the end
    // covers them all.
    m_preparing = true;
    m_source = std::make_shared<const Picture>(std::move(source));
    m_choice.fft.regions.clear();
    spectrum->clearRegions();
    spectrum->setSpectrum(Picture());
    // removeTab() does not delete the page, which m_pages still refers to for later uses. Index 0
    // is taken each time because the remaining tabs move down.
    while (PageControl->count() > 0) {
        PageControl->widget(0)->hide();
        PageControl->removeTab(0);
    }
    for (const EffectPage page : effectPagesOf(pages))
        for (const auto& [kind, widget] : m_pages)
            if (kind == page)
                PageControl->addTab(widget, pageTitle(kind));
    // Done after the tabs are in place, as they share the dialog's height with the views and so
    // affect the room measured for the picture.
    fitShownPicture();
    lockPreview->setChecked(true);
    PageControl->setCurrentIndex(0);
    m_preparing = false;
    requestPreview();
}

// Returns the pages in tab order, which is the order effectPagesOf() gave to prepare().
std::vector<EffectPage> EffectDialog::shownPages() const {
    std::vector<EffectPage> shown;
    for (int i = 0; i < PageControl->count(); ++i)
        for (const auto& [kind, widget] : m_pages)
            if (widget == PageControl->widget(i))
                shown.push_back(kind);
    return shown;
}

// A page that has no tab at the moment leaves the current tab as it is. A real change of tab also
// asks for a new preview through currentChanged.
void EffectDialog::showPage(EffectPage page) {
    for (const auto& [kind, widget] : m_pages)
        if (kind == page)
            PageControl->setCurrentWidget(widget);
}

// Works on a copy, so m_choice keeps its regions in the coordinates of the shown picture while the
// caller gets them in those of the whole one. Writing the result back into m_choice would scale
// the regions a second time on the next call.
EffectChoice EffectDialog::choice() const {
    EffectChoice chosen = m_choice;
    // The regions were drawn on the spectrum of the picture as shown.
    if (m_shown && m_shown->scale < 1)
        chosen.fft.regions =
            regionsOfWholePicture(m_choice.fft.regions, m_source->width(), m_source->height(),
                                  m_shown->picture.width(), m_shown->picture.height());
    for (const auto& [kind, widget] : m_pages)
        if (widget == PageControl->currentWidget())
            chosen.page = kind;
    return chosen;
}

void EffectDialog::fitShownPicture() {
    // The views' room as laid out now, also before the dialog is first shown.
    layout()->activate();
    // maximumViewportSize() is the room without scroll bars, so the measure does not depend on
    // whether they are visible just now. It is remembered in m_shownRoom for refit() to compare
    // with.
    const QSize room = m_previewArea->maximumViewportSize();
    // A new object replaces the old one and the old one is not altered, so anyone still holding
    // the earlier pointer keeps a complete picture.
    m_shown = std::make_shared<const PreviewPicture>(
        shrinkForPreview(*m_source, room.width(), room.height()));
    m_shownRoom = room;
    m_sourceLabel->setPixmap(QPixmap::fromImage(imageView(m_shown->picture)));
    m_sourceLabel->adjustSize();
    // The preview side shows the unchanged picture until the first result arrives, and m_preview
    // matches what is on screen.
    m_previewLabel->setPixmap(QPixmap::fromImage(imageView(m_shown->picture)));
    m_previewLabel->adjustSize();
    m_preview = m_shown->picture;
}

void EffectDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A big picture is fitted to the views again once the resizing has come to rest.
    if (m_source && m_shown && m_shown->scale < 1)
        m_refit->start();
}

// Fits the picture to the new room and carries the drawn regions over to its new size. If the room
// is the same as last time, for example after the window was resized and put back, nothing is
// recomputed.
void EffectDialog::refit() {
    if (!m_source || !m_shown || m_previewArea->maximumViewportSize() == m_shownRoom)
        return;
    // Regions drawn on the spectrum belong to the spectrum shown so far.
    const std::vector<PixelArea> regions = m_choice.fft.regions;
    // Read before fitShownPicture(), which replaces m_shown; afterwards the old size would be lost
    // and the regions could not be converted.
    const int oldWidth = m_shown->picture.width();
    const int oldHeight = m_shown->picture.height();
    fitShownPicture();
    if (!regions.empty()) {
        // The conversion is used here between two shown sizes, with the new one in the place of
        // the whole picture. If the shown width grows from 400 to 800, then 800 is passed as the
        // whole width and 400 as the width the regions were drawn on.
        m_choice.fft.regions = regionsOfWholePicture(
            regions, m_shown->picture.width(), m_shown->picture.height(), oldWidth, oldHeight);
        // A regionsChanged signal would overwrite m_choice.fft.regions with the view's list, which
        // is empty after clearRegions(), and would replace the vector while the loop below is
        // walking through it.
        const QSignalBlocker quiet(spectrum);
        spectrum->clearRegions();
        for (const PixelArea& region : m_choice.fft.regions)
            spectrum->addRegion(region);
    }
    spectrum->setSpectrum(Picture());
    requestPreview();
}

// The single way to a new preview, called on every change of a setting. Calls made before
// prepare(), during it or with no tabs are dropped, so handlers may call this without checking the
// state. The number kept in m_lastRequest is how previewFinished() recognises the newest answer.
void EffectDialog::requestPreview() {
    if (m_preparing || !m_worker || !m_shown || PageControl->count() == 0)
        return;
    m_lastRequest = m_worker->request(m_shown, m_source->width(), m_source->height(), choice());
    m_status->setText(tr("Computing the preview..."));
}

void EffectDialog::previewFinished(const PreviewResult& result) {
    // Handled before the test for older requests, so a result whose picture is dropped can still
    // deliver its spectrum.
    if (result.spectrum)
        spectrum->setSpectrum(*result.spectrum);
    // An older request's result is already out of date.
    if (result.request != m_lastRequest)
        return;
    // Recorded for a failed request too, as it has also been answered. In that case the last good
    // preview stays visible beside the message and previewShown is not emitted.
    m_shownRequest = result.request;
    if (!result.error.empty()) {
        m_status->setText(QString::fromStdString(result.error));
        return;
    }
    m_status->clear();
    m_preview = result.picture;
    m_previewLabel->setPixmap(QPixmap::fromImage(imageView(m_preview)));
    m_previewLabel->adjustSize();
    // A result of another size changes the scroll ranges of the preview, so its position is taken
    // from the source view again.
    if (lockPreview->isChecked())
        syncScroll(m_sourceArea, m_previewArea);
    emit previewShown();
}

// Copies both positions even if only one bar moved. A value beyond the other bar's range is cut to
// that range by Qt, so views of different sizes need no check here.
void EffectDialog::syncScroll(QScrollArea* from, QScrollArea* to) {
    if (!lockPreview->isChecked())
        return;
    to->horizontalScrollBar()->setValue(from->horizontalScrollBar()->value());
    to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
}

// Adds a labelled spin box that writes each change into `setting` and asks for a preview. The
// reference is kept for as long as the box lives, so it must refer to a member such as a field of
// m_choice, never to a local variable. `value` only fills the box and is not written to `setting`,
// so the two must be equal at the call.
QSpinBox* EffectDialog::addSetting(QFormLayout* form, const QString& label, int min, int max,
                                   int value, int& setting) {
    auto* spin = new QSpinBox(form->parentWidget());
    spin->setRange(min, max);
    spin->setValue(value);
    spin->setAccessibleName(label);
    // Each typed digit counts as a change: entering 45 as an angle requests previews for 4 and
    // then 45, and the first is discarded if it finishes after the second request.
    spin->setKeyboardTracking(true);
    form->addRow(label, spin);
    connect(spin, &QSpinBox::valueChanged, this, [this, &setting](int v) {
        setting = v;
        requestPreview();
    });
    return spin;
}

} // namespace parvello
