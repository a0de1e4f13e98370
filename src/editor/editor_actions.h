#pragma once

// The editor's commands: the menu bar, the tool bar with the zoom box and the three tool
// buttons. Members carry the names the commands are known by; the window connects them.

#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QComboBox;
class QMainWindow;
class QToolBar;

namespace parvello {

class EditorActions : public QObject {
    Q_OBJECT
public:
    explicit EditorActions(QMainWindow* window);

    // "&File"
    QAction* FileNewItem;
    QAction* Selectscanner1;
    QAction* Acquire1;
    // Hidden unless the program can capture: the picture editor started on its own can.
    QAction* ScrollingCapture1;
    QAction* FileOpenItem;
    QAction* FileCloseItem;
    QAction* FileSaveItem;
    QAction* FileSaveAsItem;
    QAction* Printersetup1;
    QAction* Print1;
    QAction* FileExitItem;
    // "&Edit"
    QAction* Undo1;
    QAction* Redo1;
    QAction* CutItem;
    QAction* CopyItem;
    QAction* PasteItem;
    QAction* PastetoRect1;
    QAction* PastetoPoint1;
    QAction* Crop1;
    // "&Image"
    QAction* ColorAdjust1;
    QAction* Negative1;
    QAction* Grayscale1;
    QAction* Reducecolors1;
    QAction* RemoveNoise1;
    QAction* ConverttoBW1;
    QAction* Resize1;
    QAction* Resample1;
    QAction* Clear1;
    // "&Tools"
    QAction* Effects1;
    QAction* Rotate1;
    QAction* Verticalflip1;
    QAction* Horizontalflip1;
    QAction* Hiddentext1;
    QAction* Zoomproperties1;
    QAction* Assoc1;

    // Tool bar commands without a menu item.
    QAction* scan;        // btnScan
    QAction* print;       // btnPrint
    QAction* zoomFit;     // SpeedButton3
    QAction* zoomWidth;   // SpeedButton1
    QAction* toolSelect;  // SpeedButton5
    QAction* toolHand;    // SpeedButton6
    QAction* toolZoom;    // SpeedButton7
    QAction* cropButton;  // btnCrop: disabled at start, unlike "Crop"
    QAction* undo;        // SpeedButton2, never disabled
    QAction* rotateLeft;  // rot
    QAction* rotateRight; // rotc
    QActionGroup* tools;
    QComboBox* ComboBox1;
    QToolBar* ToolBar1;

    // Switched on and off with the window's picture: everything the menu refresh enables.
    QList<QAction*> pictureCommands() const;
};

} // namespace parvello
