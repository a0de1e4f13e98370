#pragma once

// Screen capture as the designer uses it: the five commands, PrintScreen and Alt+PrintScreen
// taken for the whole session while the program runs, and the overlays. Made once in main()
// next to the designer, which it reaches only through CaptureDesigner.

#include "capture/capture_commands.h"
#include "capture/capture_platform.h"
#include "capture/hot_key_state.h"
#include "capture/qt_capture_overlays.h"
#include "capture/qt_scheduler.h"
#include "capture/qt_scroll_progress.h"
#include "capture/qt_step_recorder.h"
#include "capture/scrolling_capture.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace parvello {

class CaptureSystem : public QObject {
    Q_OBJECT
public:
    // Whether the system-wide keys are taken: the designer takes them, the picture editor
    // captures from its menu only.
    enum class HotKeys { Take, Leave };

    // Opens the session's platform (X11 or a Wayland desktop's portals) and registers the
    // three hot keys.
    explicit CaptureSystem(CaptureDesigner& designer, QObject* parent = nullptr);
    CaptureSystem(CaptureDesigner& designer, CapturePlatform platform, QObject* parent = nullptr,
                  HotKeys hotKeys = HotKeys::Take);
    // Gives the hot keys back.
    ~CaptureSystem() override;

    // Which of PrintScreen, Alt+PrintScreen, Shift+PrintScreen and Ctrl+PrintScreen are ours,
    // for the "Options" page.
    const std::vector<HotKeyState>& hotKeyStates() const { return m_hotKeyStates; }
    QString hotKeySummary() const;

    CaptureCommands& commands() { return m_commands; }
    QtCaptureOverlays& overlays() { return m_overlays; }
    QtScrollProgress& scrollProgress() { return m_scrollProgress; }
    bool canScroll() const { return m_scrolling != nullptr; }
    QtStepRecorder& steps() { return *m_steps; }

public slots:
    // Starts a capture unless one is running or the editor holds a slide.
    void run(parvello::CaptureKind kind);
    void captureArea() { run(CaptureKind::Area); }
    void captureFixedArea() { run(CaptureKind::FixedArea); }
    void captureObject() { run(CaptureKind::Object); }
    void captureActiveWindow() { run(CaptureKind::ActiveWindow); }
    void captureDesktop() { run(CaptureKind::Desktop); }
    void captureScrolling() { run(CaptureKind::Scrolling); }
    // "Record Steps", Ctrl+PrintScreen: starts recording, or stops it while it is on.
    void toggleSteps();

private:
    void registerHotKeys();

    CapturePlatform m_platform;
    QtCaptureOverlays m_overlays;
    QtScheduler m_scheduler;
    QtScrollProgress m_scrollProgress;
    std::unique_ptr<ScrollingCapture> m_scrolling;
    CaptureCommands m_commands;
    std::unique_ptr<QtStepRecorder> m_steps;
    std::vector<HotKeyState> m_hotKeyStates;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace parvello
