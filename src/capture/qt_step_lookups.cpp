/*
 * Answers queued accessibility questions on a worker thread. lookUp() adds a question under the
 * mutex and wakes run(), which takes the oldest, asks it without holding the mutex, and posts the
 * answer to the thread m_context belongs to.
 */
#include "capture/qt_step_lookups.h"

#include "platform/atspi/atspi_lookup.h"

#include <QMetaObject>

namespace parvello {

// The thread is declared last in the class, so the mutex, queue and flag it uses exist before it
// starts.
QtStepLookups::QtStepLookups() : m_thread([this] { run(); }) {}

// Joining comes before the members go, so a question already being asked is waited for; its posted
// answer is then dropped with m_context.
QtStepLookups::~QtStepLookups() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
        m_questions.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void QtStepLookups::lookUp(StepOpened::Lookup kind, ScreenPoint point, int processId,
                           std::function<void(Result<std::optional<AccessibleControl>>)> done) {
    {
        std::lock_guard lock(m_mutex);
        m_questions.push_back({kind, point, processId, std::move(done)});
    }
    m_wake.notify_one();
}

void QtStepLookups::run() {
    // libatspi is opened on this thread and used on it alone.
    std::unique_ptr<AccessibilityLookup> lookup;
    bool tried = false;
    for (;;) {
        Question question;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_ending || !m_questions.empty(); });
            if (m_ending)
                return;
            question = std::move(m_questions.front());
            m_questions.pop_front();
        }
        if (!tried) {
            // Opening is tried once, at the first question; a failure is not retried, and later
            // answers stay empty.
            tried = true;
            if (auto opened = atspi::AtspiLookup::open())
                lookup = std::move(*opened);
        }
        // Without an accessibility bus no program exposes anything: the labels say the window.
        Result<std::optional<AccessibleControl>> answer = std::optional<AccessibleControl>();
        if (lookup)
            answer = question.kind == StepOpened::Lookup::AtPoint
                         ? lookup->controlAt(question.point, question.processId, Limit)
                         : lookup->focusedControl(question.processId, Limit);
        QMetaObject::invokeMethod(
            &m_context,
            [done = std::move(question.done), answer = std::move(answer)]() mutable {
                done(std::move(answer));
            },
            Qt::QueuedConnection);
    }
}

} // namespace parvello
