/*
 * Runs a worker thread that decodes one requested slide at a time into a single ready slot.
 * request() leaves a wish, run() picks it up, decodes without the lock and fills the slot, then
 * wakes waiters and signals the event descriptor. take() and takeReady() empty the slot, which
 * counts only while both its slide and its view match.
 */
#include "playback/standalone/frame_prefetcher.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace parvello::play {

// m_worker is declared last, so the thread starts after the members it uses exist.
FramePrefetcher::FramePrefetcher(const PlayerSession& session, const FrameView& view)
    : m_session(session), m_view(view), m_readyFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_worker([this] { run(); }) {}

FramePrefetcher::~FramePrefetcher() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // The join comes before the close because run() writes to the descriptor.
    m_worker.join();
    if (m_readyFd >= 0)
        ::close(m_readyFd);
}

void FramePrefetcher::setView(const FrameView& view) {
    std::lock_guard lock(m_mutex);
    m_view = view;
}

void FramePrefetcher::request(int slide) {
    {
        std::lock_guard lock(m_mutex);
        if ((m_working == slide && m_workingView == m_view) || readyFor(slide))
            return;
        m_wanted = slide;
    }
    m_changed.notify_all();
}

std::optional<SlideFrame> FramePrefetcher::takeReady(int slide) {
    std::lock_guard lock(m_mutex);
    if (!readyFor(slide))
        return std::nullopt;
    return std::exchange(m_ready, std::nullopt);
}

SlideFrame FramePrefetcher::take(int slide) {
    FrameView view;
    {
        std::unique_lock lock(m_mutex);
        // A wish still queued is waited for first, otherwise the slide would be decoded twice. The
        // worker may pick it up and finish before this thread wakes, hence the test for an empty
        // wish.
        if (m_wanted == slide)
            m_changed.wait(lock, [&] { return m_working == slide || !m_wanted || m_stopping; });
        m_changed.wait(lock, [&] { return m_working != slide; });
        if (readyFor(slide))
            return *std::exchange(m_ready, std::nullopt);
        view = m_view;
    }
    SlideFrame frame;
    // This runs unlocked, perhaps alongside the worker, so it has its own buffers; only one thread
    // at a time may call take().
    m_session.decode(slide, view, m_ownBuffers, frame);
    return frame;
}

void FramePrefetcher::recycle(SlideFrame frame) {
    std::lock_guard lock(m_mutex);
    if (frame.pixels.capacity() > m_spare.pixels.capacity())
        m_spare = std::move(frame);
}

void FramePrefetcher::clearNotice() {
    // One read resets the counter, so several notices are cleared together; without any, the
    // non-blocking read returns at once.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_readyFd, &count, sizeof count);
}

void FramePrefetcher::run() {
    // Preparing ahead must not take the processor from the window and the display server,
    // which put the shown slide on screen.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    BlockBuffers buffers;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || m_wanted; });
        if (m_stopping)
            return;
        const int slide = *std::exchange(m_wanted, std::nullopt);
        m_working = slide;
        m_workingView = m_view;
        const FrameView view = m_view;
        // A buffer used before: the previous frame when nobody took it, else a recycled one.
        SlideFrame frame = m_ready ? std::move(*m_ready) : std::exchange(m_spare, {});
        // Moving the frame out leaves the optional engaged, and readyFor() could still accept the
        // emptied frame during the decode.
        m_ready.reset();
        lock.unlock();
        m_session.decode(slide, view, buffers, frame);
        lock.lock();
        m_ready = std::move(frame);
        m_working = -1;
        m_changed.notify_all();
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_readyFd, &one, sizeof one);
    }
}

} // namespace parvello::play
