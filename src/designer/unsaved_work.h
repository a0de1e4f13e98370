#pragma once

// Keeps the designer's unsaved work in a working copy as it changes, so that a designer that
// ends without asking (a crash, a kill, a power cut, a session that does not wait) loses nothing,
// and finds the copies that such designers left behind.

#include "presentation/work_journal.h"
#include "presentation/working_copy.h"
#include "presentation/working_copy_folder.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

class QTimer;

namespace parvello {

class SlideListModel;

class UnsavedWork : public QObject {
    Q_OBJECT
public:
    // `root` holds every working copy; `settings` gives the values kept with the slides.
    UnsavedWork(SlideListModel& model, std::filesystem::path root,
                std::function<JournalSettings()> settings, QObject* parent = nullptr);

    // Brings the copy in step with the slides now; changes do so by themselves right after the
    // command that made them, once per command.
    void update();
    // The work was saved or given up: the copy goes.
    void discard();
    // The last update wrote the copy whole.
    bool isSafe() const { return m_safe; }

    // Copies other designers left behind. Those with nothing unsaved in them are removed; the
    // rest come newest first, refused ones (not private to the user) with their reason.
    std::vector<WorkingCopyInfo> leftCopies();

    const WorkingCopy& copy() const { return m_copy; }

signals:
    // Said once when the copy cannot be written (a full disk), again only after it could be.
    void failed(const QString& message);

private:
    void collect();

    SlideListModel& m_model;
    std::filesystem::path m_root;
    WorkingCopy m_copy;
    std::function<JournalSettings()> m_settings;
    QTimer* m_pending;
    bool m_safe = true;
    bool m_discarded = false;
};

} // namespace parvello
