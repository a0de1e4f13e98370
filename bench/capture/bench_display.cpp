/*
 * Finds or starts an X display for the benchmarks and can paint a picture on its root window. The
 * constructor takes the display named in the environment, or forks an Xvfb and waits on a pipe for
 * the number it chose. The process id stays at -1 for a borrowed display, so the destructor ends
 * only a server started here. Painting opens a connection of its own, separate from the grabbers'.
 */
#include "bench_display.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace parvello::bench {

BenchDisplay::BenchDisplay() {
    if (const char* display = std::getenv("DISPLAY"); display && *display) {
        m_name = display;
        return;
    }
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    m_server = fork();
    if (m_server == 0) {
        // The signal setting survives the exec, so the server also goes when the benchmark dies
        // without running the destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
               "-nolisten", "tcp", "+extension", "MIT-SHM", "-ac", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, a child that exits early ends the read with
    // 0 at once instead of using up the 15 seconds.
    close(fds[1]);
    std::string number;
    pollfd poller{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&poller, 1, 15000) > 0) {
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    // The server writes its number and a newline: "99\n" becomes ":99".
    m_name = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", m_name.c_str(), 1);
}

BenchDisplay::~BenchDisplay() {
    if (m_server > 0) {
        kill(m_server, SIGTERM);
        waitpid(m_server, nullptr, 0);
    }
}

void BenchDisplay::showOnRoot(const Picture& picture) {
    xcb_connection_t* c = xcb_connect(m_name.c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap, screen->root, static_cast<std::uint16_t>(picture.width()),
                      static_cast<std::uint16_t>(picture.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Keeps each request below the core protocol's limit of 262,140 bytes: 1920 x 4 x 16 =
    // 122,880. For 1080 rows the last strip has 8.
    constexpr int StripRows = 16;
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(picture.width()) * 4 * StripRows);
    for (int top = 0; top < picture.height(); top += StripRows) {
        const int rows = std::min(StripRows, picture.height() - top);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const Rgb p = picture.pixel(x, top + y);
                std::uint8_t* d = &strip[(static_cast<std::size_t>(y) * picture.width() + x) * 4];
                d[0] = p.b;
                d[1] = p.g;
                d[2] = p.r;
                d[3] = 0;
            }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                      static_cast<std::uint16_t>(picture.width()), static_cast<std::uint16_t>(rows),
                      0, static_cast<std::int16_t>(top), 0, 24,
                      static_cast<std::uint32_t>(picture.width() * 4 * rows), strip.data());
    }
    const std::uint32_t value = pixmap;
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &value);
    // A width and height of 0 reach to the window's edges, so the whole root is repainted with the
    // new background.
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_free_pixmap(c, pixmap);
    xcb_free_gc(c, gc);
    // Waiting for any reply makes sure the server has handled the requests before it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

} // namespace parvello::bench
