#pragma once

// A shortcut as the GlobalShortcuts portal passes it: an id and its properties ("description",
// "preferred_trigger" going out; "trigger_description" coming back), D-Bus type (sa{sv}).

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace parvello::portal {

struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// Makes the types known to Qt D-Bus; safe to call more than once.
void registerShortcutTypes();

// The shortcuts in a Response's "shortcuts" entry; nothing when it has another form.
PortalShortcuts shortcutsFromVariant(const QVariant& value);

} // namespace parvello::portal

Q_DECLARE_METATYPE(parvello::portal::PortalShortcut)
Q_DECLARE_METATYPE(parvello::portal::PortalShortcuts)
