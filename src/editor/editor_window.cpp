/*
 * Connects menus, tools and view signals to the picture document, and shows the outcome in the
 * view, the status bar and dialogs. A command here that changes the picture finishes with
 * pictureReplaced, which has the view rebuild its cached image, tells the annotator and refreshes
 * the menus. File work runs through runWhileRepainting with m_working set, and closeEvent refuses
 * to close meanwhile. The same window doubles as a modal slide editor: editSlide waits in a local
 * event loop until closeEvent ends it.
 */
#include "editor/editor_window.h"

#include "editor/annotate/ui/annotate_actions.h"
#include "editor/annotate/ui/annotation_editor.h"
#include "editor/annotate/ui/annotation_painter.h"
#include "editor/background_work.h"
#include "editor/commands/image_commands.h"
#include "editor/core/picture_files.h"
#include "editor/core/zoom.h"
#include "editor/editor_actions.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_peripherals.h"
#include "editor/picture_clipboard.h"
#include "editor/picture_view.h"
#include "imaging/codecs/exif.h"
#include "ui/icons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace parvello {

// The steps depend on each other: buildWindow makes the actions, view and progress bar that the
// connecting steps take as pointers, and wireAnnotations makes the annotator that pictureReplaced
// uses. The view gets the address of the document's picture, so later changes reach the screen
// through its pictureChanged.
EditorWindow::EditorWindow(EditorServices services, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_storage(services.settings, "TMainForm", this) {
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(tr("Parvello Image Editor"));
    setWindowIcon(programIcon());
    resize(789, 564);
    // Centres the window in the free part of the screen: with 1920 by 1040 available at the
    // origin, the centres are (959, 519) and (394, 281), so it moves to (565, 238). setVisible may
    // still replace this with the stored placement.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    buildWindow();
    connectCommands();
    wireImageCommands();
    wireAnnotations();
    ImageEnView1->setPicture(&m_document.picture());
    showZoom();
}

EditorWindow::~EditorWindow() {
    const Status saved = m_storage.save();
    // A destructor has no caller to report to, so a failed save goes to the log. The message is an
    // argument to "%s", so a percent sign in it is not read as a format.
    if (!saved)
        qWarning("%s", saved.error().message.c_str());
}

void EditorWindow::buildWindow() {
    m_actions = new EditorActions(this);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ImageEnView1 = new PictureView(central);
    ImageEnView1->setAccessibleName(tr("Picture"));
    // The stretch of 1 gives the view the spare height; the panel below it stays at its fixed 20
    // pixels.
    layout->addWidget(ImageEnView1, 1);
    auto* Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(20);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(tr("Progress"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    panelLayout->addWidget(ProgressBar1);
    layout->addWidget(Panel1);
    setCentralWidget(central);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Heard as its message (the pointer's position, a hint); a name would stand in its place.
    StatusBar->setAccessibleDescription(tr("Status"));
    setStatusBar(StatusBar);
    setTabOrder(m_actions->ComboBox1, ImageEnView1);
    // The picture has the keys first, so that the arrows scroll and select at once.
    ImageEnView1->setFocus();
}

void EditorWindow::connectCommands() {
    EditorActions& a = *m_actions;
    // The user is asked first, because the new canvas replaces the document's content. With
    // makeNew set, loadPicture does not look at the path, so an empty one will do.
    connect(a.FileNewItem, &QAction::triggered, this, [this] {
        if (confirmDiscard())
            loadPicture({}, true);
    });
    connect(a.FileOpenItem, &QAction::triggered, this, &EditorWindow::open);
    connect(a.FileSaveItem, &QAction::triggered, this, &EditorWindow::save);
    connect(a.FileSaveAsItem, &QAction::triggered, this, &EditorWindow::saveAs);
    // Close and Exit both go through closeEvent, where unsaved changes are asked about and running
    // work can hold the window open.
    connect(a.FileCloseItem, &QAction::triggered, this, &QWidget::close);
    connect(a.FileExitItem, &QAction::triggered, this, &QWidget::close);
    connect(a.Printersetup1, &QAction::triggered, this,
            [this] { m_services.peripherals.printerSetup(this); });
    // The dialog gets flattenedPicture(), the same form that editSlide returns, and not the bare
    // picture() that the view draws beneath its overlay.
    for (QAction* print : {a.Print1, a.print})
        connect(print, &QAction::triggered, this,
                [this] { m_services.peripherals.print(this, m_document.flattenedPicture()); });
    connect(a.Assoc1, &QAction::triggered, this,
            [this] { m_services.peripherals.associate(this); });
    connect(a.CutItem, &QAction::triggered, this, &EditorWindow::cut);
    connect(a.CopyItem, &QAction::triggered, this, &EditorWindow::copy);
    connect(a.PasteItem, &QAction::triggered, this, &EditorWindow::paste);
    connect(a.PastetoRect1, &QAction::triggered, this, &EditorWindow::pasteToRect);
    connect(a.PastetoPoint1, &QAction::triggered, this, &EditorWindow::armPasteToPoint);
    connect(a.Crop1, &QAction::triggered, this, &EditorWindow::crop);
    connect(a.Undo1, &QAction::triggered, this, &EditorWindow::undo);
    connect(a.undo, &QAction::triggered, this, &EditorWindow::undo);
    connect(a.Redo1, &QAction::triggered, this, &EditorWindow::redo);
    connect(a.zoomFit, &QAction::triggered, this, &EditorWindow::zoomToFit);
    connect(a.zoomWidth, &QAction::triggered, this, &EditorWindow::zoomToWidth);
    connect(a.tools, &QActionGroup::triggered, this, &EditorWindow::applyToolButtons);
    // A typed zoom takes effect on Enter or when the box is left, so that a half-typed number
    // never changes the view or raises a message; choosing from the list takes effect at once.
    connect(a.ComboBox1->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        QLineEdit* typed = m_actions->ComboBox1->lineEdit();
        if (!typed->isModified())
            return;
        // Cleared before the text is applied, for two reasons: showZoom leaves a modified box
        // alone, and an error dialog takes the focus, which can raise editingFinished again. The
        // second call then finds nothing modified and returns.
        typed->setModified(false);
        zoomBoxChanged(typed->text());
        // Invalid or unchanged input does not move the view, so no viewChanged follows; this call
        // puts the zoom in force back into the box.
        showZoom();
    });
    connect(a.ComboBox1, &QComboBox::activated, this, [this](int index) {
        // Choosing an entry overrides a half-typed number, and showZoom may write to the box
        // again.
        m_actions->ComboBox1->lineEdit()->setModified(false);
        zoomBoxChanged(m_actions->ComboBox1->itemText(index));
    });

    connect(ImageEnView1, &PictureView::viewChanged, this, &EditorWindow::showZoom);
    connect(ImageEnView1, &PictureView::pointerMoved, this, [this](QPoint at) {
        StatusBar->showMessage(QStringLiteral("   x: %1, y: %2").arg(at.x()).arg(at.y()));
    });
    // The signal also carries the mouse button, which pressedInView does not take, so an armed
    // paste lands with whichever button is pressed.
    connect(ImageEnView1, &PictureView::pressed, this, &EditorWindow::pressedInView);
    // The refresh runs applyToolButtons, which may clear the selection and so raise this signal
    // again. The view emits it only when the selection really changes, which ends the round.
    connect(ImageEnView1, &PictureView::selectionChanged, this, &EditorWindow::updateMenuItems);
}

// Must follow buildWindow, since the context takes the view and progress bar pointers as they are
// at this moment.
void EditorWindow::wireImageCommands() {
    m_imageCommands = new ImageCommands(
        ImageCommandContext{this, m_document, ImageEnView1, ProgressBar1, m_services.dialogs,
                            m_services.settings, m_services.scanner},
        this);
    m_imageCommands->connectTo(*m_actions);
    connect(m_imageCommands, &ImageCommands::pictureChanged, this, &EditorWindow::pictureReplaced);
    // The flag makes editSlide return the picture even when the document itself reports no change
    // since it was loaded.
    connect(m_imageCommands, &ImageCommands::pictureAcquired, this,
            [this] { pictureChanged = true; });
}

void EditorWindow::wireAnnotations() {
    // The document receives the drawing of annotations as a callable. The shared pointer keeps the
    // lambda copyable, and its copies work with one AnnotationFlattener.
    m_document.setFlattener([flatten = std::make_shared<AnnotationFlattener>()](
                                Picture& picture, const AnnotationList& annotations) {
        (*flatten)(picture, annotations);
    });
    m_annotator = new AnnotationEditor(m_document, this);
    m_annotateActions = new AnnotateActions(this, *m_annotator, m_services.settings);
    ImageEnView1->setOverlay(m_annotator);
    // A scroll area paints on its viewport, so the update goes there and not to the view itself;
    // qOverload picks the form of update without arguments.
    connect(m_annotator, &AnnotationEditor::repaintNeeded, ImageEnView1->viewport(),
            qOverload<>(&QWidget::update));
    connect(m_annotator, &AnnotationEditor::documentEdited, this, &EditorWindow::updateMenuItems);
    // An edit of the pixels needs the full refresh, while documentEdited above leaves the
    // picture's cached image valid and needs only the menus.
    connect(m_annotator, &AnnotationEditor::pictureEdited, this, &EditorWindow::pictureReplaced);
    connect(m_annotator, &AnnotationEditor::failed, this,
            [this](const QString& message) { m_services.dialogs.error(this, message); });
    // One tool at a time: an annotation tool raises the view's tools, and the other way round.
    connect(m_annotateActions, &AnnotateActions::toolChosen, this, [this] {
        // setChecked does not emit triggered, so the connection at the end of this method does not
        // release the annotation tool that was just chosen. For the same reason applyToolButtons
        // has to be called by hand.
        if (QAction* down = m_actions->tools->checkedAction())
            down->setChecked(false);
        applyToolButtons();
        ImageEnView1->viewport()->setCursor(Qt::CrossCursor);
    });
    connect(m_actions->tools, &QActionGroup::triggered, m_annotateActions,
            &AnnotateActions::releaseTools);
}

// The stored placement is restored just before a hidden window appears, so it does not jump after
// being shown. editSlide hides and shows the window repeatedly; once wasShown() is true those
// later shows skip the restore.
void EditorWindow::setVisible(bool visible) {
    if (visible && !isVisible() && !m_storage.wasShown())
        m_storage.restore();
    QMainWindow::setVisible(visible);
}

// Qt sends ActivationChange for losing the activation as well as for gaining it; isActiveWindow
// keeps the refresh to the gain.
void EditorWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateMenuItems();
}

// Must run after each change to the document's picture, or the view goes on painting from images
// of the old one. The history notice comes last, so that its dialog opens over a window already
// showing the new state.
void EditorWindow::pictureReplaced() {
    ImageEnView1->pictureChanged();
    m_annotator->documentChanged();
    updateMenuItems();
    if (const auto notice = m_document.takeHistoryNotice())
        m_services.dialogs.information(this, QString::fromStdString(*notice));
}

// Does nothing on success, so callers can hand over a result directly. They then refresh in either
// case, which just shows the document as it stands.
void EditorWindow::showFailure(const Status& status) {
    if (!status)
        m_services.dialogs.error(this, QString::fromStdString(status.error().message));
}

void EditorWindow::openStartupFile(const QString& path) {
    // Set before the checks, so even a refused name becomes the suggestion in saveAs while no save
    // name exists.
    m_startupFile = path;
    const std::filesystem::path file = path.toStdString();
    // A metafile name that does not exist yet starts a new canvas; any other file that cannot
    // be opened says why.
    if (!(passesMetafileTest(file) && !QFileInfo::exists(path))) {
        if (const auto problem = whyNotOpenable(file)) {
            m_services.dialogs.error(this, QString::fromStdString(*problem));
            return;
        }
    }
    if (!isRecognisedPicture(file)) {
        m_services.dialogs.error(this, tr("Unknown file format"));
        return;
    }
    // loadPicture finds out for itself that a metafile is missing and makes the canvas, so makeNew
    // stays false for both cases.
    loadPicture(path, false);
}

bool EditorWindow::loadPicture(const QString& path, bool makeNew) {
    if (makeNew || !QFileInfo::exists(path)) {
        // Without this, a JPEG saved from the new canvas would carry the Exif content of the photo
        // shown before.
        m_exif.clear();
        m_document.makeNewCanvas();
        pictureReplaced();
        return true;
    }
    const std::filesystem::path file = path.toStdString();
    // Events are still handled during the read, so a close request can arrive; the flag makes
    // closeEvent refuse it.
    m_working = true;
    Bytes exif;
    // The work fills the local exif by reference, which holds because its result is returned here
    // before the local goes away. m_exif is replaced after the failure check, so an unreadable
    // file leaves the current photo's data and picture untouched.
    auto picture = runWhileRepainting(ProgressBar1, [file, &exif] {
        exif = readJpegExif(file);
        return readEditorPicture(file);
    });
    m_working = false;
    if (!picture) {
        m_services.dialogs.error(this, QString::fromStdString(picture.error().message));
        return false;
    }
    m_exif = std::move(exif);
    m_document.load(std::move(*picture));
    // The old rectangle was chosen on another picture, so it is not carried over to this one.
    ImageEnView1->setSelection(std::nullopt);
    pictureReplaced();
    return true;
}

void EditorWindow::open() {
    if (!confirmDiscard())
        return;
    const QString file = m_services.dialogs.pictureToOpen(this);
    if (file.isEmpty())
        return;
    m_startupFile = file;
    // A picture read in replaces the slide's; a failed read leaves the edit as it was.
    if (loadPicture(file, false))
        pictureChanged = true;
}

bool EditorWindow::saveAs() {
    const QString suggested = m_saveName.isEmpty() ? m_startupFile : m_saveName;
    const QString name = m_services.dialogs.pictureToSave(this, suggested);
    if (name.isEmpty())
        return false;
    // Name and title are set before the write, so after a failed write Save tries the same name
    // again. The non-empty name also keeps save and saveAs, which call each other, from going
    // round in circles.
    m_saveName = name;
    setWindowTitle(name);
    return save();
}

bool EditorWindow::save() {
    if (m_saveName.isEmpty())
        return saveAs();
    // What is saved is what the user sees: the annotations become part of the picture.
    if (!m_document.annotations().empty()) {
        // A failure here stops the save before the file is touched, as the file would otherwise
        // lack the annotations.
        const Status drawn = m_document.flattenAnnotations();
        if (!drawn) {
            showFailure(drawn);
            return false;
        }
        // Flattening changed the pixels and emptied the annotation list, so the screen is brought
        // up to date before the write begins.
        pictureReplaced();
    }
    const std::filesystem::path file = m_saveName.toStdString();
    // The worker reads the document's own picture through this reference, not a copy, so nothing
    // may change the document until runWhileRepainting returns.
    const Picture& picture = m_document.picture();
    m_working = true;
    const Status saved =
        runWhileRepainting(ProgressBar1, [&] { return writeEditorPicture(file, picture, m_exif); });
    m_working = false;
    showFailure(saved);
    // Marked only after a successful write; after a failed one confirmDiscard goes on asking about
    // the changes.
    if (saved)
        m_document.markSaved();
    return saved.ok();
}

void EditorWindow::cut() {
    auto part = m_document.cut(ImageEnView1->selection());
    // There are three outcomes: an error, success with nothing cut, and the part that was cut.
    // Only the last reaches the clipboard, so a failed cut leaves the clipboard as it was.
    if (!part)
        return showFailure(part.error());
    if (!*part)
        return;
    putOnClipboard(**part);
    pictureReplaced();
}

void EditorWindow::copy() {
    putOnClipboard(m_document.copy(ImageEnView1->selection()));
}

// Without a picture on the clipboard this returns quietly and keeps the selection. Otherwise the
// selection is cleared, unlike in pasteToRect, which leaves its target rectangle standing.
void EditorWindow::paste() {
    const auto clip = clipboardPicture();
    if (!clip)
        return;
    showFailure(m_document.paste(*clip));
    ImageEnView1->setSelection(std::nullopt);
    pictureReplaced();
}

void EditorWindow::pasteToRect() {
    const auto clip = clipboardPicture();
    if (!clip)
        return;
    showFailure(m_document.pasteToRect(*clip, ImageEnView1->selection()));
    pictureReplaced();
}

// Only arms the command; the next press in the view does the paste. The clipboard is read at that
// press, so a picture copied in between is the one pasted.
void EditorWindow::armPasteToPoint() {
    pastePointArmed = true;
}

void EditorWindow::pressedInView(QPoint picturePoint) {
    if (!pastePointArmed)
        return;
    // Disarmed before the clipboard is looked at, so one command gives at most one paste, even
    // when there turns out to be no picture.
    pastePointArmed = false;
    if (const auto clip = clipboardPicture()) {
        showFailure(m_document.pasteAt(*clip, picturePoint.x(), picturePoint.y()));
        pictureReplaced();
    }
}

void EditorWindow::crop() {
    showFailure(m_document.crop(ImageEnView1->selection()));
    // The rectangle was measured from the old top left corner, which a crop moves, so it no longer
    // marks the same pixels.
    ImageEnView1->setSelection(std::nullopt);
    pictureReplaced();
}

void EditorWindow::undo() {
    showFailure(m_document.undo());
    pictureReplaced();
}

void EditorWindow::redo() {
    showFailure(m_document.redo());
    pictureReplaced();
}

// readZoomBox sorts the text into four kinds. Invalid input shows its message and leaves the zoom
// alone; the caller then restores the box.
void EditorWindow::zoomBoxChanged(const QString& text) {
    const ZoomBoxInput input = readZoomBox(text.toStdString());
    switch (input.kind) {
    case ZoomBoxInput::Kind::Fit:
        zoomToFit();
        break;
    case ZoomBoxInput::Kind::Zoom:
        ImageEnView1->setZoom(input.percent);
        break;
    case ZoomBoxInput::Kind::Invalid:
        m_services.dialogs.error(this, QString::fromStdString(input.message));
        break;
    case ZoomBoxInput::Kind::Unchanged:
        break;
    }
}

void EditorWindow::zoomToFit() {
    const Picture& picture = m_document.picture();
    if (picture.isNull())
        return;
    // The whole widget is measured, with its frame passed separately. The viewport is smaller
    // while scroll bars show, so measuring it would make the result depend on the present zoom.
    const int edge = ImageEnView1->frameWidth();
    ImageEnView1->setZoom(fitZoom(ImageEnView1->width(), ImageEnView1->height(), edge, edge,
                                  picture.width(), picture.height()));
    showZoom();
}

// The width to fill is that of the status bar, not of the viewport. A result of zero or less
// leaves the view as it is.
void EditorWindow::zoomToWidth() {
    const double percent = widthZoom(StatusBar->width(), m_document.picture().width());
    if (percent <= 0)
        return;
    // The picture point at the viewport's top left corner is sent to its middle, within the limits
    // of the scroll bars. A view scrolled to the top gets a negative position, which the bar cuts
    // to 0, so it stays at the top.
    ImageEnView1->zoomAbout(percent, QPoint(0, 0), ImageEnView1->viewport()->rect().center());
    showZoom();
}

void EditorWindow::showZoom() {
    QComboBox* box = m_actions->ComboBox1;
    const QString text = QString::fromStdString(formatZoom(ImageEnView1->zoom()));
    // What the user is typing stays until it is applied.
    if (box->lineEdit()->isModified())
        return;
    // viewChanged also arrives while scrolling, when the zoom is the same; the comparison avoids
    // rewriting the box each time.
    if (box->currentText() != text)
        box->setEditText(text);
}

// Works from the buttons' present state and keeps none of its own, so it can be repeated at will,
// as updateMenuItems does. No button is down while an annotation tool is in use, which leads to
// the last branch.
void EditorWindow::applyToolButtons() {
    EditorActions& a = *m_actions;
    if (a.toolSelect->isChecked()) {
        ImageEnView1->setMouseMode(MouseMode::Select);
        ImageEnView1->setSelectionVisible(true);
    } else if (a.toolHand->isChecked()) {
        ImageEnView1->setMouseMode(MouseMode::Scroll);
        ImageEnView1->setSelectionVisible(true);
    } else if (a.toolZoom->isChecked()) {
        ImageEnView1->setMouseMode(MouseMode::Zoom);
        ImageEnView1->setSelectionVisible(true);
    } else {
        // With no tool the selection is neither drawn nor used, so nothing invisible is cut.
        ImageEnView1->setMouseMode(MouseMode::None);
        ImageEnView1->setSelectionVisible(false);
        ImageEnView1->setSelection(std::nullopt);
    }
}

void EditorWindow::updateMenuItems() {
    EditorActions& a = *m_actions;
    for (QAction* action : a.pictureCommands())
        action->setEnabled(true);
    a.ComboBox1->setEnabled(true);
    applyToolButtons();
    showZoom();
    // Set after the general enabling above, so that the history has the last word on these two.
    a.Undo1->setEnabled(m_document.canUndo());
    a.Redo1->setEnabled(m_document.canRedo());
}

bool EditorWindow::confirmDiscard() {
    // A slide goes back to editSlide's caller and not to a file, so there is nothing to ask about
    // while one is open.
    if (isEditingSlide() || !m_document.hasUnsavedChanges())
        return true;
    switch (m_services.dialogs.askSaveChanges(this)) {
    // A failed save or a cancelled file dialog gives false, which stops the closing or opening
    // that asked.
    case SaveChoice::Save:
        return save();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close request still arrives while a file is read or written; the
    // picture under that work must stay.
    if (m_working || m_imageCommands->isWorking()) {
        event->ignore();
        return;
    }
    if (isEditingSlide()) {
        // Decides what editSlide returns. The flag covers a picture opened or acquired, and the
        // document covers edits made since its last load.
        pictureChanged = pictureChanged || m_document.isChangedSinceLoad();
        event->accept();
        // quit only asks the loop to end; editSlide goes on after this handler has returned, and
        // hides the window itself.
        m_slideLoop->quit();
        return;
    }
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    event->accept();
}

std::optional<Picture> EditorWindow::editSlide(Picture picture) {
    pictureChanged = false;
    m_exif.clear();
    m_document.load(std::move(picture));
    ImageEnView1->setSelection(std::nullopt);
    // A paste armed before this slide must not land on it at the first click.
    pastePointArmed = false;
    pictureReplaced();
    ImageEnView1->setZoom(100);
    QEventLoop loop;
    // The pointer is also the state that isEditingSlide tests. It refers to a local of this
    // method, so it is reset as soon as exec returns.
    m_slideLoop = &loop;
    // Qt applies a change of modality only when a window is next shown, so this stands before
    // show() and the reset below comes after hide().
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    loop.exec();
    m_slideLoop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    if (!pictureChanged)
        return std::nullopt;
    return m_document.flattenedPicture();
}

void EditorWindow::restoreIfMinimised() {
    if (isMinimized())
        showNormal();
}

void EditorWindow::takeCapture(Picture picture) {
    // The lambda moves the capture out of the parameter, so it can deliver the picture for a
    // single call only.
    showFailure(m_document.apply([&picture](Picture& p) { p = std::move(picture); }));
    ImageEnView1->setSelection(std::nullopt);
    pictureReplaced();
}

void EditorWindow::setCaptureAvailable(bool available) {
    m_actions->ScrollingCapture1->setVisible(available);
}

} // namespace parvello
