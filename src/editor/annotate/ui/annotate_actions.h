#pragma once

// The "&Annotate" menu and the "Annotate" tool bar: a tool for each kind of annotation and one to
// pick them, the colour, line width and font they are drawn with (kept in the settings), and the
// commands on the picked annotation.

#include "editor/annotate/annotation.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QFontComboBox;
class QMainWindow;
class QMenu;
class QSpinBox;
class QToolBar;

namespace parvello {

class AnnotationEditor;
class IniFile;

class AnnotateActions : public QObject {
    Q_OBJECT
public:
    // Asks for a colour starting from `current`; nothing when the user cancelled.
    using ColourQuestion = std::function<std::optional<Rgb>(Rgb current)>;

    AnnotateActions(QMainWindow* window, AnnotationEditor& editor, IniFile& settings);

    // The action of a tool: a kind to draw, or none for picking.
    QAction* toolAction(std::optional<AnnotationKind> kind) const;
    // No annotation tool is down any more: the view's own tool took over.
    void releaseTools();
    void setColourQuestion(ColourQuestion ask) { m_askColour = std::move(ask); }
    // The controls follow the editor's style and selection.
    void showState();

    QMenu* menu = nullptr;
    QToolBar* bar = nullptr;
    QActionGroup* tools = nullptr;
    QAction* colour = nullptr;
    QSpinBox* width = nullptr;
    QFontComboBox* font = nullptr;
    QSpinBox* fontSize = nullptr;
    QAction* textBox = nullptr;
    QAction* editText = nullptr;
    QAction* bringForward = nullptr;
    QAction* remove = nullptr;
    QAction* flatten = nullptr;
    QAction* stop = nullptr;

signals:
    // An annotation tool went down.
    void toolChosen();

private:
    void chooseColour();
    void keepStyle();

    AnnotationEditor& m_editor;
    IniFile& m_settings;
    ColourQuestion m_askColour;
    std::vector<std::pair<QAction*, std::optional<AnnotationKind>>> m_tools;
};

} // namespace parvello
