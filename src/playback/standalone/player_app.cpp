/*
 * Drives the show from one thread: events, the slide deadline and the prefetcher's notices all
 * meet in the loop of run. Keys, clicks and ticks become a Step from the show, and apply carries
 * it out: change the slide, set the timer, update the tool bar, ask for the next slide. A decoded
 * frame is uploaded to a pixmap held in m_ahead, which passes to the window when its slide comes
 * up. If load fails there is no show or prefetcher, so code reached from the loop has to allow for
 * both being missing.
 */
#include "playback/standalone/player_app.h"

#include "playback/standalone/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <poll.h>

namespace parvello::play {

PlayerApp::PlayerApp(X11Display& display, PlayerWindow& window)
    : m_display(display), m_window(window) {}

PlayerApp::~PlayerApp() {
    // The worker reads the session; it ends first.
    m_prefetcher.reset();
    // A pixmap still waiting in m_ahead belongs to this class, and the window that frees it must
    // therefore outlive the player.
    m_window.release(m_ahead);
}

void PlayerApp::fail(const std::string& message) {
    std::fprintf(stderr, "parvello-play: %s\n", message.c_str());
    m_window.showProblem(message);
    ShowMessageBox(m_display, m_window.id(), message,
                   [this](xcb_generic_event_t& event) { handleEvent(event); });
}

bool PlayerApp::load(const std::filesystem::path& path, const std::string& name) {
    auto opened = PlayerSession::open(path, name);
    if (auto* error = std::get_if<LoadError>(&opened)) {
        fail(error->message);
        return error->kind != LoadFailure::Empty;
    }
    m_session.emplace(std::move(std::get<PlayerSession>(opened)));
    m_show.emplace(m_session->durations());
    m_view = view();
    m_prefetcher = std::make_unique<FramePrefetcher>(*m_session, m_view);
    showSlide(0);
    m_window.setStatus(false, 0, m_show->count());
    prepare();
    return true;
}

FrameView PlayerApp::view() const {
    if (m_fit)
        return {true, m_window.pictureWidth(), m_window.pictureHeight()};
    // At its own size a slide shows no more of itself than its middle part the size of the
    // screen, whatever the window's size.
    const xcb_screen_t& screen = m_display.screen();
    // The larger of the two is taken on each axis: on a 1920 wide screen an 800 wide picture area
    // still gives 1920, so resizing leaves prepared frames usable until the window outgrows the
    // screen.
    return {false, std::max<int>(screen.width_in_pixels, m_window.pictureWidth()),
            std::max<int>(screen.height_in_pixels, m_window.pictureHeight())};
}

void PlayerApp::refit() {
    const FrameView wanted = view();
    if (!m_show || wanted == m_view)
        return;
    m_view = wanted;
    m_prefetcher->setView(m_view);
    m_window.release(m_ahead);
    // showSlide returns at once for the slide in m_onScreen, so that is cleared to make it fetch
    // the same slide in the new view.
    const int shown = std::exchange(m_onScreen, -1);
    showSlide(shown);
    prepare();
}

void PlayerApp::toggleFit() {
    m_fit = !m_fit;
    m_window.setFit(m_fit);
    refit();
}

void PlayerApp::showSlide(int slide) {
    if (slide == m_onScreen)
        return;
    if (m_ahead.slide != slide)
        takePrepared();
    if (m_ahead.slide == slide) {
        // The exchange empties m_ahead, so the pixmap has one owner and isn't freed twice.
        m_window.present(std::exchange(m_ahead, {}));
    } else {
        SlideFrame frame = m_prefetcher->take(slide);
        m_window.present(m_window.upload(frame));
        m_prefetcher->recycle(std::move(frame));
    }
    m_onScreen = slide;
}

int PlayerApp::slideToPrepare() const {
    // A still show moves on with the next slide; a running or paused one with its upcoming.
    const int slide =
        m_show->playing() || m_show->paused() ? m_show->upcoming() : m_show->shown() + 1;
    // -1 means nothing to prepare: past the end (of 5 slides, a still show at slide 4 gives 5) or
    // already on screen.
    return slide < m_show->count() && slide != m_onScreen ? slide : -1;
}

void PlayerApp::prepare() {
    const int slide = slideToPrepare();
    if (slide < 0 || m_ahead.slide == slide)
        return;
    // An outdated pixmap goes before the new request. A frame that isn't ready yet is picked up
    // later, when run sees the notice.
    m_window.release(m_ahead);
    m_prefetcher->request(slide);
    takePrepared();
}

// Doesn't wait for the worker. The wanted slide is worked out afresh, so a notice for one that is
// no longer wanted uploads nothing.
void PlayerApp::takePrepared() {
    const int slide = slideToPrepare();
    if (slide < 0 || m_ahead.slide == slide)
        return;
    if (auto frame = m_prefetcher->takeReady(slide)) {
        m_window.release(m_ahead);
        m_ahead = m_window.upload(*frame);
        m_display.flush();
        m_prefetcher->recycle(std::move(*frame));
    }
}

void PlayerApp::waitForPrepared() {
    const int slide = slideToPrepare();
    if (slide < 0 || m_ahead.slide == slide)
        return;
    m_window.release(m_ahead);
    SlideFrame frame = m_prefetcher->take(slide);
    m_ahead = m_window.upload(frame);
    m_display.flush();
    m_prefetcher->recycle(std::move(frame));
}

void PlayerApp::apply(const Step& step) {
    if (step.show)
        showSlide(*step.show);
    switch (step.timer) {
    case TimerAction::Keep:
        break;
    case TimerAction::Start:
        // Counted from after the slide was shown: if decoding took 300 ms, a 5000 ms slide still
        // gets its full 5000.
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.periodMs);
        break;
    case TimerAction::Stop:
        m_deadline.reset();
        break;
    }
    m_window.setStatus(m_show->playing(), m_show->shown(), m_show->count());
    prepare();
}

void PlayerApp::tick() {
    if (m_show)
        apply(m_show->tick());
}

void PlayerApp::togglePlay() {
    if (m_show)
        apply(m_show->togglePlay());
}

void PlayerApp::onKey(std::uint32_t keysym) {
    switch (keysym) {
    case keys::F11:
        m_window.toggleFullScreen();
        return;
    case keys::Escape:
        m_window.setFullScreen(false);
        return;
    case keys::LowerQ:
    case keys::UpperQ:
        m_running = false;
        return;
    default:
        break;
    }
    if (!m_show)
        return;
    switch (keysym) {
    case keys::LowerP:
    case keys::UpperP:
        apply(m_show->togglePlay());
        break;
    case keys::LowerF:
    case keys::UpperF:
        toggleFit();
        break;
    case keys::Space:
    case keys::Right:
    case keys::Down:
    case keys::PageDown:
        apply(m_show->next());
        break;
    case keys::BackSpace:
    case keys::Left:
    case keys::Up:
    case keys::PageUp:
        apply(m_show->previous());
        break;
    case keys::Home:
        apply(m_show->first());
        break;
    case keys::End:
        apply(m_show->last());
        break;
    default:
        break;
    }
}

void PlayerApp::onClick(int x, int y) {
    if (m_window.onPlayButton(x, y))
        apply(m_show->togglePlay());
    else if (m_window.onFitButton(x, y))
        toggleFit();
    else if (m_window.onPicture(x, y))
        apply(m_show->next());
}

void PlayerApp::handleEvent(xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
    case XCB_EXPOSE:
        // count tells how many Expose events are still to follow, so a series leads to one redraw
        // at its last.
        if (reinterpret_cast<xcb_expose_event_t&>(event).count == 0)
            m_window.redraw();
        break;
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = reinterpret_cast<xcb_configure_notify_event_t&>(event);
        if (configure.window == m_window.id())
            m_window.resized(configure.width, configure.height);
        break;
    }
    case XCB_KEY_PRESS:
        onKey(m_display.keysym(reinterpret_cast<xcb_key_press_event_t&>(event).detail));
        break;
    case XCB_BUTTON_PRESS: {
        const auto& press = reinterpret_cast<xcb_button_press_event_t&>(event);
        if (press.detail == XCB_BUTTON_INDEX_1 && m_show)
            onClick(press.event_x, press.event_y);
        break;
    }
    case XCB_DESTROY_NOTIFY:
        // Destroyed from outside (xkill, a session ending): nothing is left to show.
        if (reinterpret_cast<xcb_destroy_notify_event_t&>(event).window == m_window.id())
            m_running = false;
        break;
    case XCB_CLIENT_MESSAGE:
        if (m_display.isCloseRequest(reinterpret_cast<xcb_client_message_event_t&>(event)))
            m_running = false;
        break;
    default:
        break;
    }
}

int PlayerApp::run() {
    xcb_connection_t* c = m_display.connection();
    while (m_running) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            handleEvent(*event);
            std::free(event);
        }
        // A fitted slide follows the window's size once the resizing events are all in.
        if (m_fit)
            refit();
        if (xcb_connection_has_error(c))
            return 1;
        // Checked between draining and poll; otherwise a quit key would take effect only when
        // something else woke the loop.
        if (!m_running)
            break;
        int timeout = -1;
        if (m_deadline) {
            // Rounded up so that the slide doesn't change early: 0.4 ms left becomes 1, where
            // rounding down would give 0 and tick at once.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *m_deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                tick();
                continue;
            }
            timeout = static_cast<int>(left.count());
        }
        m_display.flush();
        // Without a prefetcher the descriptor is -1, which poll ignores. X events need no check of
        // their own, since the loop begins by draining them.
        pollfd watched[2] = {{m_display.fd(), POLLIN, 0},
                             {m_prefetcher ? m_prefetcher->readyFd() : -1, POLLIN, 0}};
        if (::poll(watched, 2, timeout) > 0 && (watched[1].revents & POLLIN)) {
            // Cleared before looking: a notice that comes in between then stays for the next round
            // instead of being lost.
            m_prefetcher->clearNotice();
            takePrepared();
        }
    }
    return 0;
}

} // namespace parvello::play
