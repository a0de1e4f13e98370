/*
 * Turns file dialogs into reads and writes of presentations. save() asks for a name and lets its
 * suffix choose the writer: a brochure, a web show, a video or GIF export, or the presentation
 * file, and only that last one can return true. open() asks for a name and hands it to openFile(),
 * which loads the slides, swaps them into the model and then emits opened(). Each run holds a
 * LongOperation and a ProgressScope for its whole length, and failures reach the user through the
 * dialogs object.
 */
#include "designer/presentation_files.h"

#include "designer/designer_dialogs.h"
#include "designer/long_operation.h"
#include "designer/progress.h"
#include "designer/slide_list_model.h"
#include "playback/video/show_export.h"
#include "playback/web/web_show.h"
#include "presentation/presentation_file.h"

#include <QFileInfo>
#include <QWidget>

namespace parvello {

namespace {

// Reports progress from a run whose total is known only once it starts.
auto progressCallback(Progress& progress) {
    // The flag lives inside the closure, so each run needs a fresh callback. With 12 slides the
    // first call, (1, 12), does start(12) and then step(1); later calls only step. The closure
    // borrows the progress object and must not outlive it.
    return [&progress, started = false](int done, int total) mutable {
        if (!started) {
            progress.start(total);
            started = true;
        }
        progress.step(done);
    };
}

} // namespace

// The window is both the QObject parent that deletes this object and the parent of its dialogs.
// The references are borrowed and must outlive it. The two settings functions are stored and
// called afresh in each run.
PresentationFiles::PresentationFiles(SlideListModel& model, DesignerDialogs& dialogs,
                                     LongOperations& operations, Progress& progress,
                                     std::function<AddSlideSettings()> thumbnailSettings,
                                     std::function<BrochureOptions()> brochureOptions,
                                     std::filesystem::path playerPath, QWidget* window)
    : QObject(window), m_model(model), m_dialogs(dialogs), m_operations(operations),
      m_progress(progress), m_thumbnailSettings(std::move(thumbnailSettings)),
      m_brochureOptions(std::move(brochureOptions)), m_playerPath(std::move(playerPath)),
      m_window(window) {}

bool PresentationFiles::save() {
    // With no slides the dialog does not even open.
    if (m_model.count() == 0)
        return false;
    const QString name = m_dialogs.presentationToSave(m_window, saveFolder);
    if (name.isEmpty())
        return false;
    const QFileInfo file(name);
    // The folder is remembered before anything is written, so the next dialog starts there even if
    // this write fails.
    saveFolder = file.absolutePath();
    // Checked before the scopes below are opened, because writeBrochure() opens its own pair and
    // reports its own errors.
    if (file.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        writeBrochure(name);
        return false;
    }

    // Locals are destroyed in reverse order, so on each return the bar is reset first and the
    // operation ends after it.
    LongOperation operation(m_operations);
    ProgressScope resetProgress(m_progress);
    if (isWebShowName(name.toStdString())) {
        // A web show is a copy for browsers: the presentation itself stays unsaved, so a save
        // asked for before closing does not count as done.
        const AddSlideSettings current = m_thumbnailSettings();
        const Status written = WriteWebShow(m_model.presentation(), name.toStdString(),
                                            WebShowOptions{current.background, current.duration},
                                            progressCallback(m_progress));
        if (!written)
            m_dialogs.error(m_window, QString::fromStdString(written.error().message));
        return false;
    }
    // An empty result means the name belongs to no export, and the code falls through to the
    // presentation format, whatever the suffix.
    if (const auto kind = showExportKindOf(name.toStdString())) {
        const AddSlideSettings current = m_thumbnailSettings();
        const Status written = WriteShowExport(
            m_model.presentation(), name.toStdString(), *kind,
            ShowExportOptions{current.background, current.duration, exportCaptions()},
            progressCallback(m_progress));
        if (!written)
            m_dialogs.error(m_window, QString::fromStdString(written.error().message));
        return false;
    }
    const Status saved =
        SavePresentationFile(m_model.presentation(), name.toStdString(), SaveOptions{m_playerPath},
                             progressCallback(m_progress));
    if (!saved) {
        m_dialogs.error(m_window, QString::fromStdString(saved.error().message));
        return false;
    }
    // Reached only after a successful write: a failed save keeps the earlier file name and leaves
    // the modified state alone.
    fileName = name;
    m_model.setModified(false);
    return true;
}

void PresentationFiles::writeBrochure(const QString& name) {
    LongOperation operation(m_operations);
    ProgressScope resetProgress(m_progress);
    const Status written = WritePdfBrochure(m_model.presentation(), name.toStdString(),
                                            m_brochureOptions(), progressCallback(m_progress));
    if (!written)
        m_dialogs.error(m_window, QString::fromStdString(written.error().message));
}

bool PresentationFiles::open() {
    const QString name = m_dialogs.presentationToOpen(m_window, openFolder);
    if (name.isEmpty())
        return false;
    return openFile(name);
}

bool PresentationFiles::openFile(const QString& name) {
    // Both folders follow the opened file, so a later save starts beside it. This happens before
    // the read and so holds for a failed open too.
    openFolder = saveFolder = QFileInfo(name).absolutePath();

    LongOperation operation(m_operations);
    ProgressScope resetProgress(m_progress);
    // Kept as a named local because the lambda below borrows it and its started flag has to last
    // from one call to the next.
    auto report = progressCallback(m_progress);
    auto loaded = OpenPresentationFile(name.toStdString(), m_thumbnailSettings(),
                                       [this, &report](int done, int total) {
                                           report(done, total);
                                           emit openProgress(done);
                                       });
    if (!loaded) {
        const std::string& message = loaded.error().message;
        // The two files that are not presentations get the plain notices; damage is an error.
        if (message == NotPresentationMessage || message == EmptyPresentationMessage)
            m_dialogs.information(m_window, QString::fromStdString(message));
        else
            m_dialogs.error(m_window, QString::fromStdString(message));
        return false;
    }
    fileName = name;
    // Unchanged first, so the slides just read need no working copy of their own.
    m_model.setModified(false);
    // The new slides and fileName are in place before opened() is emitted, so its receivers see
    // the finished state.
    m_model.replaceAll(*loaded);
    emit opened();
    return true;
}

} // namespace parvello
