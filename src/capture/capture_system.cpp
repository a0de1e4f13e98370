/*
 * Wires the platform's services, the overlays, the scrolling capture and the step recorder
 * together and routes hot-key presses to them. Construction builds the scrolling capture and the
 * recorder first and takes the keys last, because a press may be dispatched before
 * registerHotKeys() returns. Later presses arrive through a socket notifier that calls dispatch();
 * the handler then toggles step recording or passes the id to the capture commands.
 */
#include "capture/capture_system.h"

#include <QSocketNotifier>
#include <chrono>

namespace parvello {

CaptureSystem::CaptureSystem(CaptureDesigner& designer, QObject* parent)
    : CaptureSystem(designer, openCapturePlatform(), parent) {}

// m_platform is declared before m_commands, so the grabber exists when the commands are built from
// it. The initializer has to go through m_platform, as the parameter is already moved from.
CaptureSystem::CaptureSystem(CaptureDesigner& designer, CapturePlatform platform, QObject* parent,
                             HotKeys hotKeys)
    : QObject(parent), m_platform(std::move(platform)),
      m_commands(*m_platform.grabber, designer, m_overlays, m_scheduler) {
    if (m_platform.scrollInput && m_platform.inputWatch)
        m_scrolling = std::make_unique<ScrollingCapture>(
            *m_platform.grabber, *m_platform.scrollInput, *m_platform.inputWatch, m_scrollProgress,
            m_scheduler, [] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
            });
    // The pointer is null where scrolling cannot run, and the text beside it gives the reason.
    m_commands.setScrolling(m_scrolling.get(), m_platform.noScrolling);
    m_steps = std::make_unique<QtStepRecorder>(
        *m_platform.grabber, std::move(m_platform.desktopInput), m_platform.noSteps, designer);
    if (hotKeys == HotKeys::Take)
        registerHotKeys();
}

CaptureSystem::~CaptureSystem() {
    // Runs before the members are destroyed, so m_platform.hotKeys still exists. Keys that were
    // refused or skipped are inactive and are not given back.
    for (const HotKeyState& state : m_hotKeyStates)
        if (state.active)
            m_platform.hotKeys->unregisterHotKey(state.id);
}

void CaptureSystem::registerHotKeys() {
    GlobalHotKeys& keys = *m_platform.hotKeys;
    // Set before any key is registered, so a press that arrives during registration finds its
    // handler.
    keys.setHandler([this](int id) {
        if (id == CtrlPrintScreenHotKey)
            toggleSteps();
        else
            m_commands.hotKey(id);
    });
    const struct {
        int id;
        const char* name;
        HotKeyModifier modifier;
    } wanted[] = {{PrintScreenHotKey, "PrintScreen", HotKeyModifier::None},
                  {AltPrintScreenHotKey, "Alt+PrintScreen", HotKeyModifier::Alt},
                  {ShiftPrintScreenHotKey, "Shift+PrintScreen", HotKeyModifier::Shift},
                  {CtrlPrintScreenHotKey, "Ctrl+PrintScreen", HotKeyModifier::Control}};
    for (const auto& key : wanted) {
        // A key for a capture that cannot run here would only take it from other programs.
        if (key.id == ShiftPrintScreenHotKey && !m_scrolling) {
            m_hotKeyStates.push_back({key.id, key.name, false, "scrolling capture needs X11", {}});
            continue;
        }
        // A refused key does not end the loop: it is recorded as inactive with its error, and the
        // remaining keys are still tried.
        const Status status =
            keys.registerHotKey(key.id, {HotKeyChord::Key::PrintScreen, key.modifier});
        m_hotKeyStates.push_back({key.id, key.name, status.ok(),
                                  status.ok() ? std::string() : status.error().message,
                                  keys.assignedTrigger(key.id)});
    }
    if (const int fd = keys.eventDescriptor(); fd >= 0) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [&keys] { keys.dispatch(); });
    }
    // Events read while the keys were being registered wait in the connection's queue.
    keys.dispatch();
}

QString CaptureSystem::hotKeySummary() const {
    std::string text = describeHotKeys(m_hotKeyStates);
    if (m_platform.grabber->choosesInteractively())
        text += ". The active window and the object are chosen in the desktop's screenshot dialog";
    return QString::fromStdString(text);
}

void CaptureSystem::run(CaptureKind kind) {
    m_commands.run(kind);
}

void CaptureSystem::toggleSteps() {
    m_steps->toggle();
}

} // namespace parvello
