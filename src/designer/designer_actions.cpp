/*
 * Creates the designer's actions and menus in the constructor and places them in a window's menu
 * bar and tool bar in install, which therefore comes second. An action shown in both bars is one
 * object, so connecting or disabling it once covers both places. Capture and step entries differ:
 * each menu gets its own action, kept in captureEntries or stepsEntries, and triggering one emits
 * captureRequested with its kind, or stepsRequested. setRecordingSteps rewrites the step entries
 * of both menus together.
 */
#include "designer/designer_actions.h"

#include "ui/icons.h"
#include "ui/tool_button.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace parvello {

namespace {

// The hint serves twice: as the tooltip and as the text a main window shows in its status bar
// while the action is hovered. The object name stays untranslated, so a look-up by name works
// whatever the language.
QAction* makeAction(QObject* parent, const char* objectName, const QString& caption,
                    const QString& hint, ToolIcon icon) {
    auto* action = new QAction(toolIcon(icon), caption, parent);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

} // namespace

DesignerActions::DesignerActions(QMainWindow* window) : QObject(window) {
    openPresentation = makeAction(this, "btnOpenAction", tr("&Open Presentation"),
                                  tr("Open slide show"), ToolIcon::Open);
    savePresentation = makeAction(this, "btnSaveAction", tr("&Save Presentation as.."),
                                  tr("Save slide Show"), ToolIcon::Save);
    aPrint = makeAction(this, "aPrint", tr("Print Slide(s)"), tr("Print Slide(s) - Ctr + P"),
                        ToolIcon::Print);
    // A shortcut works just while its action belongs to a widget; for printing that is the tool
    // bar, the one place where install adds it.
    aPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    addSlide = makeAction(this, "btnAddAction", tr("&Add New Slide from file"), tr("Add New Slide"),
                          ToolIcon::Add);
    acquire = makeAction(this, "btnscanAction", tr("Acquire"), tr("Acquire"), ToolIcon::Scan);
    captureSlide = makeAction(this, "ToolButton5Action", tr("Capture Slide"), tr("Capture Slide"),
                              ToolIcon::Capture);
    paste = makeAction(this, "btnpasteAction", tr("Paste From clipboard"),
                       tr("Paste From clipboard"), ToolIcon::Paste);
    copy = makeAction(this, "ToolButton2Action", tr("Copy to Clipboard"), tr("Copy to Clipboard"),
                      ToolIcon::Copy);
    viewSlide =
        makeAction(this, "ToolButton1Action", tr("View Slide"), tr("View Slide"), ToolIcon::View);
    mail = makeAction(this, "btnmailAction", tr("EMail selected slides"),
                      tr("EMail selected slides"), ToolIcon::Mail);
    deleteSelected = makeAction(this, "ToolButton6Action", tr("Delete Selected"),
                                tr("Delete Selected"), ToolIcon::Delete);
    moveDown = makeAction(this, "ToolButton12Action", tr("Move Selected Down"),
                          tr("Move Selected Down"), ToolIcon::MoveDown);
    moveUp = makeAction(this, "ToolButton13Action", tr("Move Selected Up"), tr("Move Selected Up"),
                        ToolIcon::MoveUp);
    play = makeAction(this, "ToolButton18Action", tr("Play Slide Show"), tr("Play Slide Show"),
                      ToolIcon::Play);
    aExit = makeAction(this, "aExit", tr("E&xit Parvello (Alt + X)"), tr("Exit Parvello (Alt + X)"),
                       ToolIcon::Exit);
    deleteTemporaryFiles = new QAction(tr("Delete temporary files"), this);
    deleteTemporaryFiles->setObjectName(QStringLiteral("Deletetemporaryfiles1"));
    contents = new QAction(tr("&Contents"), this);
    contents->setObjectName(QStringLiteral("Contents1"));
    about = new QAction(tr("&About"), this);
    about->setObjectName(QStringLiteral("About1"));

    // The shortcuts in the captions are labels only: the keys act wherever the focus is, through
    // the window's own key handling.
    mnCapt = new QMenu(tr("&Capture"), window);
    mnCapt->setObjectName(QStringLiteral("mnCapt"));
    captureEntry(mnCapt, tr("&Area") + QStringLiteral("\tF2"), CaptureKind::Area);
    captureEntry(mnCapt, tr("&Fixed Area (Previous Selected Area)") + QStringLiteral("\tF3"),
                 CaptureKind::FixedArea);
    captureEntry(mnCapt, tr("&Object") + QStringLiteral("\tF4"), CaptureKind::Object);
    captureEntry(mnCapt, tr("Active &Window (Alt + PrintScreen)"), CaptureKind::ActiveWindow);
    captureEntry(mnCapt, tr("&Desktop   (PrintScreen)"), CaptureKind::Desktop);
    captureEntry(mnCapt, tr("&Scrolling capture (Shift + PrintScreen)"), CaptureKind::Scrolling);
    mnCapt->addSeparator();
    // mnCapt has to be set by now, as stepsEntry compares against it to name the entry.
    stepsEntry(mnCapt);

    // The drop-down repeats the menu bar's captures as separate actions, six in each menu, so
    // captureEntries ends up with twelve. Enable or disable them through that list, or one of the
    // two menus is missed.
    PopupMenu1 = new QMenu(window);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    captureEntry(PopupMenu1, tr("&Area") + QStringLiteral("\tF2"), CaptureKind::Area);
    captureEntry(PopupMenu1, tr("&Fixed Area (Previous Selected Area)") + QStringLiteral("\tF3"),
                 CaptureKind::FixedArea);
    captureEntry(PopupMenu1, tr("&Object") + QStringLiteral("\tF4"), CaptureKind::Object);
    captureEntry(PopupMenu1, tr("Active &Window (Alt + PrintScreen)"), CaptureKind::ActiveWindow);
    // Desktop is labelled F5 here and PrintScreen in the menu bar; both entries emit the same
    // kind.
    captureEntry(PopupMenu1, tr("&Desktop ") + QStringLiteral("\tF5"), CaptureKind::Desktop);
    captureEntry(PopupMenu1, tr("&Scrolling capture (Shift + PrintScreen)"),
                 CaptureKind::Scrolling);
    PopupMenu1->addSeparator();
    stepsEntry(PopupMenu1);
    // The action just points to the menu, which the window still owns.
    captureSlide->setMenu(PopupMenu1);
}

// The menu owns the new action, and captureEntries keeps a plain pointer to it. The lambda holds
// the kind by value, since the parameter is gone by the time the user picks the entry.
QAction* DesignerActions::captureEntry(QMenu* menu, const QString& caption, CaptureKind kind) {
    QAction* action = menu->addAction(caption);
    connect(action, &QAction::triggered, this, [this, kind] { emit captureRequested(kind); });
    captureEntries.append(action);
    return action;
}

// The action starts without text and joins stepsEntries before setRecordingSteps fills in its
// caption and hint, so the wording lives in one place. That call also sets entries added earlier
// back to "Record", which does no harm while the constructor is building the menus.
QAction* DesignerActions::stepsEntry(QMenu* menu) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(menu == mnCapt ? QStringLiteral("mnSteps") : QStringLiteral("puSteps"));
    connect(action, &QAction::triggered, this, &DesignerActions::stepsRequested);
    // Step entries stay out of captureEntries, so disabling the captures as a group leaves the
    // Stop entry usable.
    stepsEntries.append(action);
    setRecordingSteps(false);
    return action;
}

// Changes the words alone: the same action and signal both start and stop, so the receiver of
// stepsRequested has to know which is due.
void DesignerActions::setRecordingSteps(bool recording) {
    for (QAction* action : stepsEntries) {
        action->setText(recording ? tr("Stop &Recording Steps (Ctrl + PrintScreen)")
                                  : tr("&Record Steps (Ctrl + PrintScreen)"));
        const QString hint = recording ? tr("Stop recording steps")
                                       : tr("Record a slide with a label for every click in other "
                                            "programs, until you stop");
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
}

// Call this once for a window, as each call appends the menus again and adds another tool bar.
// ToolBar1 is null until then.
void DesignerActions::install(QMainWindow* window) {
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MenuBar1"));
    QMenu* files = bar->addMenu(tr("&Files"));
    files->setObjectName(QStringLiteral("Files1"));
    files->addAction(openPresentation);
    files->addAction(savePresentation);
    files->addAction(addSlide);
    files->addSeparator();
    files->addAction(aExit);
    bar->addMenu(mnCapt);
    QMenu* tools = bar->addMenu(tr("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->addAction(deleteTemporaryFiles);
    QMenu* help = bar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    help->addAction(contents);
    help->addAction(about);

    ToolBar1 = window->addToolBar(tr("Commands"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    addToolButton(ToolBar1, openPresentation, "btnOpen");
    addToolButton(ToolBar1, savePresentation, "btnSave");
    addToolButton(ToolBar1, aPrint, "ToolButton4");
    addToolButton(ToolBar1, addSlide, "btnAdd");
    addToolButton(ToolBar1, acquire, "btnscan");
    addToolButton(ToolBar1, captureSlide, "ToolButton5");
    // InstantPopup opens the capture menu on a press without triggering captureSlide itself, so
    // the kind comes from the entry picked. If the tool bar's widget for the action is not a
    // QToolButton, the cast gives null and the popup mode is left alone.
    if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(captureSlide)))
        button->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addSeparator();
    addToolButton(ToolBar1, paste, "btnpaste");
    addToolButton(ToolBar1, copy, "ToolButton2");
    addToolButton(ToolBar1, viewSlide, "ToolButton1");
    addToolButton(ToolBar1, mail, "btnmail");
    addToolButton(ToolBar1, deleteSelected, "ToolButton6");
    addToolButton(ToolBar1, moveDown, "ToolButton12");
    addToolButton(ToolBar1, moveUp, "ToolButton13");
    ToolBar1->addSeparator();
    addToolButton(ToolBar1, play, "ToolButton18");
    ToolBar1->addSeparator();
    addToolButton(ToolBar1, aExit, "btnExit");
}

} // namespace parvello
