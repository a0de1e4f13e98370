/*
 * Assembles the designer's main window from smaller helpers and routes commands from buttons,
 * keys, the tray, dropped files and a timer to them. The helpers share the slide list in m_model,
 * so isBusy() guards it: it holds while m_operations runs something or m_editingSlide is set, and
 * the handlers that add slides or open a presentation return early then. updateCommands mirrors
 * the same state in the enabled flags of the actions. buildWindow has to run before
 * connectCommands and updateCommands, which use the objects it makes. Failures reach the user
 * through m_services.dialogs, passing notes through the status line.
 */
#include "designer/designer_window.h"

#include "designer/capture_keys.h"
#include "designer/colour_display.h"
#include "designer/controls.h"
#include "designer/countdown_badge.h"
#include "designer/designer_actions.h"
#include "designer/designer_dialogs.h"
#include "designer/designer_tray.h"
#include "designer/file_drops.h"
#include "designer/options_page.h"
#include "designer/presentation_files.h"
#include "designer/presentation_page.h"
#include "designer/restore_hook.h"
#include "designer/slide_adding.h"
#include "designer/slide_editing.h"
#include "designer/slide_editor.h"
#include "designer/slide_list_model.h"
#include "designer/slide_mailing.h"
#include "designer/slide_page.h"
#include "designer/slide_printing.h"
#include "designer/status_label.h"
#include "designer/step_slides.h"
#include "designer/thumbnail_view.h"
#include "designer/unsaved_work.h"
#include "editor/annotate/annotation_settings.h"
#include "playback/show/show_player.h"
#include "settings/scanner_choice.h"
#include "ui/icons.h"
#include "ui/picture_image.h"
#include "ui/scanning.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace parvello {

namespace {

// How long a note stays in the status line.
constexpr int StatusMessageTime = 8000;
// How long a kept value rests before it is written.
constexpr int StoreDelay = 500;

} // namespace

// m_model is built on m_presentation and m_storage on m_services, which works because members are
// initialised in the order the class declares them. The body has an order too: widgets first, then
// their connections, then the kept values, and last the keeper of unsaved work. With an empty
// workingCopyRoot m_unsaved stays null, so it has to be tested before use.
DesignerWindow::DesignerWindow(DesignerServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)),
      m_model(new SlideListModel(m_presentation, this)), m_operations(this),
      m_storage(m_services.settings, "TfrmDesign", this) {
    setObjectName(QStringLiteral("TfrmDesign"));
    setWindowTitle(tr("Parvello Designer"));
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(590, 606);

    buildWindow();
    connectCommands();
    loadSettings();
    setCaptureAvailable(false);
    updateCommands();
    if (!m_services.workingCopyRoot.empty()) {
        m_unsaved = new UnsavedWork(
            *m_model, m_services.workingCopyRoot, [this] { return journalSettings(); }, this);
        connect(m_unsaved, &UnsavedWork::failed, this, &DesignerWindow::showStatusMessage);
    }
}

// finishRun is also connected to aboutToQuit, so it may already have run when the window goes. The
// helpers are child objects, which QObject deletes only after this body, so they can still be used
// here.
DesignerWindow::~DesignerWindow() {
    finishRun();
    saveSettings();
    // Work nobody was asked about stays for the next start; the rest needs no copy.
    if (m_unsaved) {
        if (hasUnsavedChanges())
            m_unsaved->update();
        else
            m_unsaved->discard();
    }
}

void DesignerWindow::buildWindow() {
    m_actions = new DesignerActions(this);
    m_actions->install(this);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mv = new ThumbnailView(central);
    mv->setModel(m_model);
    mv->setAccessibleName(tr("Slides"));
    layout->addWidget(mv);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(tr("Properties"));
    // The page asks for a colour through this callback, so it needs to know nothing of the dialogs
    // interface.
    m_presentationPage = new PresentationPage(
        [this](const QColor& initial) { return m_services.dialogs.chooseColour(this, initial); },
        PageControl1);
    m_slidePage = new SlidePage(PageControl1);
    m_optionsPage = new OptionsPage(PageControl1);
    PageControl1->addTab(m_presentationPage, tr("Presentation"));
    PageControl1->addTab(m_slidePage, tr("Slide"));
    PageControl1->addTab(m_optionsPage, tr("Options"));
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    StatusBar1 = new QToolBar(tr("Progress"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setMovable(false);
    StatusBar1->setFloatable(false);
    ProgressBar1 = new QProgressBar(StatusBar1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(tr("Progress"));
    ProgressBar1->setFixedWidth(305);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    StatusBar1->addWidget(ProgressBar1);
    lstatus = new StatusLabel(StatusBar1);
    nameValueLabel(lstatus, "lstatus", tr("Status"));
    StatusBar1->addWidget(lstatus);
    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(StatusMessageTime);
    connect(m_statusTimer, &QTimer::timeout, lstatus, [this] { lstatus->setNote(QString()); });
    m_storeTimer = new QTimer(this);
    m_storeTimer->setSingleShot(true);
    m_storeTimer->setInterval(StoreDelay);
    // A failure here is reported when the program ends and writes every value again; a message
    // for each digit typed would help nobody.
    connect(m_storeTimer, &QTimer::timeout, this, [this] { (void)m_storage.storeChanged(); });
    addToolBar(Qt::BottomToolBarArea, StatusBar1);
    // This has to come before the helpers below, because m_adding, m_files and m_printing are
    // handed m_progress when they are made.
    m_progress = Progress(ProgressBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);

    // Qt counts a minimised window as visible, so the tray's first entry reads "Hide" for it and
    // "Show" only when the window is really hidden.
    m_tray = new DesignerTray([this] { return isVisible(); }, this);

    m_editing = new SlideEditing(
        *m_model, mv, m_slidePage, m_presentationPage->lcount,
        [this](const QString& message) { m_services.dialogs.error(this, message); }, this);
    // A callback and not a value: the controls are read when a helper asks, so a change on the
    // pages counts for slides added after it without anyone passing it on.
    const auto settings = [this] { return addSlideSettings(); };
    m_adding = new SlideAdding(*m_model, settings, m_operations, m_progress, this);
    // The marker takes the colour the annotation tools draw with.
    m_stepSlides = new StepSlides(
        *m_model, settings, [this] { return readAnnotationStyle(m_services.settings).colour; },
        [this] { return isBusy(); }, this);
    m_files = new PresentationFiles(
        *m_model, m_services.dialogs, m_operations, m_progress, settings,
        [this] { return brochureOptions(); }, m_services.playerPath, this);
    m_files->exportCaptions = [this] { return m_optionsPage->cbxcaptions->isChecked(); };

    m_show = new ShowPlayer(this);

    // Mailing works with *m_editing, so m_editing must have been made by now.
    m_mailing = new SlideMailing(
        *m_model, mv, *m_editing, m_operations.busyCursor(), m_services.mailFolder,
        [this](const QString& message) { m_services.dialogs.error(this, message); }, this);
    m_mailing->removeOldFiles();
    // Without a printing service m_printing stays null. connectCommands then leaves the print
    // action unconnected, and updateCommands keeps it switched off.
    if (m_services.printing)
        m_printing = new SlidePrinting(
            *m_model, mv, m_optionsPage, m_operations, m_progress, *m_services.printing, this,
            [this](const QString& message) { m_services.dialogs.error(this, message); });

    // The thumbnail column first, then the pages; the arrows move through the slides.
    setTabOrder(mv, PageControl1);
}

void DesignerWindow::connectCommands() {
    DesignerActions& a = *m_actions;
    connect(a.openPresentation, &QAction::triggered, this, &DesignerWindow::openPresentation);
    connect(a.savePresentation, &QAction::triggered, this, &DesignerWindow::savePresentation);
    connect(a.play, &QAction::triggered, this, &DesignerWindow::playShow);
    // A cancelled dialog gives an empty list, which addFiles ignores.
    connect(a.addSlide, &QAction::triggered, this,
            [this] { addFiles(m_services.dialogs.picturesToAdd(this)); });
    connect(a.acquire, &QAction::triggered, this, &DesignerWindow::acquire);
    connect(a.paste, &QAction::triggered, this, &DesignerWindow::pasteFromClipboard);
    connect(a.copy, &QAction::triggered, this, [this] {
        const QString failure = m_editing->copyToClipboard();
        if (!failure.isEmpty())
            m_services.dialogs.error(this, failure);
    });
    connect(a.viewSlide, &QAction::triggered, this, &DesignerWindow::viewCurrentSlide);
    connect(a.deleteSelected, &QAction::triggered, m_editing, &SlideEditing::deleteSelected);
    connect(a.moveDown, &QAction::triggered, this, [this] { m_editing->moveCurrent(1); });
    connect(a.moveUp, &QAction::triggered, this, [this] { m_editing->moveCurrent(-1); });
    connect(a.aExit, &QAction::triggered, this, &DesignerWindow::exitProgram);
    if (m_printing)
        connect(a.aPrint, &QAction::triggered, m_printing, &SlidePrinting::printSelected);
    connect(a.mail, &QAction::triggered, m_mailing, &SlideMailing::mailSelected);
    connect(a.deleteTemporaryFiles, &QAction::triggered, m_mailing,
            &SlideMailing::deleteTemporaryFiles);
    connect(a.contents, &QAction::triggered, this, &DesignerWindow::openHelp);
    connect(a.about, &QAction::triggered, this, &DesignerWindow::aboutRequested);
    connect(&a, &DesignerActions::captureRequested, this, &DesignerWindow::captureRequested);
    connect(&a, &DesignerActions::stepsRequested, this, &DesignerWindow::stepsRequested);

    // The keys act wherever the focus is in the window, as the captions promise.
    auto* exitKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_X), this);
    // QAction::trigger() does nothing on a disabled action. Alt+X, the column keys and the tray's
    // exit entry therefore obey updateCommands without a check of their own.
    connect(exitKey, &QShortcut::activated, a.aExit, &QAction::trigger);
    // The tool buttons that act on the selection have keys of their own in the slide column.
    const auto columnKey = [this](QKeySequence keys, QAction* action) {
        // WidgetShortcut limits the key to the moments when the slide column itself has the focus.
        // With a wider context, Delete pressed while typing in a field of the property pages could
        // remove slides.
        auto* shortcut = new QShortcut(keys, mv, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
    };
    columnKey(QKeySequence::Delete, a.deleteSelected);
    columnKey(QKeySequence(Qt::CTRL | Qt::Key_Down), a.moveDown);
    columnKey(QKeySequence(Qt::CTRL | Qt::Key_Up), a.moveUp);
    auto* captureKeys = new CaptureKeys(this);
    // While the list is busy the capture service refuses the request and says why.
    connect(captureKeys, &CaptureKeys::captureKeyReleased, this, [this](CaptureKind kind) {
        if (m_captureAvailable)
            emit captureRequested(kind);
    });

    // setModel gives the view a new selection model, so this connection is valid only because
    // buildWindow has set the model already. currentChanged covers the arrow keys and selections
    // made by code, but it stays silent when the user presses the slide that is already current;
    // the pressed signal below covers that case. One press on another slide can therefore call
    // slideSelected twice.
    connect(mv->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_editing->slideSelected(current.row());
            });
    connect(mv, &QAbstractItemView::pressed, this,
            [this](const QModelIndex& index) { m_editing->slideSelected(index.row()); });
    connect(m_adding, &SlideAdding::slideAdded, this, [this](int row) {
        m_editing->selectSlide(row);
        m_editing->showCount();
    });
    connect(m_files, &PresentationFiles::openProgress, this,
            [this](int done) { m_presentationPage->lcount->setText(QString::number(done)); });
    connect(m_files, &PresentationFiles::opened, this, [this] { m_editing->selectSlide(0); });

    PresentationPage* page = m_presentationPage;
    connect(page->btnSavejpg, &QPushButton::clicked, this,
            [this] { m_editing->setAllSaveAsJpeg(true); });
    connect(page->btnSavecmp, &QPushButton::clicked, this,
            [this] { m_editing->setAllSaveAsJpeg(false); });
    connect(page->btnDuration, &QPushButton::clicked, this,
            [this] { m_editing->setAllDurations(m_presentationPage->SpinEdit1->value()); });
    connect(page->ColorBtn1, &ColourButton::colourChosen, this, &DesignerWindow::setBackground);

    // Timer1 fires once per start, so the busy branch has to start it again or the request would
    // be lost. If the list is busy until 350 ms after the request, the timeouts at 100, 200 and
    // 300 ms only restart it, and the one at 400 ms pastes.
    connect(Timer1, &QTimer::timeout, this, [this] {
        // A list-changing operation is running; the request waits for it.
        if (isBusy())
            Timer1->start();
        else
            pasteFromClipboard();
    });

    connect(m_tray, &DesignerTray::hideOrShowRequested, this, &DesignerWindow::hideOrShow);
    connect(m_tray, &DesignerTray::pasteRequested, this, &DesignerWindow::pasteFromClipboard);
    connect(m_tray, &DesignerTray::acquireRequested, this, &DesignerWindow::acquire);
    connect(m_tray->ViewEditCurrent1, &QAction::triggered, this, &DesignerWindow::viewCurrentSlide);
    connect(m_tray, &DesignerTray::exitRequested, a.aExit, &QAction::trigger);
    connect(m_tray, &DesignerTray::captureRequested, this, &DesignerWindow::captureRequested);
    connect(m_tray, &DesignerTray::stepsRequested, this, &DesignerWindow::stepsRequested);
    connect(m_stepSlides, &StepSlides::slideAdded, this, [this](int row) {
        m_editing->selectSlide(row);
        m_editing->showCount();
    });
    connect(m_stepSlides, &StepSlides::failed, this, [this](const QString& message) {
        showStatusMessage(tr("A step did not become a slide: %1").arg(message));
    });

    // The callback tells the drop handler whether the list is free; addFiles tests isBusy() once
    // more for itself.
    auto* drops = new FileDrops(this, [this] { return !isBusy(); });
    connect(drops, &FileDrops::filesDropped, this, &DesignerWindow::addFiles);

    auto* restore = new RestoreHook(this);
    connect(restore, &RestoreHook::restored, this, [this] {
        if (!isVisible() && !m_exiting)
            show();
    });

    // This signal covers only the long operations. m_editingSlide is the other half of isBusy(),
    // and viewCurrentSlide calls updateCommands itself whenever it changes that flag.
    connect(&m_operations, &LongOperations::runningChanged, this, &DesignerWindow::updateCommands);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &DesignerWindow::commitData);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DesignerWindow::finishRun);
}

void DesignerWindow::start() {
    if (m_services.trayAvailable)
        m_tray->show();
    else
        show();
}

void DesignerWindow::setCaptureAvailable(bool available) {
    m_captureAvailable = available;
    updateCommands();
}

// The badge is made at the first count above zero and kept for later countdowns. For 3, 2, 1, 0 it
// is made at 3 and told all four values, while a lone 0 makes no badge. The tray hint is updated
// in either case.
void DesignerWindow::showCaptureCountdown(int secondsLeft) {
    m_tray->showCountdown(secondsLeft);
    if (!m_countdownBadge && secondsLeft > 0)
        m_countdownBadge = std::make_unique<CountdownBadge>();
    if (m_countdownBadge)
        m_countdownBadge->showSeconds(secondsLeft);
}

// Starting a running timer begins its interval again, so a newer note gets its full time. A note
// at 0 s followed by another at 5 s leaves the line at 13 s, not at 8 s.
void DesignerWindow::showStatusMessage(const QString& text) {
    lstatus->setNote(text);
    m_statusTimer->start();
}

QString DesignerWindow::statusMessage() const {
    return lstatus->text();
}

// There is no isBusy() test here, unlike in addPicture: a step must not be dropped because the
// list is busy. m_stepSlides was given its own busy callback for that.
void DesignerWindow::addStepSlide(RecordedStep step) {
    m_stepSlides->add(std::move(step));
}

void DesignerWindow::relabelStepSlide(int number, const std::string& label) {
    m_stepSlides->relabel(number, label);
}

int DesignerWindow::stepSlidesWaiting() const {
    return m_stepSlides->waiting();
}

// This may be called for every step. The tray gets each new count, but the rest runs only when
// recording begins or ends. With (true, 0), (true, 1), (false, 1) the window is minimised at the
// first call, left alone at the second and brought back at the third, with a note that one step
// was recorded.
void DesignerWindow::showRecordingSteps(bool recording, int steps) {
    m_tray->showRecording(recording, steps);
    if (recording == m_recordingSteps)
        return;
    m_recordingSteps = recording;
    m_actions->setRecordingSteps(recording);
    if (recording) {
        // The designer is no part of the steps: it waits minimised, out of every picture.
        m_shownBeforeSteps = isVisible() && !isMinimized();
        if (m_shownBeforeSteps)
            showMinimized();
        return;
    }
    if (m_shownBeforeSteps)
        restoreAfterCapture();
    m_shownBeforeSteps = false;
    if (steps > 0)
        showStatusMessage(tr("%n step(s) recorded.", nullptr, steps));
}

void DesignerWindow::restoreAfterCapture() {
    // showNormal both shows a hidden window and undoes minimising; raise and activateWindow then
    // ask for the front and the keyboard. The focus comes last and goes to the slide column, so
    // its own keys work at once.
    showNormal();
    raise();
    activateWindow();
    mv->setFocus(Qt::OtherFocusReason);
}

// Repeated reports of the same state change nothing, and neither does a report that comes while
// the program is ending, when the icon or the window must not appear again.
void DesignerWindow::setTrayAvailable(bool available) {
    if (m_services.trayAvailable == available || m_exiting)
        return;
    m_services.trayAvailable = available;
    if (available) {
        m_tray->show();
        return;
    }
    m_tray->hide();
    // With the icon gone, a hidden window would have no way back, so it is shown whatever its
    // state was.
    show();
}

// Works out every flag afresh from isBusy(), m_captureAvailable and the services, so it can be
// called at any time and as often as needed. Whoever changes one of these must call it afterwards,
// or the menus show the old state.
void DesignerWindow::updateCommands() {
    const bool idle = !isBusy();
    DesignerActions& a = *m_actions;
    // While a long operation runs, nothing may change the slide list under it.
    for (QAction* action : {a.openPresentation, a.savePresentation, a.addSlide, a.acquire, a.paste,
                            a.copy, a.mail, a.deleteSelected, a.moveDown, a.moveUp, a.play, a.aExit,
                            m_tray->Paste1, m_tray->Acquire1, m_tray->Exit1})
        action->setEnabled(idle);
    a.aPrint->setEnabled(idle && m_printing != nullptr);
    a.captureSlide->setEnabled(idle && m_captureAvailable);
    for (QAction* action : a.captureEntries)
        action->setEnabled(idle && m_captureAvailable);
    for (QAction* action : m_tray->captureEntries)
        action->setEnabled(idle && m_captureAvailable);
    m_tray->Captuteimage1->setEnabled(idle && m_captureAvailable);
    // Recording can always be stopped; its steps wait while the list is busy.
    for (QAction* action : a.stepsEntries)
        action->setEnabled(m_captureAvailable);
    m_tray->RecordSteps1->setEnabled(m_captureAvailable);
    // While a slide is open these bring the editor back instead.
    const bool canView = m_services.slideEditor && (idle || m_editingSlide);
    a.viewSlide->setEnabled(canView);
    m_tray->ViewEditCurrent1->setEnabled(canView);
    for (QWidget* control : {static_cast<QWidget*>(m_presentationPage->btnSavejpg),
                             static_cast<QWidget*>(m_presentationPage->btnSavecmp),
                             static_cast<QWidget*>(m_presentationPage->btnDuration),
                             static_cast<QWidget*>(m_slidePage)})
        control->setEnabled(idle);
}

// Takes the current slide's picture to the editor and, if one comes back, stores it with a new
// thumbnail. The command stays enabled during editing, so this method can be entered again while
// editSlide has not returned; that second call only restores the editor and leaves the first one
// to finish.
void DesignerWindow::viewCurrentSlide() {
    if (!m_services.slideEditor)
        return;
    if (m_editingSlide) {
        m_services.slideEditor->restoreIfMinimised();
        return;
    }
    // The row is -1 without a current slide. It is used again after the editor returns, which is
    // right only while nothing inserts, removes or moves slides in between; isBusy() holds such
    // changes off through m_editingSlide.
    const int row = mv->currentIndex().row();
    if (row < 0 || row >= m_model->count() || isBusy())
        return;
    Picture picture;
    if (const Status loaded = m_presentation.loadPicture(row, picture); !loaded) {
        m_services.dialogs.error(this, QString::fromStdString(loaded.error().message));
        return;
    }
    // Set only once the picture has loaded, so the early returns above leave no flag behind. From
    // here on both outcomes must reach the reset below, or the list would stay locked.
    m_editingSlide = true;
    updateCommands();
    std::optional<Picture> edited = m_services.slideEditor->editSlide(std::move(picture));
    if (edited) {
        const AddSlideSettings settings = addSlideSettings();
        // The thumbnail has to be made first, because the call below moves the picture out of
        // edited. It uses the same size and background settings as new slides do.
        Picture thumbnail = MakeThumbnail(*edited, *edited, settings.thumbnailWidth,
                                          settings.thumbnailHeight, settings.background);
        const Status stored =
            m_model->replacePicture(row, std::move(*edited), std::move(thumbnail));
        if (!stored)
            m_services.dialogs.error(this, QString::fromStdString(stored.error().message));
    }
    m_editingSlide = false;
    updateCommands();
}

void DesignerWindow::addFiles(const QStringList& files) {
    if (files.isEmpty() || isBusy())
        return;
    const AddFilesReport report = m_adding->addFiles(files);
    // Skipped files are gathered into one message after the whole batch, so a long list of bad
    // files does not raise a dialog for each.
    if (!report.skipped.empty())
        m_services.dialogs.error(this, SlideAdding::skippedMessage(report.skipped));
}

void DesignerWindow::addPicture(Picture picture) {
    if (picture.isNull() || isBusy())
        return;
    const Status added = m_adding->addPicture(std::move(picture));
    if (!added)
        m_services.dialogs.error(this, QString::fromStdString(added.error().message));
}

// The keyboard, the tray and Timer1 all end up here. A busy list or a clipboard without a picture
// is passed over quietly, since nobody may be at the window to answer a message; only a picture
// that could not be added is reported.
void DesignerWindow::pasteFromClipboard() {
    if (isBusy())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard->mimeData();
    if (!mime || !mime->hasImage())
        return;
    // hasImage() speaks only of the offered format, and reading the data can still fail, so the
    // image itself is tested as well.
    const QImage image = clipboard->image();
    if (image.isNull())
        return;
    const Status added = m_adding->addPicture(fromQImage(image));
    if (!added) {
        m_services.dialogs.error(this, QString::fromStdString(added.error().message));
        return;
    }
    // Reached only after the slide was added: a failed paste keeps the picture for another try,
    // while a successful one leaves nothing for a second paste to add again.
    clipboard->clear();
}

void DesignerWindow::acquire() {
    if (isBusy())
        return;
    if (!m_services.scanner) {
        m_services.dialogs.information(
            this, QString::fromUtf8(NoScannerMessage.data(), qsizetype(NoScannerMessage.size())));
        return;
    }
    // The lambda is called on the spot to limit the life of the LongOperation. The window is busy
    // during the scan and free again before the result is handled. If the operation lasted to the
    // end of the method, addPicture below would see isBusy() and drop the scanned picture.
    auto scanned = [this] {
        LongOperation operation(m_operations);
        return scanWithProgress(*m_services.scanner, readScannerChoice(m_services.settings), this);
    }();
    if (!scanned) {
        // A cancelled scan needs no message. A missing scanner is told as information, in line
        // with the case above where no scanner support exists, and other failures are shown as
        // errors.
        const Error& error = scanned.error();
        if (scanWasCancelled(error))
            return;
        if (error.message == NoScannerMessage)
            m_services.dialogs.information(this, QString::fromStdString(error.message));
        else
            m_services.dialogs.error(this, QString::fromStdString(error.message));
        return;
    }
    addPicture(std::move(*scanned));
}

void DesignerWindow::openPresentation() {
    // The question about unsaved changes comes before the file dialog, so answering it with cancel
    // leaves the present slides as they are and opens no further dialog.
    if (isBusy() || !confirmDiscard())
        return;
    // The count shows the slides read as they come; a file that fails puts it back.
    const QString count = m_presentationPage->lcount->text();
    if (!m_files->open())
        m_presentationPage->lcount->setText(count);
}

bool DesignerWindow::savePresentation() {
    if (isBusy())
        return false;
    return m_files->save();
}

void DesignerWindow::playShow() {
    if (isBusy())
        return;
    // The duration is the value in SpinEdit1 at this moment, the same control btnDuration copies
    // to the slides. The background is turned into a display colour here, as m_background is kept
    // in the settings' own colour type.
    m_show->open(m_model->presentation(), m_presentationPage->SpinEdit1->value(),
                 displayColour(m_background));
}

void DesignerWindow::openHelp() {
    const QString& help = m_services.helpFile;
    // An empty path is tested as well, so a missing setting and a missing file end in the same
    // message; with an empty path nothing follows its last line break.
    if (help.isEmpty() || !QFileInfo::exists(help)) {
        m_services.dialogs.information(
            this, tr("The manual is not installed. It was looked for at:\n%1").arg(help));
        return;
    }
    // fromLocalFile builds a proper file URL from a path with spaces or special characters.
    // openUrl only tells whether the request could be handed on, so a viewer that fails later goes
    // unnoticed here.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        m_services.dialogs.error(this, tr("No program could be started to show the manual %1.")
                                           .arg(QDir::toNativeSeparators(help)));
}

} // namespace parvello
