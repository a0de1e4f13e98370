#pragma once

#include "capture/scheduler.h"

#include <QObject>

namespace parvello {

// Waits on Qt timers; whatever is still waiting is dropped with the scheduler.
class QtScheduler final : public Scheduler {
public:
    void after(std::chrono::milliseconds delay, std::function<void()> work) override;

private:
    QObject m_context;
};

} // namespace parvello
