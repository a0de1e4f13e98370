/*
 * Carries shortcuts between the program's struct and their D-Bus form. The two stream operators
 * must keep the same order, id before properties, and registerShortcutTypes has to run before Qt
 * can marshal a list of them.
 */
#include "platform/portal/portal_shortcut.h"

#include <QDBusMetaType>

namespace parvello::portal {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerShortcutTypes() {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
}

PortalShortcuts shortcutsFromVariant(const QVariant& value) {
    // A value still wrapped in QDBusArgument goes on to the signature check below, even if it
    // counts as convertible.
    if (value.canConvert<PortalShortcuts>() && value.userType() != qMetaTypeId<QDBusArgument>())
        return value.value<PortalShortcuts>();
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Reading must follow the wire type exactly, so a list of another form is dropped before it is
    // unpacked.
    if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
        return {};
    PortalShortcuts shortcuts;
    argument >> shortcuts;
    return shortcuts;
}

} // namespace parvello::portal
