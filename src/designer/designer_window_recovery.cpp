// Unsaved work: the values kept with it, and offering back what designers left unsaved when they
// ended without asking.

#include "designer/colour_button.h"
#include "designer/designer_dialogs.h"
#include "designer/designer_window.h"
#include "designer/presentation_files.h"
#include "designer/presentation_page.h"
#include "designer/slide_editing.h"
#include "designer/slide_list_model.h"
#include "designer/unsaved_work.h"
#include "presentation/working_copy_folder.h"

#include <QCheckBox>
#include <QDateTime>
#include <QSpinBox>
#include <charconv>

namespace parvello {

namespace {

// Reads a whole number and accepts it only if the entire text is used up. "800" gives 800, while
// "800px", " 800", an empty text and a number too large for int all give nothing, so a damaged
// value is never half read.
std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// Takes the values as text under the same keys that applyJournalSettings() looks for; a key
// changed or added here must be changed or added there too. Check boxes are written as "1" or "0".
JournalSettings DesignerWindow::journalSettings() const {
    const PresentationPage& page = *m_presentationPage;
    return {
        {"Background", formatColour(m_background)},
        {"MaxWidth", std::to_string(page.maxw->value())},
        {"MaxHeight", std::to_string(page.maxh->value())},
        {"Shrink", page.cbxshrink->isChecked() ? "1" : "0"},
        {"SaveAllAsJpeg", page.alljpg->isChecked() ? "1" : "0"},
        {"Duration", std::to_string(page.SpinEdit1->value())},
        {"File", m_files->fileName.toStdString()},
    };
}

// Puts kept values back into the controls, entry by entry and in whatever order they come. An
// unknown key, or a colour or number that can't be read, is passed over and its control keeps the
// value it has.
void DesignerWindow::applyJournalSettings(const JournalSettings& settings) {
    PresentationPage& page = *m_presentationPage;
    for (const auto& [key, value] : settings) {
        if (key == "Background") {
            // setBackground() changes the stored colour and the thumbnail view but not the colour
            // button, so the button is set separately to keep the two in step.
            if (const auto colour = parseColour(value)) {
                setBackground(*colour);
                page.ColorBtn1->setActiveColour(*colour);
            }
        } else if (key == "File") {
            m_files->fileName = QString::fromStdString(value);
        } else if (key == "Shrink" || key == "SaveAllAsJpeg") {
            (key == "Shrink" ? page.cbxshrink : page.alljpg)->setChecked(value == "1");
        } else if (const auto n = number(value)) {
            // The number is parsed before the key is looked at, so "MaxWidth" with "1024" sets
            // maxw to 1024, while a numeric value under an unknown key matches no branch and does
            // nothing.
            if (key == "MaxWidth")
                page.maxw->setValue(*n);
            else if (key == "MaxHeight")
                page.maxh->setValue(*n);
            else if (key == "Duration")
                page.SpinEdit1->setValue(*n);
        }
    }
}

// Goes through the left copies twice: the refused ones are first named in the status bar, then the
// user is asked about each one that can be offered, until one is restored.
void DesignerWindow::offerUnsavedWork() {
    if (!m_unsaved)
        return;
    const std::vector<WorkingCopyInfo> copies = m_unsaved->leftCopies();
    for (const WorkingCopyInfo& copy : copies)
        if (!copy.refusal.empty())
            showStatusMessage(
                tr("Unsaved work not offered: %1").arg(QString::fromStdString(copy.refusal)));
    for (const WorkingCopyInfo& copy : copies) {
        if (!copy.offered())
            continue;
        bringToFront();
        const RecoverChoice choice = m_services.dialogs.askRecover(
            this, copy.slides, QDateTime::fromMSecsSinceEpoch(copy.lastChange));
        // A choice other than Restore or Discard leaves the copy on disk and moves on to the next
        // one. So does a restore that returns false, for instance because the user cancelled the
        // question about the current changes.
        if (choice == RecoverChoice::Restore) {
            // One presentation at a time: older copies wait for the next start.
            if (restoreUnsavedWork(copy.folder))
                return;
        } else if (choice == RecoverChoice::Discard) {
            if (const Status removed = RemoveWorkingCopy(copy.folder); !removed)
                m_services.dialogs.error(this, QString::fromStdString(removed.error().message));
        }
    }
}

// Replaces the current presentation with the one kept in the folder and returns true once its
// slides are in the list. On each false return the list has not been replaced here and the folder
// has not been removed, so the copy can be offered again.
bool DesignerWindow::restoreUnsavedWork(const std::filesystem::path& folder) {
    if (isBusy() || !confirmDiscard())
        return false;
    // The lambda limits the life of the two guards: the operation and the progress display have
    // ended before the result is examined, so the message boxes below don't open while the window
    // still counts as busy.
    auto restored = [&] {
        LongOperation operation(m_operations);
        ProgressScope resetProgress(m_progress);
        return RestoreWorkingCopy(folder, addSlideSettings(), [this](int done, int total) {
            // The total is known only from the first report, so the progress display is started
            // there, before its first step.
            if (done == 1)
                m_progress.start(total);
            m_progress.step(done);
        });
    }();
    if (!restored) {
        m_services.dialogs.error(this, QString::fromStdString(restored.error().message));
        return false;
    }
    const int lost = restored->unrestored;
    // Checked before the settings and the list are touched, so a copy without a usable slide can't
    // empty the current presentation.
    if (restored->presentation.isEmpty()) {
        m_services.dialogs.error(
            this, tr("None of the slides could be restored: their pictures are damaged or "
                     "missing. The copy is kept in %1.")
                      .arg(QString::fromStdString(folder.string())));
        return false;
    }
    applyJournalSettings(restored->settings);
    m_model->replaceAll(restored->presentation);
    // Restored slides exist in no saved presentation yet. Marking them modified makes
    // hasUnsavedChanges() true, so confirmDiscard() asks before they are lost.
    m_model->setModified(true);
    m_editing->selectSlide(0);
    m_editing->showCount();
    // The old copy goes only once this designer's own copy holds the slides.
    m_unsaved->update();
    // If the new copy isn't safe, the old folder stays as the fallback. A failed removal is
    // ignored, as it leaves a spare copy and loses no slides.
    if (m_unsaved->isSafe())
        (void)RemoveWorkingCopy(folder);
    showStatusMessage(m_model->count() == 1
                          ? tr("1 restored slide, not saved yet.")
                          : tr("%1 restored slides, not saved yet.").arg(m_model->count()));
    // Only one of the two messages appears: lost slides are reported first, and the damaged last
    // changes are mentioned only when no slide was lost.
    if (lost > 0)
        m_services.dialogs.information(
            this, lost == 1 ? tr("1 slide could not be restored: its picture is damaged or "
                                 "missing.")
                            : tr("%1 slides could not be restored: their pictures are damaged "
                                 "or missing.")
                                  .arg(lost));
    else if (restored->damaged)
        m_services.dialogs.information(
            this, tr("The last changes before Parvello closed could not be read back; the slides "
                     "are restored as they were before them."));
    return true;
}

} // namespace parvello
