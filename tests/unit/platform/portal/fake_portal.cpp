/*
 * Serves portal calls from handleMessage(), which turns away interfaces not offered, records the
 * call and replies, mostly through answer(). The setters, record() and handleMessage() share one
 * mutex, because tests configure and read the object while its own thread serves. answer(),
 * screenshotResults() and bindResults() take no lock themselves: they run with handleMessage()
 * holding it, and locking again would deadlock. Interfaces and behaviour have to be set before the
 * client makes the call they are meant for.
 */
#include "fake_portal.h"

#include "imaging/codec.h"
#include "platform/portal/portal_request.h"
#include "platform/portal/portal_shortcut.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUrl>
#include <atomic>

namespace parvello::test {

namespace {

// Turns a unique bus name into a path element: ":1.42" becomes "1_42", since colons and dots are
// not allowed in object paths.
QString senderPart(const QDBusMessage& message) {
    QString sender = message.service();
    sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return sender;
}

// With the sender ":1.42", kind "request" and token "t1" the path ends in "/request/1_42/t1".
QString objectPath(const QDBusMessage& message, const char* kind, const QString& token) {
    return QStringLiteral("%1/%2/%3/%4")
        .arg(QLatin1String(portal::PortalPath), QLatin1String(kind), senderPart(message), token);
}

// An index outside the arguments yields an invalid variant and so an empty map.
QVariantMap optionsAt(const QDBusMessage& message, int index) {
    return qdbus_cast<QVariantMap>(message.arguments().value(index));
}

} // namespace

// The connection's name is made from the object's address, so two fakes alive at once never share
// a connection. m_name is declared before m_bus and is therefore ready when m_bus needs it.
FakePortal::FakePortal(const QString& busAddress)
    : m_name(QStringLiteral("fake-portal-%1").arg(reinterpret_cast<quintptr>(this))),
      m_bus(QDBusConnection::connectToBus(busAddress, m_name)) {
    portal::registerShortcutTypes();
    // SubPath brings calls on the request and session paths below the portal's own path to this
    // object too.
    m_bus.registerVirtualObject(QString::fromLatin1(portal::PortalPath), this,
                                QDBusConnection::SubPath);
    moveToThread(&m_thread);
    m_thread.start();
    // The name is claimed last: a client that can see the service finds its objects registered and
    // its thread started.
    m_bus.registerService(QString::fromLatin1(portal::PortalService));
}

// The name and the object tree go first so that no new calls come in. The thread must then have
// ended before the members are destroyed, because a running handler uses them.
FakePortal::~FakePortal() {
    m_bus.unregisterService(QString::fromLatin1(portal::PortalService));
    m_bus.unregisterObject(QString::fromLatin1(portal::PortalPath),
                           QDBusConnection::UnregisterTree);
    m_thread.quit();
    m_thread.wait();
    QDBusConnection::disconnectFromBus(m_name);
}

void FakePortal::offer(const QString& interface, unsigned version) {
    std::lock_guard lock(m_mutex);
    m_versions.insert(interface, version);
}

void FakePortal::setScreenshot(Picture picture) {
    // The default behaviour replaces an earlier one, so a refusal set before does not carry over.
    setScreenshot(std::move(picture), Behaviour{});
}

void FakePortal::setScreenshot(Picture picture, Behaviour behaviour) {
    std::lock_guard lock(m_mutex);
    m_picture = std::move(picture);
    m_screenshot = std::move(behaviour);
}

void FakePortal::setBinding(Behaviour behaviour) {
    std::lock_guard lock(m_mutex);
    m_binding = std::move(behaviour);
}

void FakePortal::setTriggers(QMap<QString, QString> triggers) {
    std::lock_guard lock(m_mutex);
    m_triggers = std::move(triggers);
}

void FakePortal::activate(const QString& shortcutId, const QString& session) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(portal::PortalPath),
        QString::fromLatin1("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
    // Without a session given, the path is the one CreateSession recorded last. record() takes the
    // lock for that read only, so nothing is held while sending.
    signal << QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? record().session : session))
           << shortcutId << QVariant::fromValue(qulonglong{1234}) << QVariantMap();
    m_bus.send(signal);
}

FakePortal::Record FakePortal::record() const {
    // The copy is made under the lock, so a test gets a consistent snapshot that later calls do
    // not alter.
    std::lock_guard lock(m_mutex);
    return m_record;
}

QString FakePortal::introspect(const QString&) const {
    return {};
}

void FakePortal::answer(const QDBusMessage& message, const Behaviour& behaviour,
                        const QVariantMap& results) {
    if (behaviour.answer == Answer::Refuse) {
        m_bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                            QStringLiteral("not allowed here")));
        return;
    }
    // The options are the last argument of each method answered here, whatever comes before them.
    // The client's token in them fixes the request path, so the client can work out the path
    // before the reply.
    const QVariantMap options = optionsAt(message, message.arguments().size() - 1);
    const QString path =
        objectPath(message, "request", options.value(QStringLiteral("handle_token")).toString());
    // The path goes out before the Response on the same connection, so it also arrives first.
    m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    if (behaviour.answer == Answer::Silent)
        return;
    QDBusMessage response = QDBusMessage::createSignal(
        path, QString::fromLatin1(portal::RequestInterface), QStringLiteral("Response"));
    // A code other than 0 carries no results, even if the caller passed some.
    response << behaviour.code << (behaviour.code == 0 ? results : QVariantMap());
    m_bus.send(response);
}

QVariantMap FakePortal::screenshotResults() {
    static std::atomic<int> counter = 0;
    const auto file = m_dir / ("Screenshot-" + std::to_string(++counter) + ".png");
    // savedFile is set only after a successful write. With a null picture the URI below names a
    // file that does not exist.
    if (!m_picture.isNull() && writePictureFile(file, m_picture))
        m_record.savedFile = file.string();
    const QString uri = m_screenshot.uri.isEmpty()
                            ? QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()
                            : m_screenshot.uri;
    return {{QStringLiteral("uri"), uri}};
}

QVariantMap FakePortal::bindResults(const QDBusMessage& message) {
    const auto wanted = qdbus_cast<portal::PortalShortcuts>(message.arguments().value(1));
    portal::PortalShortcuts bound;
    // Cleared on each call, so the record describes the latest binding and does not add up.
    m_record.boundIds.clear();
    m_record.preferredTriggers.clear();
    for (const portal::PortalShortcut& shortcut : wanted) {
        m_record.boundIds.append(shortcut.id);
        m_record.preferredTriggers.append(
            shortcut.properties.value(QStringLiteral("preferred_trigger")).toString());
        // Each id asked for is recorded above, but only those with a trigger are reported as
        // bound.
        if (m_triggers.contains(shortcut.id))
            bound.append(
                {shortcut.id,
                 {{QStringLiteral("trigger_description"), m_triggers.value(shortcut.id)}}});
    }
    return {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}};
}

bool FakePortal::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    std::lock_guard lock(m_mutex);
    const QString member = message.member();
    const QString interface = message.interface();
    // The property's name is not looked at: a Get on an offered interface returns its version.
    if (interface == QLatin1String("org.freedesktop.DBus.Properties") && member == "Get") {
        const QString asked = message.arguments().value(0).toString();
        if (!m_versions.contains(asked))
            m_bus.send(message.createErrorReply(QDBusError::UnknownInterface, asked));
        else
            m_bus.send(message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(m_versions.value(asked))))));
        return true;
    }
    // Request and Session need no offer, because Close is called on them once another interface
    // has created them.
    if (!m_versions.contains(interface) && interface != QLatin1String(portal::RequestInterface) &&
        interface != QLatin1String("org.freedesktop.portal.Session")) {
        m_bus.send(message.createErrorReply(QDBusError::UnknownInterface, interface));
        return true;
    }
    if (member == QLatin1String("Screenshot")) {
        ++m_record.screenshots;
        m_record.parentWindow = message.arguments().value(0).toString();
        m_record.screenshotOptions = optionsAt(message, 1);
        // The file is written only when its URI will be sent, so a refused, cancelled or silent
        // request leaves nothing on the disk.
        answer(message, m_screenshot,
               m_screenshot.answer == Answer::Respond && m_screenshot.code == 0
                   ? screenshotResults()
                   : QVariantMap());
    } else if (member == QLatin1String("CreateSession")) {
        const QVariantMap options = optionsAt(message, 0);
        m_record.session = objectPath(
            message, "session", options.value(QStringLiteral("session_handle_token")).toString());
        answer(message, {}, {{QStringLiteral("session_handle"), m_record.session}});
    } else if (member == QLatin1String("BindShortcuts")) {
        // bindResults() runs before the behaviour is considered, so the wanted ids are recorded
        // even when the answer is a refusal or silence.
        answer(message, m_binding, bindResults(message));
    } else if (member == QLatin1String("Close")) {
        // Both interfaces have a Close, and only the interface tells a request from a session.
        if (interface == QLatin1String(portal::RequestInterface))
            ++m_record.requestsClosed;
        else
            ++m_record.sessionsClosed;
        m_bus.send(message.createReply());
    } else {
        // Returning false leaves the reply to Qt, which answers the unknown method with an error.
        return false;
    }
    return true;
}

} // namespace parvello::test
