/*
 * Builds the annotation menu and tool bar from one set of actions and ties them to an
 * AnnotationEditor. A change made in a style control goes to the editor first, and keepStyle then
 * writes the editor's whole style to the settings. In the other direction the editor's signals
 * call showState, which refills the controls with their signals blocked, so the two directions do
 * not feed each other. Choosing a tool sets it in the editor and emits toolChosen; raising it
 * makes the editor inactive.
 */
#include "editor/annotate/ui/annotate_actions.h"

#include "editor/annotate/annotation_settings.h"
#include "editor/annotate/ui/annotate_icons.h"
#include "editor/annotate/ui/annotation_editor.h"
#include "ui/tool_button.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QEvent>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>

namespace parvello {

namespace {

// One row of the tool table. An empty kind stands for picking; the name becomes the action's
// object name and also names its tool bar button. Caption and hint stay untranslated here and pass
// through tr() when the actions are made.
struct ToolInfo {
    std::optional<AnnotationKind> kind;
    const char* name;
    const char* caption;
    const char* hint;
    Qt::Key key;
};

// Each tool answers to one letter, shown in its hint.
const ToolInfo Tools[] = {
    {std::nullopt, "annotatePick", QT_TR_NOOP("&Pick annotations"),
     QT_TR_NOOP("Pick annotations (V)|Select, move and resize annotations"), Qt::Key_V},
    {AnnotationKind::Arrow, "annotateArrow", QT_TR_NOOP("&Arrow"),
     QT_TR_NOOP("Arrow (A)|Draw an arrow; Shift keeps it at 45-degree steps"), Qt::Key_A},
    {AnnotationKind::Line, "annotateLine", QT_TR_NOOP("&Line"),
     QT_TR_NOOP("Line (L)|Draw a line; Shift keeps it at 45-degree steps"), Qt::Key_L},
    {AnnotationKind::Rectangle, "annotateRectangle", QT_TR_NOOP("&Rectangle"),
     QT_TR_NOOP("Rectangle (R)|Draw a rectangle; Shift keeps it square"), Qt::Key_R},
    {AnnotationKind::Ellipse, "annotateEllipse", QT_TR_NOOP("&Ellipse"),
     QT_TR_NOOP("Ellipse (E)|Draw an ellipse; Shift makes it a circle"), Qt::Key_E},
    {AnnotationKind::Pen, "annotatePen", QT_TR_NOOP("P&en"), QT_TR_NOOP("Pen (P)|Draw freehand"),
     Qt::Key_P},
    {AnnotationKind::Highlighter, "annotateHighlighter", QT_TR_NOOP("&Highlighter"),
     QT_TR_NOOP("Highlighter (H)|Mark with a translucent marker"), Qt::Key_H},
    {AnnotationKind::Text, "annotateText", QT_TR_NOOP("&Text"),
     QT_TR_NOOP("Text (T)|Click to write a text; click a text to change it"), Qt::Key_T},
    {AnnotationKind::StepMarker, "annotateStep", QT_TR_NOOP("&Step number"),
     QT_TR_NOOP("Step number (N)|Click to place the next numbered step"), Qt::Key_N},
    {AnnotationKind::Pixelate, "annotatePixelate", QT_TR_NOOP("Pi&xelate"),
     QT_TR_NOOP("Pixelate (X)|Hide the detail of an area in coarse blocks"), Qt::Key_X},
};

// A tool's key chooses the tool; unlike a click on its button it never raises it again.
class ToolAction : public QAction {
public:
    using QAction::QAction;

protected:
    // The tool group lets a checked action be unchecked, so a second press of A would raise the
    // arrow tool. Returning true uses up the key press and leaves the tool down.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Shortcut && isChecked())
            return true;
        return QAction::event(event);
    }
};

// Splits a hint at its first bar: "Pen (P)|Draw freehand" gives the tool tip "Pen (P)" and the
// status tip "Draw freehand". A hint without a bar serves as both.
void setHint(QAction* action, const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// The parent owns the new action. An empty key leaves it without a shortcut, and the tool flag
// picks the class that ignores its own key while checked.
QAction* command(QObject* parent, const char* name, const QString& caption, const QString& hint,
                 const QKeySequence& key = {}, bool tool = false) {
    auto* action = tool ? new ToolAction(caption, parent) : new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    setHint(action, hint);
    action->setShortcut(key);
    return action;
}

QSpinBox* spinBox(QWidget* parent, const char* name, const QString& label, int low, int high) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setAccessibleName(label);
    box->setToolTip(label);
    // Tab and click give the box the focus, but the mouse wheel does not.
    box->setFocusPolicy(Qt::StrongFocus);
    // The field inside is what a screen reader lands on.
    if (auto* field = box->findChild<QLineEdit*>())
        field->setAccessibleName(label);
    return box;
}

} // namespace

AnnotateActions::AnnotateActions(QMainWindow* window, AnnotationEditor& editor, IniFile& settings)
    : QObject(window), m_editor(editor), m_settings(settings) {
    // The colour question is the standard dialog unless setColourQuestion puts another in its
    // place. A cancelled dialog returns an invalid colour, which becomes an empty result.
    m_askColour = [window](Rgb current) -> std::optional<Rgb> {
        const QColor chosen = QColorDialog::getColor(QColor(current.r, current.g, current.b),
                                                     window, tr("Annotation colour"));
        if (!chosen.isValid())
            return std::nullopt;
        return Rgb{static_cast<std::uint8_t>(chosen.red()),
                   static_cast<std::uint8_t>(chosen.green()),
                   static_cast<std::uint8_t>(chosen.blue())};
    };

    tools = new QActionGroup(this);
    // ExclusiveOptional allows no tool at all to be down, which releaseTools and a second click on
    // a tool both depend on.
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const ToolInfo& info : Tools) {
        auto* action = command(this, info.name, tr(info.caption), tr(info.hint), info.key, true);
        action->setIcon(annotateIcon(info.kind));
        action->setCheckable(true);
        tools->addAction(action);
        m_tools.emplace_back(action, info.kind);
        // Listening to toggled rather than triggered means that setChecked from code chooses the
        // tool as well. When one tool replaces another, the old one reports false, and that is
        // ignored because the new tool's setTool takes over.
        connect(action, &QAction::toggled, this, [this, kind = info.kind](bool down) {
            if (!down)
                return;
            m_editor.setTool(kind);
            emit toolChosen();
        });
    }
    // Clicking the tool that is down raises it and hands the mouse back to the view.
    connect(tools, &QActionGroup::triggered, this, [this] {
        // The checked state has already changed when triggered arrives, so finding no checked
        // action means that this click raised the tool.
        if (!tools->checkedAction())
            m_editor.setActive(false);
    });

    colour = command(this, "annotateColour", tr("&Colour..."),
                     tr("Colour|The colour annotations are drawn in"));
    textBox =
        command(this, "annotateTextBox", tr("Text &box"), tr("Text box|Texts sit on a filled box"));
    textBox->setCheckable(true);
    textBox->setIcon(textBoxIcon());
    editText = command(this, "annotateEditText", tr("Change te&xt..."),
                       tr("Change text|Write the picked text anew"));
    bringForward = command(this, "annotateForward", tr("Bring &forward"),
                           tr("Bring forward|Draw the picked annotation over the next one"),
                           QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    remove =
        command(this, "annotateDelete", tr("&Delete annotation"),
                tr("Delete annotation|Remove the picked annotation"), QKeySequence(Qt::Key_Delete));
    flatten = command(this, "annotateFlatten", tr("&Flatten annotations"),
                      tr("Flatten annotations|Draw the annotations into the picture for good"));
    flatten->setIcon(flattenIcon());
    stop = command(this, "annotateStop", tr("&Stop drawing"),
                   tr("Stop drawing (Esc)|End the drawing in progress, or drop the pick"),
                   QKeySequence(Qt::Key_Escape));

    menu = window->menuBar()->addMenu(tr("&Annotate"));
    menu->setObjectName(QStringLiteral("Annotate1"));
    // The tool bar below takes these same action objects, so checked and enabled states agree in
    // both places.
    for (const auto& tool : m_tools)
        menu->addAction(tool.first);
    menu->addSeparator();
    menu->addActions({colour, textBox});
    menu->addSeparator();
    menu->addActions({editText, bringForward, remove, stop});
    menu->addSeparator();
    menu->addAction(flatten);

    bar = new QToolBar(tr("Annotate"), window);
    // QMainWindow::saveState and restoreState recognise a tool bar by its object name, so a new
    // name would lose a saved position.
    bar->setObjectName(QStringLiteral("AnnotateBar"));
    bar->setIconSize(QSize(24, 24));
    // The break must come before the bar is added, so that the bar starts a row of its own.
    window->addToolBarBreak();
    window->addToolBar(bar);
    for (const auto& tool : m_tools)
        addToolButton(bar, tool.first, tool.first->objectName().toLatin1().constData());
    bar->addSeparator();
    addToolButton(bar, colour, "annotateColour");
    width = spinBox(bar, "annotateWidth", tr("Line width"), AnnotationStyle::MinWidth,
                    AnnotationStyle::MaxWidth);
    bar->addWidget(width);
    font = new QFontComboBox(bar);
    font->setObjectName(QStringLiteral("annotateFont"));
    font->setAccessibleName(tr("Font"));
    font->setToolTip(tr("Font"));
    font->setMaximumWidth(150);
    if (font->lineEdit())
        font->lineEdit()->setAccessibleName(tr("Font"));
    bar->addWidget(font);
    fontSize = spinBox(bar, "annotateFontSize", tr("Font size"), AnnotationStyle::MinFontSize,
                       AnnotationStyle::MaxFontSize);
    bar->addWidget(fontSize);
    addToolButton(bar, textBox, "annotateTextBox");
    bar->addSeparator();
    addToolButton(bar, flatten, "annotateFlatten");

    // The stored style reaches the editor and the controls before the style controls are
    // connected, so filling them writes nothing back. setStyle emits no signal, which is why
    // showState is called by hand.
    m_editor.setStyle(readAnnotationStyle(m_settings));
    showState();

    connect(colour, &QAction::triggered, this, &AnnotateActions::chooseColour);
    // The handlers for width, font size, font and text box share one order: the editor is changed
    // first, because keepStyle reads the style back from it.
    connect(width, &QSpinBox::valueChanged, this, [this](int value) {
        m_editor.setWidth(value);
        keepStyle();
    });
    connect(fontSize, &QSpinBox::valueChanged, this, [this](int value) {
        m_editor.setFontSize(value);
        keepStyle();
    });
    connect(font, &QFontComboBox::currentFontChanged, this, [this](const QFont& chosen) {
        m_editor.setFontFamily(chosen.family().toStdString());
        keepStyle();
    });
    connect(textBox, &QAction::toggled, this, [this](bool box) {
        m_editor.setTextBox(box);
        keepStyle();
    });
    connect(editText, &QAction::triggered, &m_editor, &AnnotationEditor::editSelectedText);
    connect(bringForward, &QAction::triggered, &m_editor, &AnnotationEditor::bringSelectedForward);
    connect(remove, &QAction::triggered, &m_editor, &AnnotationEditor::deleteSelected);
    connect(flatten, &QAction::triggered, &m_editor, &AnnotationEditor::flatten);
    connect(stop, &QAction::triggered, &m_editor, &AnnotationEditor::cancel);
    // Picking an annotation copies its look into the editor's style, and the controls then follow.
    // That alone stores nothing: the copied values reach the settings with the next change made
    // through a control.
    connect(&m_editor, &AnnotationEditor::selectionChanged, this, &AnnotateActions::showState);
    connect(&m_editor, &AnnotationEditor::documentEdited, this, &AnnotateActions::showState);
}

// Two empty optionals compare equal, so passing nothing finds the picking tool. The result is null
// when no tool has the kind.
QAction* AnnotateActions::toolAction(std::optional<AnnotationKind> kind) const {
    for (const auto& tool : m_tools)
        if (tool.second == kind)
            return tool.first;
    return nullptr;
}

// Unchecking from code emits toggled but not triggered, and the toggled handler ignores false. The
// editor therefore has to be made inactive here directly.
void AnnotateActions::releaseTools() {
    if (QAction* down = tools->checkedAction())
        down->setChecked(false);
    m_editor.setActive(false);
}

// Without the blockers, setValue on the width box would run its handler, which changes the picked
// annotation, commits it and so comes back here through documentEdited. The blockers last until
// the function returns.
void AnnotateActions::showState() {
    const AnnotationStyle& style = m_editor.style();
    const QSignalBlocker blockWidth(width);
    const QSignalBlocker blockSize(fontSize);
    const QSignalBlocker blockFont(font);
    const QSignalBlocker blockBox(textBox);
    colour->setIcon(colourIcon(style.colour));
    width->setValue(style.width);
    fontSize->setValue(style.fontSize);
    font->setCurrentFont(QFont(QString::fromStdString(style.fontFamily)));
    textBox->setChecked(style.textBox);
    const auto picked = m_editor.selected();
    // With nothing picked pickedKind is empty, and an empty optional equals no kind, so the
    // command is disabled then too.
    editText->setEnabled(m_editor.pickedKind() == AnnotationKind::Text);
    bringForward->setEnabled(picked.has_value());
    remove->setEnabled(picked.has_value());
    // Flattening works on the whole list, so it needs annotations but no pick.
    flatten->setEnabled(m_editor.hasAnnotations());
}

// A cancelled question changes neither the style nor the settings. Otherwise the colour goes to
// the editor, which also recolours the picked annotation.
void AnnotateActions::chooseColour() {
    const auto chosen = m_askColour(m_editor.style().colour);
    if (!chosen)
        return;
    m_editor.setColour(*chosen);
    keepStyle();
    // With nothing picked, setColour emits no signal, so the colour button's icon has to be
    // refreshed here.
    showState();
}

// Writes all five style values whichever one changed. A failure is only logged, and the editor
// goes on using the new style.
void AnnotateActions::keepStyle() {
    const Status kept = writeAnnotationStyle(m_settings, m_editor.style());
    if (!kept)
        qWarning("%s", kept.error().message.c_str());
}

} // namespace parvello
