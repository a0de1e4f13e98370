#include "designer/slide_adding.h"

#include "designer/long_operation.h"
#include "designer/progress.h"
#include "designer/slide_list_model.h"

#include <QCoreApplication>

namespace parvello {

namespace {

// The longest the events may take in one turn while a file is read.
constexpr int IdleEventTime = 10;

} // namespace

SlideAdding::SlideAdding(SlideListModel& model, std::function<AddSlideSettings()> settings,
                         LongOperations& operations, Progress& progress, QObject* parent)
    : QObject(parent), m_model(model), m_settings(std::move(settings)), m_operations(operations),
      m_progress(progress) {}

AddFilesReport SlideAdding::addFiles(const QStringList& files) {
    if (files.isEmpty())
        return {};
    std::vector<std::filesystem::path> paths;
    paths.reserve(std::size_t(files.size()));
    for (const QString& file : files)
        paths.emplace_back(file.toStdString());

    LongOperation operation(m_operations);
    ProgressScope resetProgress(m_progress);
    m_progress.start(int(paths.size()));
    // The settings of the moment the run starts apply to all its files.
    // The files are read on worker threads; meanwhile the window repaints and takes input, and
    // the list-changing commands stay off until the operation ends.
    return AddSlidesFromFiles(
        m_model.presentation(), paths, m_settings(),
        [this](int done, int) {
            if (m_model.takeAppended() > 0)
                emit slideAdded(m_model.count() - 1);
            m_progress.step(done);
        },
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, IdleEventTime); });
}

Status SlideAdding::addPicture(Picture picture) {
    Status added = AddSlideFromView(m_model.presentation(), std::move(picture), m_settings());
    if (m_model.takeAppended() > 0)
        emit slideAdded(m_model.count() - 1);
    return added;
}

QString SlideAdding::skippedMessage(const std::vector<SkippedFile>& skipped) {
    QString text = skipped.size() == 1 ? tr("This file was not added as a slide:")
                                       : tr("These files were not added as slides:");
    for (const SkippedFile& file : skipped)
        text += QStringLiteral("\n\n") + QString::fromStdString(file.reason);
    return text;
}

} // namespace parvello
