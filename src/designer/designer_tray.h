#pragma once

// The notification-area icon, shown from the designer's start until the program ends, and its
// menu. It only reports what the user chose; the window acts.

#include "designer/capture_kind.h"

#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace parvello {

class DesignerTray : public QObject {
    Q_OBJECT
public:
    // `designerVisible` tells the menu whether its first entry hides or shows the designer.
    DesignerTray(std::function<bool()> designerVisible, QObject* parent = nullptr);
    ~DesignerTray() override;

    void show();
    void hide();
    bool isShown() const;

    // Updates the first entry's caption, as before the menu opens.
    void refreshMenu();
    // The hint counts a delayed capture down; 0 gives it back its usual text.
    void showCountdown(int secondsLeft);
    // While steps are recorded the icon carries a red dot and the hint says so.
    void showRecording(bool recording, int steps);

    QSystemTrayIcon* RxTrayIcon1;
    QMenu* puptray;
    QAction* Hide1;
    QAction* ViewEditCurrent1;
    QMenu* Captuteimage1;
    QAction* Paste1;
    QAction* Acquire1;
    QAction* Exit1;
    QList<QAction*> captureEntries;
    QAction* RecordSteps1;

signals:
    // "&Hide"/"&Show" or a double-click on the icon.
    void hideOrShowRequested();
    void pasteRequested();
    void acquireRequested();
    void exitRequested();
    void captureRequested(parvello::CaptureKind kind);
    void stepsRequested();

private:
    std::function<bool()> m_designerVisible;
    bool m_recording = false;
};

} // namespace parvello
