#pragma once

// Opens a new message in the user's mail program through xdg-email, with a body and attached
// files. xdg-email is started with an argument list, never through a shell, so labels and file
// names reach it as they are. It returns once the mail program has the message, usually before
// the user has sent it, so the attachments must outlive it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

namespace parvello {

class XdgEmail : public QObject {
    Q_OBJECT
public:
    explicit XdgEmail(QObject* parent = nullptr);

    static QStringList arguments(const std::string& body,
                                 const std::vector<std::filesystem::path>& attachments);

    // Starts xdg-email and returns at once; `finished` tells how it went.
    void compose(const std::string& body, const std::vector<std::filesystem::path>& attachments);

signals:
    // Empty when the mail program took the message, else why not.
    void finished(const QString& failure);
};

} // namespace parvello
