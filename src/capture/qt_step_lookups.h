#pragma once

// The accessibility questions of the step recorder on a thread of their own, one at a time in
// order: an application that answers slowly or never holds up neither the desktop nor the
// recorder's window. Answers come back on the user-interface thread; those still on the way
// when this object goes are dropped.

#include "capture/steps_recording.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace parvello {

class QtStepLookups final : public StepLookups {
public:
    // Each question gives up after this long: a busy program on a loaded machine may take a few
    // hundred milliseconds to answer, a hung one holds its steps back once, for this long.
    static constexpr std::chrono::milliseconds Limit{1000};

    QtStepLookups();
    ~QtStepLookups() override;
    QtStepLookups(const QtStepLookups&) = delete;
    QtStepLookups& operator=(const QtStepLookups&) = delete;

    void lookUp(StepOpened::Lookup kind, ScreenPoint point, int processId,
                std::function<void(Result<std::optional<AccessibleControl>>)> done) override;

private:
    struct Question {
        StepOpened::Lookup kind;
        ScreenPoint point;
        int processId;
        std::function<void(Result<std::optional<AccessibleControl>>)> done;
    };
    void run();

    QObject m_context;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Question> m_questions;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace parvello
