/*
 * Turns a portal's two-step answer, a method reply followed later by a signal, into one call that
 * returns a result. callWithResponse subscribes a ResponseCatcher to the path the request should
 * get, sends the call and turns a local event loop until the signal, a refusal or the deadline
 * ends it. When the reply names another path, the catcher moves there. A wait that ends with
 * neither answer nor refusal closes the request. interfaceVersion is a plain blocking property
 * read and needs none of this.
 */
#include "platform/portal/portal_request.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

namespace parvello::portal {

namespace {

// Receives the Response signal of one request object.
class ResponseCatcher : public QObject {
    Q_OBJECT
public:
    explicit ResponseCatcher(QDBusConnection bus) : m_bus(std::move(bus)) {}
    ~ResponseCatcher() override { stop(); }

    // Holds one subscription at a time: a new path drops the old one first, and the same path
    // again changes nothing, so a signal is not delivered twice.
    void listen(const QString& path) {
        if (path == m_path)
            return;
        stop();
        m_path = path;
        // Only the portal itself may answer: any other client on the bus could name a file of
        // its choosing, which the screenshot path then reads and removes.
        m_bus.connect(QString::fromLatin1(PortalService), m_path,
                      QString::fromLatin1(RequestInterface), QStringLiteral("Response"), this,
                      SLOT(onResponse(uint, QVariantMap)));
    }
    bool received() const { return m_received; }
    const PortalResponse& response() const { return m_response; }

signals:
    void arrived();

private slots:
    void onResponse(uint code, const QVariantMap& results) {
        // The first answer stands; a later signal cannot overwrite the response the waiting call
        // is about to return.
        if (m_received)
            return;
        m_received = true;
        // The code arrives as a bare number, so values above 2 are folded into Other before the
        // cast: 1 becomes Cancelled, 7 becomes Other.
        m_response.code = code <= 2 ? static_cast<ResponseCode>(code) : ResponseCode::Other;
        m_response.results = results;
        emit arrived();
    }

private:
    void stop() {
        if (!m_path.isEmpty())
            m_bus.disconnect(QString::fromLatin1(PortalService), m_path,
                             QString::fromLatin1(RequestInterface), QStringLiteral("Response"),
                             this, SLOT(onResponse(uint, QVariantMap)));
    }

    QDBusConnection m_bus;
    QString m_path;
    bool m_received = false;
    PortalResponse m_response;
};

// Asks the portal to drop a request nobody waits for any more, so its dialog goes away.
void closeRequest(QDBusConnection& bus, const QString& path) {
    // send does not wait for a reply, so giving up is not held up further by a portal that has
    // stopped answering.
    bus.send(QDBusMessage::createMethodCall(QString::fromLatin1(PortalService), path,
                                            QString::fromLatin1(RequestInterface),
                                            QStringLiteral("Close")));
}

} // namespace

std::string describeResponse(ResponseCode code, const std::string& what) {
    switch (code) {
    case ResponseCode::Success:
        return {};
    case ResponseCode::Cancelled:
        return what + " was cancelled";
    // Other leaves the switch here so that it shares the last sentence with a value outside the
    // enum. Success gives an empty text.
    case ResponseCode::Other:
        break;
    }
    return what + " was refused by the desktop";
}

QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    // An object path allows neither colons nor dots in its parts, so the unique name ":1.42"
    // becomes "1_42". With the token "parvello3" the path ends in "/request/1_42/parvello3".
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(QLatin1String(PortalPath), sender, token);
}

QString nextRequestToken() {
    static unsigned counter = 0;
    return QStringLiteral("parvello%1").arg(++counter);
}

Result<PortalResponse> callWithResponse(QDBusConnection bus, const QString& interface,
                                        const QString& method, QVariantList arguments,
                                        std::chrono::milliseconds timeout) {
    if (!bus.isConnected())
        return Error{"The desktop's session bus cannot be reached"};
    const QString token = nextRequestToken();
    // The last argument is overwritten below, so it must be the options map: toMap on another type
    // gives an empty map and that argument would be lost.
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.last().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    if (arguments.isEmpty())
        arguments.append(options);
    else
        arguments.last() = options;

    // Listening before the call starts means an early answer cannot slip past.
    ResponseCatcher catcher(bus);
    QString path = requestPath(bus, token);
    catcher.listen(path);

    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(PortalService), QString::fromLatin1(PortalPath), interface, method);
    call.setArguments(arguments);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&catcher, &ResponseCatcher::arrived, &loop, &QEventLoop::quit);
    // Started before the call goes out, so one deadline covers both the method's reply and the
    // Response after it.
    deadline.start(timeout);

    QDBusPendingCallWatcher watcher(bus.asyncCall(call, static_cast<int>(timeout.count())));
    std::string refusal;
    // A good reply does not end the loop, since it only says that the request was accepted. An
    // error reply does, because no Response will follow it.
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        const QDBusMessage reply = watcher.reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            refusal = reply.errorMessage().isEmpty() ? reply.errorName().toStdString()
                                                     : reply.errorMessage().toStdString();
            loop.quit();
            return;
        }
        // Older portals make up their own path; the answer then comes from there.
        const auto handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (!handle.isEmpty() && handle != path) {
            // The path changes along with the catcher, because closeRequest below must name the
            // object the portal really made.
            path = handle;
            catcher.listen(path);
        }
    });
    loop.exec();

    // The answer is looked at first, so one that arrived counts even if the deadline ran out in
    // the same turn of the loop.
    if (catcher.received())
        return catcher.response();
    if (!refusal.empty())
        return Error{"The desktop refused the request: " + refusal};
    closeRequest(bus, path);
    // A single-shot timer is inactive once it has fired. If it still runs here, something else
    // ended the loop, such as the application quitting. Adding 999 rounds the seconds up, so 1500
    // ms is told as 2 s.
    if (!deadline.isActive())
        return Error{"The desktop did not answer within " +
                     std::to_string((timeout.count() + 999) / 1000) + " s"};
    return Error{"The request was abandoned because the program is ending"};
}

Result<unsigned> interfaceVersion(QDBusConnection bus, const QString& interface,
                                  std::chrono::milliseconds timeout) {
    if (!bus.isConnected())
        return Error{"The desktop's session bus cannot be reached"};
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(PortalService), QString::fromLatin1(PortalPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({interface, QStringLiteral("version")});
    // Block waits without turning the event loop, so windows do not repaint until the reply or the
    // timeout.
    const QDBusMessage reply = bus.call(get, QDBus::Block, static_cast<int>(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Error{reply.errorMessage().toStdString()};
    bool ok = false;
    // Properties.Get wraps its value in a variant. An empty reply or one of another type ends as
    // an invalid value, for which toUInt clears ok.
    const unsigned version = reply.arguments().value(0).value<QDBusVariant>().variant().toUInt(&ok);
    if (!ok)
        return Error{"The desktop portal " + interface.toStdString() + " gave no version"};
    return version;
}

} // namespace parvello::portal

#include "portal_request.moc"
