#pragma once

// System-wide keys through the desktop's GlobalShortcuts portal: one session for the program,
// the keys bound in it with the triggers we prefer, and the desktop's Activated signal turned
// into hot-key ids. The desktop decides the trigger in the end (the user may pick another in
// its dialog), so each key reports what it was bound to.

#include "platform/global_hot_keys.h"
#include "platform/portal/portal_request.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <vector>

namespace parvello::portal {

inline constexpr const char* GlobalShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";

class PortalHotKeys final : public QObject, public GlobalHotKeys {
    Q_OBJECT
public:
    PortalHotKeys(QDBusConnection bus, std::chrono::milliseconds timeout,
                  QString parentWindow = {});
    // Closes the session, which gives every key back.
    ~PortalHotKeys() override;

    Status registerHotKey(int id, HotKeyChord chord) override;
    void unregisterHotKey(int id) override;
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    // Activations arrive through the event loop as D-Bus signals.
    int eventDescriptor() const override { return -1; }
    void dispatch() override {}
    std::string assignedTrigger(int id) const override;

    // The shortcut id and preferred trigger of a chord, as the portal names them.
    static QString shortcutId(HotKeyChord chord);
    static QString preferredTrigger(HotKeyChord chord);
    static QString description(HotKeyChord chord);

private slots:
    void onActivated(const QDBusObjectPath& session, const QString& shortcutId,
                     qulonglong timestamp, const QVariantMap& options);

private:
    struct Binding {
        int id = 0;
        HotKeyChord chord;
        bool bound = false;
        QString trigger;
    };

    Status openSession();
    Status bind();
    void closeSession();

    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    QString m_parentWindow;
    QString m_session;
    std::vector<Binding> m_bindings;
    Handler m_handler;
};

} // namespace parvello::portal
