/*
 * Builds the xdg-email command line, runs it as a child process and turns the way it ended into
 * one `finished` signal. Each compose call has a process of its own, so calls do not disturb each
 * other. The process belongs to this object and is deleted once its outcome has been reported.
 */
#include "platform/mail/xdg_email.h"

#include <QProcess>

namespace parvello {

XdgEmail::XdgEmail(QObject* parent) : QObject(parent) {}

QStringList XdgEmail::arguments(const std::string& body,
                                const std::vector<std::filesystem::path>& attachments) {
    // Arguments reach the program as UTF-8 whatever the locale says.
    QStringList list{QStringLiteral("--utf8"), QStringLiteral("--body"),
                     QString::fromStdString(body)};
    for (const std::filesystem::path& file : attachments)
        list << QStringLiteral("--attach") << QString::fromStdString(file.string());
    return list;
}

void XdgEmail::compose(const std::string& body,
                       const std::vector<std::filesystem::path>& attachments) {
    auto* process = new QProcess(this);
    process->setProgram(QStringLiteral("xdg-email"));
    process->setArguments(arguments(body, attachments));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by QProcess::finished, which reports them
        // below; reporting them here too would emit twice. After FailedToStart that signal does
        // not come, so this is the one place to report it and clean up.
        if (error != QProcess::FailedToStart)
            return;
        emit finished(tr("xdg-email could not be started (%1). Install xdg-utils to mail slides.")
                          .arg(process->errorString()));
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus status) {
                // The exit code means something only after a normal exit, so the status is tested
                // first.
                if (status != QProcess::NormalExit)
                    emit finished(tr("xdg-email stopped before the mail program opened."));
                else if (code != 0)
                    emit finished(tr("No mail program could be opened (xdg-email ended with "
                                     "code %1).")
                                      .arg(code));
                else
                    emit finished(QString());
                process->deleteLater();
            });
    process->start();
}

} // namespace parvello
