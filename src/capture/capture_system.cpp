#include "capture/capture_system.h"

#include <QSocketNotifier>

namespace parvello {

CaptureSystem::CaptureSystem(CaptureDesigner& designer, QObject* parent)
    : CaptureSystem(designer, openCapturePlatform(), parent) {}

CaptureSystem::CaptureSystem(CaptureDesigner& designer, CapturePlatform platform, QObject* parent)
    : QObject(parent), m_platform(std::move(platform)),
      m_commands(*m_platform.grabber, designer, m_overlays, m_scheduler) {
    registerHotKeys();
}

CaptureSystem::~CaptureSystem() {
    for (const HotKeyState& state : m_hotKeyStates)
        if (state.active)
            m_platform.hotKeys->unregisterHotKey(state.id);
}

void CaptureSystem::registerHotKeys() {
    GlobalHotKeys& keys = *m_platform.hotKeys;
    keys.setHandler([this](int id) { m_commands.hotKey(id); });
    const struct {
        int id;
        const char* name;
        HotKeyModifier modifier;
    } wanted[] = {{PrintScreenHotKey, "PrintScreen", HotKeyModifier::None},
                  {AltPrintScreenHotKey, "Alt+PrintScreen", HotKeyModifier::Alt}};
    for (const auto& key : wanted) {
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

} // namespace parvello
