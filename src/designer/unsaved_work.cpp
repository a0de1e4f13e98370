#include "designer/unsaved_work.h"

#include "designer/slide_list_model.h"

#include <QTimer>

namespace parvello {

UnsavedWork::UnsavedWork(SlideListModel& model, std::filesystem::path root,
                         std::function<JournalSettings()> settings, QObject* parent)
    : QObject(parent), m_model(model), m_root(root), m_copy(std::move(root)),
      m_settings(std::move(settings)), m_pending(new QTimer(this)) {
    // A command may change many slides one by one (deleting a selection, a duration for all);
    // the copy follows once it is done, before anything else runs.
    m_pending->setSingleShot(true);
    m_pending->setInterval(0);
    connect(m_pending, &QTimer::timeout, this, &UnsavedWork::update);
    const auto later = [this] {
        if (!m_discarded)
            m_pending->start();
    };
    connect(&model, &QAbstractItemModel::rowsInserted, this, later);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, later);
    connect(&model, &QAbstractItemModel::rowsMoved, this, later);
    connect(&model, &QAbstractItemModel::dataChanged, this, later);
    connect(&model, &QAbstractItemModel::modelReset, this, later);
    connect(&model, &SlideListModel::modifiedChanged, this, later);
    // The disk syncs after a change run beside the interface; when one is done, the space of
    // pictures the journal no longer names is given back here, on the interface's thread.
    m_copy.syncInBackground(
        [this] { QMetaObject::invokeMethod(this, &UnsavedWork::collect, Qt::QueuedConnection); });
}

void UnsavedWork::collect() {
    if (m_discarded)
        return;
    if (const Status collected = m_copy.collect(m_model.presentation()); !collected) {
        if (m_safe)
            emit failed(QString::fromStdString(collected.error().message));
        m_safe = false;
    }
}

void UnsavedWork::update() {
    m_pending->stop();
    if (m_discarded)
        return;
    const Status kept = m_copy.update(m_model.presentation(), m_model.isModified(), m_settings());
    if (kept) {
        m_safe = true;
        return;
    }
    if (m_safe)
        emit failed(QString::fromStdString(kept.error().message));
    m_safe = false;
}

void UnsavedWork::discard() {
    m_pending->stop();
    m_discarded = true;
    m_copy.discard();
}

std::vector<WorkingCopyInfo> UnsavedWork::leftCopies() {
    std::vector<WorkingCopyInfo> left;
    for (WorkingCopyInfo& info : FindWorkingCopies(m_root)) {
        if (info.inUse)
            continue;
        if (info.refusal.empty() && !info.offered()) {
            (void)RemoveWorkingCopy(info.folder);
            continue;
        }
        left.push_back(std::move(info));
    }
    return left;
}

} // namespace parvello
