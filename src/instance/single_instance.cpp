#include "instance/single_instance.h"

#include "instance/instance_client.h"
#include "instance/instance_protocol.h"
#include "instance/peer_credentials.h"
#include "instance/runtime_folder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <vector>

namespace parvello {

namespace {

// A lock file younger than this may be one that another designer is writing right now.
constexpr qint64 UnreadableLockGraceMs = 5000;
constexpr RequestTimeouts NotifyTimeouts{std::chrono::milliseconds(2000),
                                         std::chrono::milliseconds(5000)};

QString toQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    auto folder = designerRuntimeFolder();
    if (folder)
        m_folder = std::move(*folder);
    else
        m_warning = QString::fromStdString(folder.error().message);
}

SingleInstance::SingleInstance(const std::filesystem::path& folder, QObject* parent)
    : QObject(parent), m_folder(folder) {}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so that whoever takes the lock next finds no socket of
    // ours to talk to.
    delete m_server;
    m_server = nullptr;
    m_lock.reset();
}

std::filesystem::path SingleInstance::socketPath() const {
    return m_folder.empty() ? std::filesystem::path() : designerSocketPath(m_folder);
}

bool SingleInstance::lockIsUnreadable() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->getLockInfo(&pid, &host, &application))
        return false;
    const QFileInfo file(toQString(designerLockPath(m_folder)));
    return file.exists() &&
           file.lastModified().msecsTo(QDateTime::currentDateTime()) > UnreadableLockGraceMs;
}

bool SingleInstance::tryBecomePrimary() {
    if (m_folder.empty()) {
        m_warning += QStringLiteral("; another start of Parvello will not find this one");
        return true;
    }
    const QString lockPath = toQString(designerLockPath(m_folder));
    m_lock = std::make_unique<QLockFile>(lockPath);
    // A designer runs for days: only a lock whose process is gone is stale, never an old one.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_warning = QStringLiteral("Cannot create the lock file %1; another start of "
                                       "Parvello will not find this one")
                            .arg(lockPath);
            m_lock.reset();
            return true;
        }
        // Qt clears a lock whose process has died by itself; a lock file that cannot even be
        // read (cut short by a crash or a full disk) it would keep for ever.
        if (!lockIsUnreadable() || !m_lock->removeStaleLockFile() || !m_lock->tryLock(0))
            return false;
    }

    const QString socketPath = toQString(designerSocketPath(m_folder));
    // Holding the lock, any socket file left here belongs to a designer that has crashed.
    QLocalServer::removeServer(socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptClients);
    if (!m_server->listen(socketPath)) {
        m_warning = QStringLiteral("Cannot listen on %1 (%2); another start of Parvello will "
                                   "not find this one")
                        .arg(socketPath, m_server->errorString());
        delete m_server;
        m_server = nullptr;
    }
    return true;
}

Status SingleInstance::notifyPrimary(std::string_view request) const {
    if (m_folder.empty())
        return Error{m_warning.toStdString()};
    Status told = sendInstanceRequest(designerSocketPath(m_folder), request, NotifyTimeouts);
    // The lock says a designer runs, so "not running" would mislead.
    if (!told && told.error().message == NotRunningMessage)
        return Error{"Another Parvello designer holds " + designerLockPath(m_folder).string() +
                     " but does not answer"};
    return told;
}

void SingleInstance::acceptClients() {
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        const auto clients =
            m_server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly).size();
        if (clients > MaxClients ||
            !peerIsCurrentUser(static_cast<int>(client->socketDescriptor()))) {
            client->abort();
            client->deleteLater();
            continue;
        }
        serve(client);
    }
}

void SingleInstance::serve(QLocalSocket* client) {
    // Qt's own buffer stays small too: what the client sends beyond it waits in the kernel.
    client->setReadBufferSize(static_cast<qint64>(MaxRequestBytes));
    auto* deadline = new QTimer(client);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, client, &QLocalSocket::abort);
    deadline->start(m_clientTimeout);
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);

    auto reader = std::make_shared<RequestReader>();
    connect(client, &QLocalSocket::readyRead, this,
            [this, client, reader] { readRequests(client, *reader); });
    if (client->bytesAvailable() > 0)
        readRequests(client, *reader);
}

void SingleInstance::readRequests(QLocalSocket* client, RequestReader& reader) {
    std::vector<std::string> requests;
    char buffer[1024];
    while (client->bytesAvailable() > 0 && !reader.overflowed()) {
        const qint64 got = client->read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        reader.append({buffer, static_cast<std::size_t>(got)});
        while (auto line = reader.next())
            requests.push_back(std::move(*line));
    }
    if (reader.overflowed()) {
        client->abort();
        return;
    }
    if (requests.empty())
        return;

    // Answer before acting, so that the sender is free before the designer does anything slow.
    QByteArray answers;
    for (std::size_t i = 0; i < requests.size(); ++i)
        answers.append(RequestAnswer.data(), static_cast<qsizetype>(RequestAnswer.size()))
            .append('\n');
    client->write(answers);
    client->flush();

    // Acted on from the event loop, not from inside the socket's signal: opening a presentation
    // can run a nested event loop, in which the client may hang up and be deleted under us.
    for (std::string& request : requests)
        QMetaObject::invokeMethod(
            this, [this, request = std::move(request)] { act(request); }, Qt::QueuedConnection);
}

void SingleInstance::act(const std::string& request) {
    switch (parseInstanceRequest(request)) {
    case InstanceRequest::Activate:
        emit activationRequested();
        break;
    case InstanceRequest::AddFromClipboard:
        emit addFromClipboardRequested();
        break;
    case InstanceRequest::OpenPresentation:
        emit openPresentationRequested(
            QFile::decodeName(QByteArray::fromStdString(*openRequestPath(request))));
        break;
    case InstanceRequest::Ignored:
        break;
    }
}

} // namespace parvello
