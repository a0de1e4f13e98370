#pragma once

// The designer's commands as actions with their captions, hints and shortcuts, and the menu bar
// and tool bar that show them. The window connects them; this class only builds.

#include "designer/capture_kind.h"

#include <QList>
#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace parvello {

class DesignerActions : public QObject {
    Q_OBJECT
public:
    explicit DesignerActions(QMainWindow* window);

    // Builds the menu bar and the tool bar into the window.
    void install(QMainWindow* window);

    QAction* openPresentation;
    QAction* savePresentation;
    QAction* aPrint;
    QAction* addSlide;
    QAction* acquire;
    QAction* captureSlide;
    QAction* paste;
    QAction* copy;
    QAction* viewSlide;
    QAction* mail;
    QAction* deleteSelected;
    QAction* moveDown;
    QAction* moveUp;
    QAction* play;
    QAction* aExit;
    QAction* deleteTemporaryFiles;
    QAction* contents;
    QAction* about;

    QMenu* mnCapt;
    QMenu* PopupMenu1;
    // Every capture entry of the menus, for enabling them together.
    QList<QAction*> captureEntries;
    // "Record Steps" in the menu and the drop-down; their captions say "Stop" while it runs.
    QList<QAction*> stepsEntries;

    QToolBar* ToolBar1 = nullptr;

    void setRecordingSteps(bool recording);

signals:
    void captureRequested(parvello::CaptureKind kind);
    void stepsRequested();

private:
    QAction* captureEntry(QMenu* menu, const QString& caption, CaptureKind kind);
    QAction* stepsEntry(QMenu* menu);
};

} // namespace parvello
