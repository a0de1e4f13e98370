#pragma once

// Only one designer runs per user. The first designer start holds a lock file in the user's
// runtime folder and listens on a local socket beside it; a later start finds the lock taken,
// tells the running designer to come to the front, and ends. The same socket carries requests
// from other programs and scripts (see instance_protocol.h).

#include "imaging/result.h"
#include "instance/instance_protocol.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace parvello {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultClientTimeout{3000};
    static constexpr int MaxClients = 8;

    // The guard in the user's runtime folder (designerRuntimeFolder()).
    explicit SingleInstance(QObject* parent = nullptr);
    // The guard in `folder`, which must be private to the user.
    explicit SingleInstance(const std::filesystem::path& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and starts listening; needs a QCoreApplication. True when this process is
    // now the designer, false when another designer holds the lock. When the guard itself
    // cannot be set up (no private folder, an unwritable lock file, a socket that will not
    // listen) this process still becomes the designer, so that Parvello can always be started,
    // and warning() says what is missing.
    bool tryBecomePrimary();

    // For a start that did not become primary: asks the running designer to come to the front
    // (or sends it another request line) and waits for its answer. Needs no event loop.
    Status notifyPrimary(std::string_view request = ActivateRequest) const;

    // Empty unless tryBecomePrimary() had to go without part of the guard.
    const QString& warning() const { return m_warning; }

    // A client gets this long from connecting to the end of its business before it is dropped.
    void setClientTimeout(std::chrono::milliseconds timeout) { m_clientTimeout = timeout; }

    std::filesystem::path socketPath() const;

signals:
    // A second designer start asked this one to come to the front.
    void activationRequested();
    // Another program asked for the clipboard picture to be added as a slide.
    void addFromClipboardRequested();
    // Another start was given a presentation file to open.
    void openPresentationRequested(const QString& path);

private:
    void acceptClients();
    void serve(QLocalSocket* client);
    void readRequests(QLocalSocket* client, RequestReader& reader);
    void act(const std::string& request);
    bool lockIsUnreadable() const;

    std::filesystem::path m_folder;
    QString m_warning;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    std::chrono::milliseconds m_clientTimeout = DefaultClientTimeout;
};

} // namespace parvello
