/*
 * Turns recorded steps into slides on a worker thread and appends them to the model on this
 * object's thread. add queues a job, run draws the marker and prepares the slide, and a queued
 * call puts the result into m_ready, which appendReady empties once the list is free. m_mutex
 * guards m_jobs and m_ending; the worker does not touch the other state, such as m_ready and
 * m_relabel, directly.
 */
#include "designer/step_slides.h"

#include "capture/qt_step_marker.h"
#include "designer/slide_list_model.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace parvello {

namespace {

// How much the add path will shrink a picture, so that the marker keeps its size on the slide.
double shrinkFactor(const Picture& picture, const AddSlideSettings& settings) {
    if (!settings.shrink || picture.isNull())
        return 1.0;
    // The tighter limit wins and nothing is enlarged: 1600 by 900 within 800 by 600 gives min(1,
    // 0.5, 0.67) = 0.5.
    return std::min({1.0, double(settings.maxWidth) / picture.width(),
                     double(settings.maxHeight) / picture.height()});
}

} // namespace

StepSlides::StepSlides(SlideListModel& model, std::function<AddSlideSettings()> settings,
                       std::function<Rgb()> markerColour, std::function<bool()> listBusy,
                       QObject* parent)
    : QObject(parent), m_model(model), m_settings(std::move(settings)),
      m_markerColour(std::move(markerColour)), m_listBusy(std::move(listBusy)),
      m_retry(new QTimer(this)), m_thread([this] { run(); }) {
    m_retry->setSingleShot(true);
    m_retry->setInterval(200);
    connect(m_retry, &QTimer::timeout, this, &StepSlides::appendReady);
}

StepSlides::~StepSlides() {
    {
        // Set under the lock, so the worker cannot miss it between its test and its wait. Queued
        // steps are dropped; join waits for the one in progress.
        std::lock_guard lock(m_mutex);
        m_ending = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void StepSlides::add(RecordedStep step) {
    // Only the last step may still be relabelled.
    m_appended.reset();
    ++m_waiting;
    emit waitingChanged(m_waiting);
    {
        std::lock_guard lock(m_mutex);
        // Settings and colour are read now, so a later change does not affect steps already
        // queued.
        m_jobs.push_back({std::move(step), m_settings(), m_markerColour()});
    }
    m_wake.notify_one();
}

void StepSlides::relabel(int number, const std::string& label) {
    {
        std::lock_guard lock(m_mutex);
        for (Job& job : m_jobs)
            if (job.step.number == number) {
                job.step.label = label;
                return;
            }
    }
    // Being made on the thread, waiting for the list, or in the list already.
    m_relabel = Relabel{number, label};
    // A slide already in the list is relabelled by this call; for one still being made, m_relabel
    // stays until its number comes up.
    appendReady();
}

void StepSlides::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
            if (m_ending)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The marker goes on before PrepareSlide takes the picture, hence the factor for the
        // coming shrink.
        if (job.step.marker)
            drawStepMarker(job.step.picture, *job.step.marker, job.step.number, job.colour,
                           shrinkFactor(job.step.picture, job.settings));
        // The window's thread keeps the other core.
        Result<PreparedSlide> slide = PrepareSlide(std::move(job.step.picture), job.settings, 1);
        if (slide)
            slide->record.label = std::move(job.step.label);
        // The model belongs to this object's thread, so the result travels there as a queued call.
        QMetaObject::invokeMethod(
            this,
            [this, number = job.step.number, slide = std::move(slide)]() mutable {
                m_ready.push_back({number, std::move(slide)});
                appendReady();
            },
            Qt::QueuedConnection);
    }
}

void StepSlides::appendReady() {
    // A save or an open works through the list: the steps wait for it, in order.
    if (m_listBusy()) {
        // m_ready stays as it is, and the single-shot timer calls this method again.
        m_retry->start();
        return;
    }
    if (m_appended && m_relabel && m_relabel->number == m_appended->number) {
        const Appended appended = *std::exchange(m_appended, std::nullopt);
        const Relabel relabel = *std::exchange(m_relabel, std::nullopt);
        // The row may have been removed, moved or edited since; if it no longer bears the label it
        // was added with, the request is dropped.
        if (appended.row < m_model.count() && m_model.slide(appended.row).label == appended.label)
            m_model.editSlide(appended.row,
                              [&relabel](trslide& slide) { slide.label = relabel.label; });
    }
    while (!m_ready.empty()) {
        Ready ready = std::move(m_ready.front());
        m_ready.pop_front();
        --m_waiting;
        // From here the previous step can no longer be relabelled, even if this one fails.
        m_appended.reset();
        if (m_relabel && m_relabel->number == ready.number) {
            if (ready.slide)
                ready.slide->record.label = std::move(m_relabel->label);
            m_relabel.reset();
        }
        if (!ready.slide) {
            emit failed(QString::fromStdString(ready.slide.error().message));
            continue;
        }
        // Copied before the record is moved away, for the comparison a later relabel makes.
        const std::string label = ready.slide->record.label;
        const Status added =
            m_model.append(std::move(ready.slide->record), std::move(ready.slide->full),
                           std::move(ready.slide->thumbnail));
        if (!added) {
            emit failed(QString::fromStdString(added.error().message));
            continue;
        }
        m_appended = Appended{ready.number, m_model.count() - 1, label};
        emit slideAdded(m_model.count() - 1);
    }
    emit waitingChanged(m_waiting);
}

} // namespace parvello
