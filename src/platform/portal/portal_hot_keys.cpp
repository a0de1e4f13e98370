/*
 * Registers Print Screen combinations through the desktop's GlobalShortcuts portal over D-Bus. The
 * first registration opens a session, and each registration then sends the whole list in
 * m_bindings and notes from the reply which keys were really bound. Presses come back as Activated
 * signals, which are matched to a binding by shortcut id and passed to the handler. The session
 * lasts until no binding is left or the object goes away.
 */
#include "platform/portal/portal_hot_keys.h"

#include "platform/portal/portal_shortcut.h"

#include <QDBusMessage>
#include <algorithm>

namespace parvello::portal {

namespace {

constexpr const char* SessionInterface = "org.freedesktop.portal.Session";

// Accepts the handle both as a D-Bus object path and as a plain string, since toString alone does
// not unpack an object path.
QString pathText(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalHotKeys::PortalHotKeys(QDBusConnection bus, std::chrono::milliseconds timeout,
                             QString parentWindow)
    : m_bus(std::move(bus)), m_timeout(timeout), m_parentWindow(std::move(parentWindow)) {
    registerShortcutTypes();
}

PortalHotKeys::~PortalHotKeys() {
    closeSession();
}

// The id is the only link between a chord and what the portal reports, both in the bind reply and
// in Activated, so each modifier needs an id of its own.
QString PortalHotKeys::shortcutId(HotKeyChord chord) {
    switch (chord.modifier) {
    case HotKeyModifier::Alt:
        return QStringLiteral("alt-print-screen");
    case HotKeyModifier::Shift:
        return QStringLiteral("shift-print-screen");
    case HotKeyModifier::Control:
        return QStringLiteral("ctrl-print-screen");
    case HotKeyModifier::None:
        break;
    }
    return QStringLiteral("print-screen");
}

QString PortalHotKeys::preferredTrigger(HotKeyChord chord) {
    switch (chord.modifier) {
    case HotKeyModifier::Alt:
        return QStringLiteral("ALT+Print");
    case HotKeyModifier::Shift:
        return QStringLiteral("SHIFT+Print");
    case HotKeyModifier::Control:
        return QStringLiteral("CTRL+Print");
    case HotKeyModifier::None:
        break;
    }
    return QStringLiteral("Print");
}

QString PortalHotKeys::description(HotKeyChord chord) {
    switch (chord.modifier) {
    case HotKeyModifier::Alt:
        return QStringLiteral("Capture the active window");
    case HotKeyModifier::Shift:
        return QStringLiteral("Scrolling capture");
    case HotKeyModifier::Control:
        return QStringLiteral("Record steps");
    case HotKeyModifier::None:
        break;
    }
    return QStringLiteral("Capture the screen");
}

Status PortalHotKeys::openSession() {
    // An open session is reused. After closeSession has cleared the path, the next registration
    // opens a new one.
    if (!m_session.isEmpty())
        return Status::success();
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), QStringLiteral("parvello"));
    Result<PortalResponse> response =
        callWithResponse(m_bus, QString::fromLatin1(GlobalShortcutsInterface),
                         QStringLiteral("CreateSession"), {options}, m_timeout);
    if (!response)
        return response.error();
    if (response->code != ResponseCode::Success)
        return Error{describeResponse(response->code, "The shortcut session")};
    m_session = pathText(response->results.value(QStringLiteral("session_handle")));
    if (m_session.isEmpty())
        return Error{"the desktop opened no shortcut session"};
    // Activated is subscribed to once per session and undone in closeSession with the same
    // arguments; without that, a second session would deliver each press twice.
    m_bus.connect(QString::fromLatin1(PortalService), QString::fromLatin1(PortalPath),
                  QString::fromLatin1(GlobalShortcutsInterface), QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    return Status::success();
}

Status PortalHotKeys::bind() {
    // Every bind names all our keys, so a desktop that keeps only the last list keeps them all.
    PortalShortcuts shortcuts;
    for (const Binding& binding : m_bindings) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), description(binding.chord));
        properties.insert(QStringLiteral("preferred_trigger"), preferredTrigger(binding.chord));
        shortcuts.append({shortcutId(binding.chord), properties});
    }
    Result<PortalResponse> response = callWithResponse(
        m_bus, QString::fromLatin1(GlobalShortcutsInterface), QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
         m_parentWindow, QVariantMap()},
        m_timeout);
    if (!response)
        return response.error();
    if (response->code != ResponseCode::Success)
        return Error{describeResponse(response->code, "Binding the keys")};
    const PortalShortcuts bound =
        shortcutsFromVariant(response->results.value(QStringLiteral("shortcuts")));
    // The desktop may bind fewer keys than asked, so each binding is set anew from the reply. One
    // that is missing there loses its bound mark and its trigger, even if it was bound before.
    for (Binding& binding : m_bindings) {
        const auto found = std::find_if(bound.begin(), bound.end(), [&](const PortalShortcut& s) {
            return s.id == shortcutId(binding.chord);
        });
        binding.bound = found != bound.end();
        binding.trigger =
            binding.bound
                ? found->properties.value(QStringLiteral("trigger_description")).toString()
                : QString();
    }
    return Status::success();
}

Status PortalHotKeys::registerHotKey(int id, HotKeyChord chord) {
    if (Status opened = openSession(); !opened)
        return opened;
    // Registering an id again replaces its chord. The new binding goes to the end of the list,
    // which is what lets back() and pop_back() below refer to it.
    std::erase_if(m_bindings, [id](const Binding& b) { return b.id == id; });
    m_bindings.push_back({id, chord, false, {}});
    if (Status status = bind(); !status) {
        m_bindings.pop_back();
        return status;
    }
    // A successful call only means that the portal answered; whether this key was among those
    // bound shows in its own mark.
    if (!m_bindings.back().bound) {
        m_bindings.pop_back();
        return Error{"the desktop did not bind it"};
    }
    return Status::success();
}

void PortalHotKeys::unregisterHotKey(int id) {
    // A key taken off the list no longer reaches the handler, since onActivated looks only at
    // m_bindings, even while the desktop still has it bound.
    std::erase_if(m_bindings, [id](const Binding& b) { return b.id == id; });
    // The portal has no way to unbind one key; with none left the session goes.
    if (m_bindings.empty())
        closeSession();
}

std::string PortalHotKeys::assignedTrigger(int id) const {
    for (const Binding& binding : m_bindings)
        if (binding.id == id && binding.bound)
            return binding.trigger.toStdString();
    return {};
}

void PortalHotKeys::onActivated(const QDBusObjectPath& session, const QString& shortcutId,
                                qulonglong, const QVariantMap&) {
    // The signal is subscribed to by interface and not by session, so the session path has to be
    // compared here.
    if (session.path() != m_session || !m_handler)
        return;
    // The parameter hides the static function of the same name, hence the qualified call.
    for (const Binding& binding : m_bindings)
        if (binding.bound && PortalHotKeys::shortcutId(binding.chord) == shortcutId) {
            // Returning right after the call matters: a handler that registers or unregisters a
            // key changes m_bindings, and the loop could not go on over it.
            m_handler(binding.id);
            return;
        }
}

void PortalHotKeys::closeSession() {
    if (m_session.isEmpty())
        return;
    m_bus.disconnect(QString::fromLatin1(PortalService), QString::fromLatin1(PortalPath),
                     QString::fromLatin1(GlobalShortcutsInterface), QStringLiteral("Activated"),
                     this, SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // Close is sent without waiting for a reply, so the destructor does not block on the desktop.
    // The path is cleared only afterwards because the message is addressed to it.
    m_bus.send(QDBusMessage::createMethodCall(QString::fromLatin1(PortalService), m_session,
                                              QString::fromLatin1(SessionInterface),
                                              QStringLiteral("Close")));
    m_session.clear();
}

} // namespace parvello::portal
