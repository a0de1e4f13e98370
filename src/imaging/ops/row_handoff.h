#pragma once

// Hands rows made on one thread to work on another, in small batches, so that decoding a
// picture and scaling it run side by side.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace parvello {

class RowHandoff {
public:
    // `consume` runs on the helper thread, once per row in order; on this thread when no
    // thread can be had.
    RowHandoff(std::size_t rowBytes, std::function<void(const std::uint8_t* row)> consume);
    // Waits for the rows handed over so far.
    ~RowHandoff();
    RowHandoff(const RowHandoff&) = delete;
    RowHandoff& operator=(const RowHandoff&) = delete;

    void push(const std::uint8_t* row);
    // Returns once every row pushed has been consumed.
    void finish();

private:
    struct Batch {
        std::vector<std::uint8_t> bytes;
        int rows = 0;
        bool full = false;
    };

    void handOver(Batch& batch);
    void run();

    std::size_t m_rowBytes;
    std::function<void(const std::uint8_t*)> m_consume;
    std::vector<Batch> m_batches;
    std::size_t m_filling = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::thread m_helper;
};

} // namespace parvello
