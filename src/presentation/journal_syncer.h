#pragma once

// Writes journal records and syncs them on a thread of its own, so the designer does not wait for
// the disk after every change. Writes happen in the order they were given: a picture file is
// synced before the records that name it are appended, and the journal is synced after them.
// After a failed write, later writes are skipped until the failure has been taken: the journal
// must not go on after a record cut short.

#include "imaging/result.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace parvello {

class JournalSyncer {
public:
    // `finished` runs on the syncer's thread after each write, to wake whoever waits for it.
    explicit JournalSyncer(std::function<void()> finished = {});
    // Finishes every write given so far.
    ~JournalSyncer();
    JournalSyncer(const JournalSyncer&) = delete;
    JournalSyncer& operator=(const JournalSyncer&) = delete;

    // Syncs `pictureFd` (when not -1), appends `records` to `journalFd` and syncs it; takes both
    // descriptors and closes them. Gives the write's number, counted from 1.
    std::uint64_t write(int pictureFd, int journalFd, std::vector<std::uint8_t> records);
    // Waits until every write given so far is done.
    void wait();
    // The number of the last write done (or skipped after a failure).
    std::uint64_t done() const;
    // The first failure since the last call, if any; writes go on after it is taken.
    std::optional<Error> takeFailure();

private:
    struct Job {
        std::uint64_t number = 0;
        int pictureFd = -1;
        int journalFd = -1;
        std::vector<std::uint8_t> records;
    };

    void run();
    static Status perform(const Job& job);

    std::function<void()> m_finished;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::uint64_t m_given = 0;
    std::uint64_t m_done = 0;
    std::optional<Error> m_failure;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace parvello
