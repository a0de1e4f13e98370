#include "app/ui/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace parvello {

std::filesystem::path playerProgramPath() {
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/parvello-play"))
        .toStdString();
}

QString helpFilePath() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // Beside the program (a build or a portable copy), then the installed data folder.
    const QStringList candidates = {
        programFolder.filePath(QStringLiteral("help/index.html")),
        programFolder.filePath(QStringLiteral("../share/parvello/help/index.html")),
    };
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    return QDir::cleanPath(candidates.first());
}

} // namespace parvello
