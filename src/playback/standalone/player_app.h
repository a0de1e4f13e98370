#pragma once

// The stand-alone player at work: loads the presentation into its window, turns keys, clicks and
// the slide timer into steps of the show, and keeps the slide after the shown one prepared on
// the server so that the change costs one copy.

#include "playback/standalone/frame_prefetcher.h"
#include "playback/standalone/player_session.h"
#include "playback/standalone/player_window.h"
#include "playback/standalone/slide_show.h"
#include "playback/standalone/x11_display.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace parvello::play {

class PlayerApp {
public:
    PlayerApp(X11Display& display, PlayerWindow& window);
    ~PlayerApp();
    PlayerApp(const PlayerApp&) = delete;
    PlayerApp& operator=(const PlayerApp&) = delete;

    // Loads the presentation and shows its first slide. A file that cannot be shown is named
    // on stderr and in a message box and leaves the window empty; false means the player ends
    // (an empty presentation).
    // `name` stands for the file in messages; empty, the path does.
    bool load(const std::filesystem::path& path, const std::string& name = {});
    // Runs until the window is closed; the exit status.
    int run();

    // The parts of the loop, for benchmarks that drive the player themselves.
    void handleEvent(xcb_generic_event_t& event);
    void tick();
    void togglePlay();
    // Fits slides larger than the picture area into it, or shows them at their own size again.
    void toggleFit();
    // Waits until the slide after the shown one is prepared on the server.
    void waitForPrepared();
    const SlideShow* show() const { return m_show ? &*m_show : nullptr; }

private:
    void apply(const Step& step);
    void showSlide(int slide);
    int slideToPrepare() const;
    void prepare();
    void takePrepared();
    void onKey(std::uint32_t keysym);
    void onClick(int x, int y);
    FrameView view() const;
    // Prepares the shown slide again for the current view.
    void refit();
    void fail(const std::string& message);

    X11Display& m_display;
    PlayerWindow& m_window;
    std::optional<PlayerSession> m_session;
    std::optional<SlideShow> m_show;
    std::unique_ptr<FramePrefetcher> m_prefetcher;
    SlidePixmap m_ahead;
    int m_onScreen = -1;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    bool m_running = true;
    bool m_fit = false;
    FrameView m_view;
};

} // namespace parvello::play
