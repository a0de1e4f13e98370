#pragma once

// Runs the heavy part of a per-slide job (decoding, encoding, resampling) on worker threads a
// few slides ahead, and hands the results back on the calling thread in slide order. Only the
// calling thread touches shared state such as the presentation, so results are the same as a
// plain loop would give, and memory holds no more than a few slides at a time.

#include "imaging/result.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace parvello {

// The cores these machines give a job like this one; more threads only add memory in flight.
inline constexpr int DefaultSlideWorkers = 2;

// How often a calling thread that waits for a result gets its idle work done.
inline constexpr std::chrono::milliseconds IdleInterval{15};

// Stands for "nothing to do while waiting".
struct NoIdleWork {
    void operator()() const {}
};

// Calls produce(worker, index) for every index in 0..count-1, each on one of `workers` threads
// (worker is 0..workers-1, for per-thread buffers), and consume(index, Result<T>&&) for each in
// index order on the calling thread. consume returns false to stop early; the workers then
// finish what they hold and nothing more is produced. With no worker thread available the
// calling thread produces the results itself.
//
// While the calling thread waits for a result it calls idle() every IdleInterval, without any
// lock held: a window's thread keeps its events running there while one large file decodes.
template <typename T, typename Produce, typename Consume, typename Idle = NoIdleWork>
void runInOrder(int count, int workers, Produce&& produce, Consume&& consume, Idle&& idle = {}) {
    if (count <= 0)
        return;
    workers = std::clamp(workers, 0, count);
    const int window = workers + 1;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<Result<T>>> slots(static_cast<std::size_t>(window));
    int nextToProduce = 0;
    int nextToConsume = 0;
    bool stopping = false;

    auto guarded = [&](int worker, int index) -> Result<T> {
        try {
            return produce(worker, index);
        } catch (const std::bad_alloc&) {
            return Error{"Out of memory"};
        } catch (const std::exception& e) {
            return Error{e.what()};
        }
    };

    auto work = [&](int worker) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] {
                return stopping || nextToProduce == count || nextToProduce < nextToConsume + window;
            });
            if (stopping || nextToProduce == count)
                return;
            const int index = nextToProduce++;
            lock.unlock();
            Result<T> result = guarded(worker, index);
            lock.lock();
            slots[static_cast<std::size_t>(index % window)].emplace(std::move(result));
            changed.notify_all();
        }
    };

    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        try {
            threads.emplace_back(work, w);
        } catch (const std::system_error&) {
            break;
        }
    }

    for (int index = 0; index < count; ++index) {
        std::optional<Result<T>> result;
        {
            std::unique_lock lock(mutex);
            if (threads.empty()) {
                nextToProduce = index + 1;
                lock.unlock();
                result.emplace(guarded(0, index));
                lock.lock();
            } else {
                auto& slot = slots[static_cast<std::size_t>(index % window)];
                if constexpr (std::is_same_v<std::decay_t<Idle>, NoIdleWork>) {
                    changed.wait(lock, [&] { return slot.has_value(); });
                } else {
                    while (
                        !changed.wait_for(lock, IdleInterval, [&] { return slot.has_value(); })) {
                        lock.unlock();
                        idle();
                        lock.lock();
                    }
                }
                result = std::move(slot);
                slot.reset();
            }
            nextToConsume = index + 1;
            changed.notify_all();
        }
        if (!consume(index, std::move(*result))) {
            std::lock_guard lock(mutex);
            stopping = true;
            changed.notify_all();
            break;
        }
    }
    {
        std::lock_guard lock(mutex);
        stopping = true;
        changed.notify_all();
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace parvello
