/*
 * Creates the editor's commands as QAction objects and places them in the window's menus and tool
 * bar. Menu items are made first, then the menus, the starting enabled states and finally the tool
 * bar, whose shared buttons copy the state of their menu items. From then on a shared button
 * forwards its click to the menu item and follows that item's enabled state. What the commands do
 * is left to whoever connects to them, and pictureCommands() hands out the group to switch along
 * with the picture.
 */
#include "editor/editor_actions.h"

#include "editor/editor_icons.h"
#include "ui/icons.h"
#include "ui/tool_button.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace parvello {

namespace {

// A hint "Short|Long" gives the tool tip before the bar and the status line's text after it.
void setHint(QAction* action, const QString& hint) {
    // "Zoom to fit|" gives the tool tip "Zoom to fit" and an empty status text, while a hint
    // without a bar, such as "Acquire", is used for both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QAction* item(QObject* parent, const char* name, const QString& caption, const QString& hint = {},
              const QKeySequence& shortcut = {}) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    // Without a hint the action keeps Qt's default tool tip, which is derived from the caption. An
    // empty key sequence means no shortcut.
    if (!hint.isEmpty())
        setHint(action, hint);
    action->setShortcut(shortcut);
    return action;
}

QAction* button(QObject* parent, const char* name, const QString& hint, const QIcon& icon) {
    // The part before the bar also becomes the action's text. The object name gets the suffix
    // "Action" because the plain name is passed to addToolButton separately, so "btnScan" here
    // names its action "btnScanAction".
    auto* action = new QAction(icon, hint.section(QLatin1Char('|'), 0, 0), parent);
    action->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    setHint(action, hint);
    return action;
}

// A hidden item stays out of the menu but keeps its shortcut, working while it is enabled. (A
// QAction made invisible would switch its shortcut off.)
void keepShortcutWhenHidden(QMainWindow* window, QAction* action) {
    // A shortcut works once its action belongs to a widget; adding it to the window does that
    // without showing it in a menu.
    window->addAction(action);
}

} // namespace

// The header gives the member pointers no starting value, so each new command must be created here
// before anything uses it. The actions are children of this object, which is a child of the
// window, so Qt deletes them together with it.
EditorActions::EditorActions(QMainWindow* window) : QObject(window) {
    const QKeySequence none;
    FileNewItem = item(this, "FileNewItem", tr("&New"), tr("Create a new file"),
                       QKeySequence(Qt::CTRL | Qt::Key_N));
    Selectscanner1 = item(this, "Selectscanner1", tr("&Select scanner"));
    Acquire1 = item(this, "Acquire1", tr("&Acquire"));
    ScrollingCapture1 =
        item(this, "ScrollingCapture1", tr("Scro&lling capture"),
             tr("Capture an area or a window while its content scrolls, as one tall picture"));
    // Stays hidden even though it is added to the File menu below, until something makes it
    // visible.
    ScrollingCapture1->setVisible(false);
    FileOpenItem = item(this, "FileOpenItem", tr("&Open"), tr("Open an existing file"),
                        QKeySequence(Qt::CTRL | Qt::Key_O));
    FileCloseItem = item(this, "FileCloseItem", tr("&Close"), tr("Close current file"));
    FileSaveItem = item(this, "FileSaveItem", tr("&Save"), tr("Save current file"),
                        QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAsItem = item(this, "FileSaveAsItem", tr("Save &As..."), tr("Save current file as..."));
    Printersetup1 = item(this, "Printersetup1", tr("Printer &setup"));
    Print1 = item(this, "Print1", tr("&Print"));
    FileExitItem = item(this, "FileExitItem", tr("E&xit"), tr("Exit the application"),
                        QKeySequence(Qt::ALT | Qt::Key_F4));

    Undo1 = item(this, "Undo1", tr("&Undo"), {}, QKeySequence(Qt::CTRL | Qt::Key_Z));
    Redo1 = item(this, "Redo1", tr("&Redo"), {}, QKeySequence(Qt::CTRL | Qt::Key_Y));
    // Replaces the single shortcut set by item() with two, so Ctrl+Y and Ctrl+Shift+Z both redo.
    Redo1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    CutItem = item(this, "CutItem", tr("Cu&t"), tr("Cut to clipboard"),
                   QKeySequence(Qt::CTRL | Qt::Key_X));
    CopyItem = item(this, "CopyItem", tr("&Copy"), tr("Copy to clipboard"),
                    QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteItem = item(this, "PasteItem", tr("&Paste"), tr("Paste from clipboard"),
                     QKeySequence(Qt::CTRL | Qt::Key_V));
    PastetoRect1 = item(this, "PastetoRect1", tr("P&aste to Rect"));
    PastetoPoint1 = item(this, "PastetoPoint1", tr("Pas&te to Point"));
    Crop1 = item(this, "Crop1", tr("Crop"));

    ColorAdjust1 = item(this, "ColorAdjust1", tr("Color &Adjust..."));
    Negative1 = item(this, "Negative1", tr("&Negative"));
    Grayscale1 = item(this, "Grayscale1", tr("&Gray scale"));
    Reducecolors1 = item(this, "Reducecolors1", tr("Reduce colors"));
    RemoveNoise1 = item(this, "RemoveNoise1", tr("&Remove Noise"));
    ConverttoBW1 = item(this, "ConverttoBW1", tr("Convert to BW"));
    Resize1 = item(this, "Resize1", tr("&Resize"));
    Resample1 = item(this, "Resample1", tr("Re&sample"));
    Clear1 = item(this, "Clear1", tr("&Clear"));
    Effects1 = item(this, "Effects1", tr("&Effects..."));
    Rotate1 = item(this, "Rotate1", tr("&Rotate"));
    Verticalflip1 = item(this, "Verticalflip1", tr("&Vertical flip"));
    Horizontalflip1 = item(this, "Horizontalflip1", tr("&Horizontal flip"));
    Hiddentext1 = item(this, "Hiddentext1", tr("H&idden text..."));
    Zoomproperties1 = item(this, "Zoomproperties1", tr("Zoom properties..."));
    Assoc1 = item(this, "Assoc1", tr("&Associate with image file type"));

    QMenuBar* bar = window->menuBar();
    QMenu* file = bar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("File1"));
    file->menuAction()->setStatusTip(tr("File related commands"));
    file->addActions({Selectscanner1, Acquire1, ScrollingCapture1});
    file->addSeparator();
    file->addActions({FileOpenItem, FileCloseItem, FileSaveAsItem});
    file->addSeparator();
    file->addActions({Printersetup1, Print1});
    file->addSeparator();
    file->addAction(FileExitItem);
    QMenu* edit = bar->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->addActions({Undo1, Redo1});
    edit->addSeparator();
    edit->addActions({CutItem, CopyItem, PasteItem, PastetoRect1, PastetoPoint1});
    edit->addSeparator();
    edit->addAction(Crop1);
    QMenu* image = bar->addMenu(tr("&Image"));
    image->setObjectName(QStringLiteral("Image1"));
    image->addAction(ColorAdjust1);
    image->addSeparator();
    image->addActions({Negative1, Grayscale1, Reducecolors1, RemoveNoise1, ConverttoBW1});
    image->addSeparator();
    image->addActions({Resize1, Resample1, Clear1});
    // This local variable hides the member of the same name, which is why the action group further
    // down is written as this->tools.
    QMenu* tools = bar->addMenu(tr("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->addAction(Effects1);
    tools->addSeparator();
    tools->addActions({Rotate1, Verticalflip1, Horizontalflip1, Hiddentext1});
    tools->addSeparator();
    tools->addAction(Zoomproperties1);
    tools->addSeparator();
    tools->addAction(Assoc1);

    // New and Save are added to none of the menus above, so without these two calls Ctrl+N and
    // Ctrl+S would have no widget to work through.
    keepShortcutWhenHidden(window, FileNewItem);
    keepShortcutWhenHidden(window, FileSaveItem);
    FileSaveItem->setEnabled(false);
    FileSaveAsItem->setEnabled(false);
    // These states must be set before the tool bar is built, or at least through the menu items:
    // share() reads them when it makes a button, so the Cut, Copy and Paste buttons start disabled
    // too.
    for (QAction* action : {CutItem, CopyItem, PasteItem, PastetoRect1})
        action->setEnabled(false);

    scan = button(this, "btnScan", tr("Acquire"), toolIcon(ToolIcon::Scan));
    print = button(this, "btnPrint", tr("Print"), toolIcon(ToolIcon::Print));
    zoomFit = button(this, "SpeedButton3", tr("Zoom to fit|"), editorIcon(EditorIcon::ZoomFit));
    zoomWidth =
        button(this, "SpeedButton1", tr("Zoom to Width|"), editorIcon(EditorIcon::ZoomWidth));
    toolSelect = button(this, "SpeedButton5", tr("Select|"), editorIcon(EditorIcon::Select));
    toolHand = button(this, "SpeedButton6", tr("Hand|"), editorIcon(EditorIcon::Hand));
    toolZoom = button(this, "SpeedButton7", tr("Zoom|"), editorIcon(EditorIcon::Zoom));
    // A separate action from Undo1 with no link between them, so disabling the menu item leaves
    // this button as it is.
    undo = button(this, "SpeedButton2", tr("Undo|"), editorIcon(EditorIcon::Undo));
    rotateLeft = button(this, "rot", tr("Rotate|"), editorIcon(EditorIcon::RotateLeft));
    rotateRight = button(this, "rotc", tr("Rotate|"), editorIcon(EditorIcon::RotateRight));
    // Clicking the tool that is down raises it: all three may be up.
    this->tools = new QActionGroup(this);
    this->tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* tool : {toolSelect, toolHand, toolZoom}) {
        tool->setCheckable(true);
        this->tools->addAction(tool);
    }
    // Select is the tool that is down at the start; checking another one in the group raises it.
    toolSelect->setChecked(true);

    ToolBar1 = window->addToolBar(tr("Tools"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setFixedHeight(36);
    // The file and clipboard buttons share their menu items' state, under the buttons' hints.
    const auto share = [this](QAction* menuItem, const char* name, const QString& hint,
                              const QIcon& icon) {
        // The button needs an action of its own because its hint and icon differ from the menu
        // item's. A click triggers the menu item, so code connected to that item serves both.
        auto* action = button(this, name, hint, icon);
        // enabledChanged reports later changes alone, so the present state has to be copied once.
        // The link runs one way: disabling the button does not touch the menu item.
        action->setEnabled(menuItem->isEnabled());
        connect(action, &QAction::triggered, menuItem, &QAction::trigger);
        connect(menuItem, &QAction::enabledChanged, action, &QAction::setEnabled);
        return action;
    };
    addToolButton(ToolBar1, share(FileOpenItem, "OpenBtn", tr("Open|"), toolIcon(ToolIcon::Open)),
                  "OpenBtn");
    addToolButton(ToolBar1,
                  share(FileSaveAsItem, "SaveBtn", tr("Save as|"), toolIcon(ToolIcon::Save)),
                  "SaveBtn");
    addToolButton(ToolBar1, scan, "btnScan");
    addToolButton(ToolBar1, print, "btnPrint");
    addToolButton(ToolBar1, share(CutItem, "CutBtn", tr("Cut|"), editorIcon(EditorIcon::Cut)),
                  "CutBtn");
    addToolButton(ToolBar1, share(CopyItem, "CopyBtn", tr("Copy|"), toolIcon(ToolIcon::Copy)),
                  "CopyBtn");
    addToolButton(ToolBar1, share(PasteItem, "Pastebtn", tr("Paste|"), toolIcon(ToolIcon::Paste)),
                  "Pastebtn");
    cropButton = share(Crop1, "btnCrop", tr("Crop|"), editorIcon(EditorIcon::Crop));
    // Overrides the state share() copied, leaving Crop1 itself enabled. Enabling Crop1 while it is
    // already enabled emits no signal, so the button would stay off; it has to be enabled
    // directly, which is why pictureCommands() lists both.
    cropButton->setEnabled(false);
    addToolButton(ToolBar1, cropButton, "btnCrop");
    ToolBar1->addSeparator();

    ComboBox1 = new QComboBox(ToolBar1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // A typed zoom value is accepted as text but not added to the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // "Fit" and the numbers are not translated, so code that reads the box can compare the text in
    // any language.
    ComboBox1->addItems({QStringLiteral("Fit"), QStringLiteral("25"), QStringLiteral("33"),
                         QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"),
                         QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("600"),
                         QStringLiteral("1600")});
    ComboBox1->setToolTip(tr("Zoom"));
    ComboBox1->setAccessibleName(tr("Zoom"));
    ComboBox1->setMinimumContentsLength(8);
    ComboBox1->lineEdit()->setAccessibleName(tr("Zoom"));
    // A typed "2" stays "2" instead of growing into the listed "25".
    ComboBox1->setCompleter(nullptr);
    ToolBar1->addWidget(ComboBox1);
    addToolButton(ToolBar1, zoomFit, "SpeedButton3");
    addToolButton(ToolBar1, zoomWidth, "SpeedButton1");
    addToolButton(ToolBar1, toolSelect, "SpeedButton5");
    addToolButton(ToolBar1, toolHand, "SpeedButton6");
    addToolButton(ToolBar1, toolZoom, "SpeedButton7");
    addToolButton(ToolBar1, undo, "SpeedButton2");
    // The rotate buttons must be in the bar before widgetForAction() looks them up below, since it
    // returns null for an action the bar does not hold.
    addToolButton(ToolBar1, rotateLeft, "rot");
    addToolButton(ToolBar1, rotateRight, "rotc");
    // Both tips say "Rotate"; a screen reader has to tell the two turns apart.
    ToolBar1->widgetForAction(rotateLeft)->setAccessibleName(tr("Rotate counter-clockwise"));
    ToolBar1->widgetForAction(rotateRight)->setAccessibleName(tr("Rotate clockwise"));
}

// Mixes menu items with tool bar actions that have no link to a menu item, such as scan and the
// three tools. The Save as, Cut, Copy and Paste buttons are left out because they follow their
// menu items through share(); cropButton is listed since it starts out of step with Crop1. Undo1,
// Redo1 and the rotate buttons are not in the list, so switching it does not affect them. A new
// command that depends on the picture has to be added here.
QList<QAction*> EditorActions::pictureCommands() const {
    return {FileCloseItem, FileSaveItem, Print1,       FileSaveAsItem, CutItem,
            CopyItem,      PasteItem,    PastetoRect1, Crop1,          Effects1,
            Negative1,     Grayscale1,   Rotate1,      Verticalflip1,  Horizontalflip1,
            Resize1,       Resample1,    Clear1,       cropButton,     scan,
            toolSelect,    toolHand,     toolZoom,     Selectscanner1, Acquire1,
            ColorAdjust1,  ConverttoBW1, Reducecolors1};
}

} // namespace parvello
