#pragma once

// A stand-in for xdg-desktop-portal on a private bus, answering the Screenshot and
// GlobalShortcuts calls as the real service does (a request path at once, the outcome as a
// Response signal later) or not at all, as a test tells it. It serves from a thread of its own,
// so the program's waits inside its event loop meet a service that really runs beside them.

#include "imaging/picture.h"
#include "support/temp_dir.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMap>
#include <QThread>
#include <QVariantMap>
#include <mutex>

namespace parvello::test {

class FakePortal final : public QDBusVirtualObject {
    Q_OBJECT
public:
    enum class Answer {
        Respond, // the request path, then Response with `code`
        Refuse,  // a D-Bus error instead of a request path
        Silent,  // the request path, and never a Response
    };
    struct Behaviour {
        Answer answer = Answer::Respond;
        unsigned code = 0;
        // Screenshots: the URI to answer with instead of the saved picture's.
        QString uri;
    };

    explicit FakePortal(const QString& busAddress);
    ~FakePortal() override;

    // Offers an interface with its version; until then a property read finds nothing there.
    void offer(const QString& interface, unsigned version);
    void setScreenshot(Picture picture);
    void setScreenshot(Picture picture, Behaviour behaviour);
    void setBinding(Behaviour behaviour);
    // What the desktop binds each shortcut id to; ids left out are not bound.
    void setTriggers(QMap<QString, QString> triggers);
    // Sends Activated for `shortcutId` in the last session, or in `session` when given.
    void activate(const QString& shortcutId, const QString& session = {});

    struct Record {
        QString parentWindow;
        QVariantMap screenshotOptions;
        std::string savedFile;
        QStringList boundIds;
        QStringList preferredTriggers;
        QString session;
        int screenshots = 0;
        int requestsClosed = 0;
        int sessionsClosed = 0;
    };
    Record record() const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void answer(const QDBusMessage& message, const Behaviour& behaviour,
                const QVariantMap& results);
    QVariantMap screenshotResults();
    QVariantMap bindResults(const QDBusMessage& message);

    TempDir m_dir;
    QString m_name;
    QDBusConnection m_bus;
    QThread m_thread;
    mutable std::mutex m_mutex;
    QMap<QString, unsigned> m_versions;
    Picture m_picture;
    Behaviour m_screenshot;
    Behaviour m_binding;
    QMap<QString, QString> m_triggers;
    Record m_record;
};

} // namespace parvello::test
