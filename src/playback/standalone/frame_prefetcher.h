#pragma once

// Decodes the slide that comes next on a worker thread while the current one is on screen, so
// that a tick only has to put prepared pixels on screen.

#include "playback/standalone/player_session.h"
#include "playback/standalone/slide_frame.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace parvello::play {

class FramePrefetcher {
public:
    FramePrefetcher(const PlayerSession& session, const FrameView& view);
    ~FramePrefetcher();
    FramePrefetcher(const FramePrefetcher&) = delete;
    FramePrefetcher& operator=(const FramePrefetcher&) = delete;

    // How slides are prepared from now on; frames prepared for another view are dropped.
    void setView(const FrameView& view);
    // Asks for a slide to be prepared; replaces an earlier wish not yet started.
    void request(int slide);
    // The prepared slide once it is ready, without waiting.
    std::optional<SlideFrame> takeReady(int slide);
    // The slide's frame: the prepared one (waiting for it when under way), else decoded here.
    SlideFrame take(int slide);
    // Hands a frame's buffer back once its pixels are on the server, for the next slide.
    void recycle(SlideFrame frame);
    // Readable whenever a prepared frame became ready; the caller's event loop watches it.
    int readyFd() const { return m_readyFd; }
    // Empties the notice that readyFd() carries.
    void clearNotice();

private:
    void run();
    bool readyFor(int slide) const {
        return m_ready && m_ready->slide == slide && m_ready->view == m_view;
    }

    const PlayerSession& m_session;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    FrameView m_view;
    std::optional<int> m_wanted;
    int m_working = -1;
    FrameView m_workingView;
    std::optional<SlideFrame> m_ready;
    SlideFrame m_spare; // a used buffer: fresh memory is slow to touch the first time
    bool m_stopping = false;
    BlockBuffers m_ownBuffers; // for slides decoded on the calling thread
    int m_readyFd = -1;
    std::thread m_worker;
};

} // namespace parvello::play
