/*
 * Callers queue numbered jobs and one thread carries them out in order. m_mutex guards the queue,
 * the counters and the failure, but is released during disk work and the callback, so queueing a
 * write does not wait for the disk.
 */
#include "presentation/journal_syncer.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace parvello {

namespace {

// Reads errno, so it has to be called directly after the call that failed.
Error failure(const std::string& what) {
    return Error{"Unsaved work cannot be kept safe: " + what + ": " + std::strerror(errno)};
}

} // namespace

// m_thread is the last member declared, so everything run() uses exists before the thread starts.
JournalSyncer::JournalSyncer(std::function<void()> finished)
    : m_finished(std::move(finished)), m_thread([this] { run(); }) {}

JournalSyncer::~JournalSyncer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

std::uint64_t JournalSyncer::write(int pictureFd, int journalFd,
                                   std::vector<std::uint8_t> records) {
    std::uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        // Numbering and queueing share one lock, so the numbers follow the queue order and m_done
        // can only rise.
        number = ++m_given;
        m_jobs.push_back(Job{number, pictureFd, journalFd, std::move(records)});
    }
    m_wake.notify_one();
    return number;
}

void JournalSyncer::wait() {
    std::unique_lock lock(m_mutex);
    // Writes queued by other threads during the wait count too. It can return before the callback
    // for the last write has run.
    m_idle.wait(lock, [this] { return m_done == m_given; });
}

std::uint64_t JournalSyncer::done() const {
    std::lock_guard lock(m_mutex);
    return m_done;
}

std::optional<Error> JournalSyncer::takeFailure() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failure, std::nullopt);
}

Status JournalSyncer::perform(const Job& job) {
    if (job.pictureFd >= 0 && ::fdatasync(job.pictureFd) != 0)
        return failure("cannot write the pictures to the disk");
    std::size_t written = 0;
    while (written < job.records.size()) {
        const ssize_t n =
            ::write(job.journalFd, job.records.data() + written, job.records.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure("cannot write the journal");
        written += static_cast<std::size_t>(n);
    }
    if (::fdatasync(job.journalFd) != 0)
        return failure("cannot write the journal to the disk");
    return {};
}

void JournalSyncer::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // Stopping alone does not end the thread: it returns only once the queue is empty, which
        // is how the destructor finishes pending writes.
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        const bool skip = m_failure.has_value();
        lock.unlock();
        // A skipped job reports success, so the first failure stays in place until it is taken.
        Status status = skip ? Status() : perform(job);
        if (job.pictureFd >= 0)
            ::close(job.pictureFd);
        if (job.journalFd >= 0)
            ::close(job.journalFd);
        lock.lock();
        if (!status)
            m_failure = status.error();
        // Counts failed and skipped jobs as well, or wait() would never return after an error.
        m_done = job.number;
        m_idle.notify_all();
        if (m_finished) {
            // The callback runs unlocked so that it can call done() or takeFailure() without a
            // deadlock.
            lock.unlock();
            m_finished();
            lock.lock();
        }
    }
}

} // namespace parvello
