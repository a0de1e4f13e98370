#pragma once

#include <chrono>
#include <functional>

namespace parvello {

// Runs work later on the user-interface thread, so that waits leave the event loop running.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

} // namespace parvello
