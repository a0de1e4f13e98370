// The stand-alone player's speed, measured on a real X server (run.sh starts Xvfb):
//   frames PLAYER   next slide on screen from the tick, against decoding the slide alone, for
//                   800 x 600 and 1920 x 1080 slides, JPEG and compressed
//   start PLAYER    a self-running presentation of 200 slides from its start to its first slide
//                   on screen, against ImageMagick's display showing the same first picture
//   big PLAYER...   a presentation of one 8000 x 8000 slide, JPEG and compressed, from the
//                   player's start to the slide on screen, with the processor time and the peak
//                   memory of the player's process, for each player given (old and new side by
//                   side)
// Prints one table; the figures are medians of repeated runs (big: one run each).

#include "playback/standalone/player_app.h"
#include "presentation/add_slide.h"
#include "presentation/presentation_file.h"
#include "screenshot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace parvello;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The screenshot with a mark in the corner, so that neighbouring slides differ.
Picture slidePicture(int width, int height, int index) {
    Picture picture = bench::makeScreenshot(width, height);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40 * (index % 8 + 1) && x < width; ++x)
            picture.setPixel(x, y, {static_cast<std::uint8_t>(index * 37), 0, 200});
    return picture;
}

Status save(const std::filesystem::path& path, const std::vector<Picture>& pictures, bool jpeg,
            const std::filesystem::path& player) {
    Presentation presentation;
    for (const Picture& picture : pictures) {
        trslide record;
        record.saveAsJpeg = jpeg ? 1 : 0;
        if (Status added = presentation.append(record, picture, Picture(8, 6)); !added)
            return added;
    }
    return SavePresentationFile(presentation, path, SaveOptions{player});
}

// Waits for the server to have carried out everything sent so far.
void sync(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

int frames(const std::filesystem::path& work) {
    auto display = play::X11Display::connect();
    if (!display) {
        std::fprintf(stderr, "%s\n", display.error().message.c_str());
        return 1;
    }
    std::printf("%-26s %10s %12s %14s %8s\n", "slides", "decode ms", "tick ms", "no prefetch ms",
                "tick/decode");
    constexpr int Slides = 12;
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
        std::vector<Picture> pictures;
        for (int i = 0; i < Slides; ++i)
            pictures.push_back(slidePicture(width, height, i));
        for (const bool jpeg : {true, false}) {
            const auto path =
                work / ("frames-" + std::to_string(width) + (jpeg ? "j" : "c") + ".pvs");
            if (Status saved = save(path, pictures, jpeg, {}); !saved) {
                std::fprintf(stderr, "%s\n", saved.error().message.c_str());
                return 1;
            }
            auto opened = play::PlayerSession::open(path);
            const auto& session = std::get<play::PlayerSession>(opened);
            const play::FrameView view{false, width, height};
            BlockBuffers buffers;
            play::SlideFrame frame;
            // Two passes, so that the figure is not only the first touch of fresh buffers.
            std::vector<double> decode;
            for (int i = 0; i < 2 * Slides; ++i) {
                const auto start = Clock::now();
                session.decode(i % Slides, view, buffers, frame);
                decode.push_back(ms(Clock::now() - start));
            }

            // The window as large as the slide, so that every pixel is copied at each change.
            play::PlayerWindow window(**display);
            const std::uint32_t size[] = {static_cast<std::uint32_t>(width),
                                          static_cast<std::uint32_t>(height + play::ToolBarHeight)};
            xcb_configure_window((*display)->connection(), window.id(),
                                 XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            window.resized(width, height + play::ToolBarHeight);
            play::PlayerApp app(**display, window);
            app.load(path);
            xcb_connection_t* c = (*display)->connection();
            sync(c);
            std::vector<double> ticks;
            app.togglePlay();
            for (int i = 0; i < Slides; ++i) {
                // Between ticks the player is idle and prepares the next slide.
                app.waitForPrepared();
                sync(c);
                const auto start = Clock::now();
                app.tick();
                sync(c);
                ticks.push_back(ms(Clock::now() - start));
            }
            // The same change without a prepared slide: decode, upload and copy at the tick.
            std::vector<double> cold;
            for (int i = 0; i < Slides; ++i) {
                const auto start = Clock::now();
                session.decode(i, view, buffers, frame);
                window.present(window.upload(frame));
                sync(c);
                cold.push_back(ms(Clock::now() - start));
            }
            const double d = median(decode);
            const double t = median(ticks);
            std::printf("%-26s %10.2f %12.2f %14.2f %8.2f\n",
                        (std::to_string(width) + "x" + std::to_string(height) +
                         (jpeg ? " JPEG" : " compressed"))
                            .c_str(),
                        d, t, median(cold), t / d);
        }
    }
    return 0;
}

// Polls one pixel of the screen until it has the colour; false after the timeout.
bool waitForPixel(xcb_connection_t* c, xcb_window_t root, int x, int y, std::uint32_t colour,
                  Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        auto* image = xcb_get_image_reply(c,
                                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                                        static_cast<std::int16_t>(x),
                                                        static_cast<std::int16_t>(y), 1, 1, ~0u),
                                          nullptr);
        std::uint32_t pixel = 0;
        if (image && xcb_get_image_data_length(image) >= 4)
            std::copy_n(xcb_get_image_data(image), 4, reinterpret_cast<std::uint8_t*>(&pixel));
        std::free(image);
        // JPEG may shift a flat colour by a step or two.
        bool near = true;
        for (int shift : {0, 8, 16})
            near = near && std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                    static_cast<int>((colour >> shift) & 0xFF)) <= 6;
        if (near)
            return true;
    }
    return false;
}

// Starts a program, waits until the pixel shows the colour, ends it; the milliseconds taken.
double startToPixel(const std::vector<std::string>& argv, xcb_connection_t* c, xcb_window_t root,
                    int x, int y, std::uint32_t colour) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    const bool shown = waitForPixel(c, root, x, y, colour, start + std::chrono::seconds(10));
    const double taken = ms(Clock::now() - start);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    // Let the screen clear before the next start.
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    sync(c);
    return shown ? taken : -1;
}

int start(const std::filesystem::path& work, const std::filesystem::path& player) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The first slide is one flat colour; the other 199 are screenshots.
    constexpr std::uint32_t Mark = 0x12C84E;
    Picture first(800, 600);
    first.fill({0x12, 0xC8, 0x4E});
    std::vector<Picture> pictures = {first};
    const Picture screenshot = bench::makeScreenshot(800, 600);
    for (int i = 1; i < 200; ++i)
        pictures.push_back(screenshot);
    const auto show = work / "show.exe";
    if (Status saved = save(show, pictures, true, player); !saved) {
        std::fprintf(stderr, "%s\n", saved.error().message.c_str());
        return 1;
    }
    const auto png = work / "first.png";
    if (Status written = writePictureFile(png, first); !written)
        return 1;

    // Without a window manager both windows open at the top left corner.
    std::vector<double> player200;
    std::vector<double> display;
    for (int run = 0; run < 9; ++run) {
        player200.push_back(startToPixel({show.string()}, c, root, 331, 224, Mark));
        display.push_back(
            startToPixel({"/usr/bin/display-im6.q16", "-geometry", "+0+0", png.string()}, c, root,
                         400, 300, Mark));
    }
    const double p = median(player200);
    const double d = median(display);
    std::printf("%-44s %10.1f ms\n", "self-running, 200 slides, to first slide", p);
    std::printf("%-44s %10.1f ms\n", "ImageMagick display, the first picture", d);
    std::printf("%-44s %10.2f\n", "ratio player / display", p / d);
    std::printf("%-44s %10.2f\n", "ratio player / goal 300 ms", p / 300.0);
    xcb_disconnect(c);
    return 0;
}

// The peak resident memory (MB) and the processor time (s) a running process has used so far.
std::pair<double, double> processUse(pid_t pid) {
    double peakMb = 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            peakMb = std::stod(line.substr(6)) / 1024.0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::stod(field);
    return {peakMb, ticks / static_cast<double>(::sysconf(_SC_CLK_TCK))};
}

int big(const std::filesystem::path& work, const std::vector<std::string>& players) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    constexpr int Side = 8000;
    // A screenshot-like picture with a flat mark in the middle, which the window shows first.
    constexpr std::uint32_t Mark = 0x12C84E;
    Picture picture = bench::makeScreenshot(Side, Side);
    for (int y = Side / 2 - 300; y < Side / 2 + 300; ++y)
        for (int x = Side / 2 - 400; x < Side / 2 + 400; ++x)
            picture.setPixel(x, y, {0x12, 0xC8, 0x4E});
    std::printf("%-40s %-11s %10s %8s %9s\n", "player", "slide", "to screen", "CPU s", "peak MB");
    for (const bool jpeg : {true, false}) {
        const auto show = work / (jpeg ? "big-jpeg.pvs" : "big-compressed.pvs");
        if (Status saved = save(show, {picture}, jpeg, {}); !saved) {
            std::fprintf(stderr, "%s\n", saved.error().message.c_str());
            return 1;
        }
        for (const std::string& player : players) {
            const char* args[] = {player.c_str(), show.c_str(), nullptr};
            const auto begin = Clock::now();
            pid_t pid = 0;
            if (posix_spawn(&pid, args[0], nullptr, nullptr, const_cast<char**>(args), environ) !=
                0)
                return 1;
            // Without a window manager the window opens at the top left corner.
            const bool shown =
                waitForPixel(c, root, 331, 224, Mark, begin + std::chrono::minutes(2));
            const double taken = ms(Clock::now() - begin);
            const auto [peakMb, cpu] = processUse(pid);
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            xcb_clear_area(c, 0, root, 0, 0, 0, 0);
            sync(c);
            std::printf(
                "%-40s %-11s %10s %8.2f %9.1f\n", player.c_str(), jpeg ? "JPEG" : "compressed",
                shown ? (std::to_string(static_cast<int>(taken)) + " ms").c_str() : "not shown",
                cpu, peakMb);
        }
    }
    xcb_disconnect(c);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s frames|start PLAYER | big PLAYER...\n", argv[0]);
        return 2;
    }
    const std::string command = argv[1];
    const std::filesystem::path player = argv[2];
    const auto work = std::filesystem::temp_directory_path() /
                      ("parvello-bench-player-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    const int status = command == "frames" ? frames(work)
                       : command == "big"
                           ? big(work, std::vector<std::string>(argv + 2, argv + argc))
                           : start(work, player);
    std::filesystem::remove_all(work);
    return status;
}
