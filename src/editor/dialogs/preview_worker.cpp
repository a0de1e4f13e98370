/*
 * Runs one thread that takes a job, computes it without holding the mutex and posts the result to
 * the thread this object lives in. request() overwrites the single pending slot, so a job not yet
 * started is dropped for a newer one, while a running job finishes and still reports. The mutex
 * guards the slot, the counter and the stop flag.
 */
#include "editor/dialogs/preview_worker.h"

#include <QMetaObject>

namespace parvello {

PreviewWorker::PreviewWorker(QObject* parent) : QObject(parent) {
    qRegisterMetaType<PreviewResult>();
    m_thread = std::thread([this] { run(); });
}

PreviewWorker::~PreviewWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // The lock is released by now, since run() needs it to see m_stopping. A running job is
    // finished first; a pending one is dropped.
    m_thread.join();
}

std::uint64_t PreviewWorker::request(std::shared_ptr<const PreviewPicture> shown, int fullWidth,
                                     int fullHeight, const EffectChoice& choice) {
    std::uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        number = ++m_lastNumber;
        m_pending = Job{number, std::move(shown), fullWidth, fullHeight, choice};
    }
    m_wake.notify_one();
    return number;
}

void PreviewWorker::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_pending; });
            if (m_stopping)
                return;
            job = std::move(*m_pending);
            m_pending.reset();
        }
        PreviewResult result;
        result.request = job.number;
        // Pointers are compared, not pixels. Holding the analysed source keeps it alive, so a new
        // picture cannot turn up at the same address and pass for it.
        bool analysed = m_analysedSource == job.shown;
        if (job.choice.page == EffectPage::Fft && !analysed) {
            const Status ready = m_fft.analyse(job.shown->picture);
            if (ready) {
                m_analysedSource = job.shown;
                analysed = true;
                result.spectrum = m_fft.spectrum();
            } else {
                result.error = ready.error().message;
            }
        }
        if (result.error.empty()) {
            const Status done = runPreviewEffect(job.choice, job.fullWidth, job.fullHeight,
                                                 *job.shown, m_output, m_fft, analysed);
            if (done)
                result.picture = m_output;
            else
                result.error = done.error().message;
        }
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { emit finished(result); },
            Qt::QueuedConnection);
    }
}

} // namespace parvello
