#include "imaging/ops/row_handoff.h"

#include <cstring>
#include <system_error>

namespace parvello {

namespace {

// Enough rows per batch that the threads rarely wait on each other, few enough that a batch of
// a huge picture's rows stays a few megabytes.
constexpr int BatchRows = 32;
constexpr std::size_t BatchCount = 3;

} // namespace

RowHandoff::RowHandoff(std::size_t rowBytes, std::function<void(const std::uint8_t* row)> consume)
    : m_rowBytes(rowBytes), m_consume(std::move(consume)), m_batches(BatchCount) {
    for (Batch& batch : m_batches)
        batch.bytes.resize(rowBytes * BatchRows);
    try {
        m_helper = std::thread(&RowHandoff::run, this);
    } catch (const std::system_error&) {
        // No thread to be had: push() consumes each row itself.
    }
}

RowHandoff::~RowHandoff() {
    finish();
}

void RowHandoff::push(const std::uint8_t* row) {
    if (!m_helper.joinable()) {
        m_consume(row);
        return;
    }
    Batch& batch = m_batches[m_filling];
    std::memcpy(batch.bytes.data() + static_cast<std::size_t>(batch.rows) * m_rowBytes, row,
                m_rowBytes);
    if (++batch.rows == BatchRows)
        handOver(batch);
}

void RowHandoff::handOver(Batch& batch) {
    std::unique_lock lock(m_mutex);
    batch.full = true;
    m_changed.notify_all();
    m_filling = (m_filling + 1) % m_batches.size();
    m_changed.wait(lock, [this] { return !m_batches[m_filling].full; });
}

void RowHandoff::finish() {
    if (!m_helper.joinable())
        return;
    if (m_batches[m_filling].rows > 0)
        handOver(m_batches[m_filling]);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_helper.join();
}

void RowHandoff::run() {
    std::size_t draining = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_batches[draining].full || m_stopping; });
        Batch& batch = m_batches[draining];
        if (!batch.full)
            return; // stopping, and every batch handed over is done
        lock.unlock();
        for (int i = 0; i < batch.rows; ++i)
            m_consume(batch.bytes.data() + static_cast<std::size_t>(i) * m_rowBytes);
        lock.lock();
        batch.rows = 0;
        batch.full = false;
        m_changed.notify_all();
        draining = (draining + 1) % m_batches.size();
    }
}

} // namespace parvello
