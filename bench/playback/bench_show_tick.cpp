// From the show player's tick to the new slide on the X server's screen, against decoding the
// same slide alone, for 800 x 600 and 1920 x 1080 slides.
//
//   parvello_bench_show_tick [ROUNDS]     (starts its own Xvfb unless $DISPLAY is set)
//
// "decode jpeg" and "decode compressed" decode the slide's block as a presentation file holds
// it; "store read" reads the decoded slide back from the designer's picture store, which is what
// the player does. "tick, read ahead" is the timer's tick to the slide on screen when the player
// has read it ahead (its normal path); "jump, not read ahead" is the Home key to a slide that
// was not read ahead. "On screen" ends with a one-pixel read of the screen through the player's
// own X connection, which returns once the X server has drawn the slide; the pixel is checked.
// Every figure is the median of the rounds.

#include "capture/bench_display.h"
#include "playback/show/show_player.h"
#include "presentation/picture_block.h"
#include "presentation/presentation.h"
#include "screenshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
#include <xcb/xcb.h>

using namespace parvello;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double timeMs(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reads one pixel of the screen through the player's own X connection, so it returns once the
// server has drawn what the player sent; gives the pixel's red value.
int redOnScreen(xcb_connection_t* connection, xcb_window_t root, int x, int y) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u),
        nullptr);
    const int red = reply ? xcb_get_image_data(reply)[2] : -1;
    free(reply);
    return red;
}

// Slides of one size that differ from each other, so every change of slide paints new pixels.
Picture slidePicture(int width, int height, int index) {
    Picture picture = bench::makeScreenshot(width, height);
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, {static_cast<std::uint8_t>(index * 40), 0, 0});
    return picture;
}

void benchSize(int width, int height, int rounds, xcb_connection_t* connection, xcb_window_t root) {
    // A pixel of the marker stripe on the left of every slide; its red tells the slides apart.
    const int markerX = (1920 - width) / 2 + 10;
    const int markerY = (1080 - 37 - height) / 2 + 100;
    int wrong = 0;
    const auto onScreen = [&](int index) {
        if (redOnScreen(connection, root, markerX, markerY) != index * 40)
            ++wrong;
    };
    constexpr int Slides = 6;
    Presentation presentation;
    for (int i = 0; i < Slides; ++i) {
        trslide record;
        record.label = "slide " + std::to_string(i + 1);
        record.duration = 100;
        if (!presentation.append(record, slidePicture(width, height, i), Picture(8, 6)).ok()) {
            std::fprintf(stderr, "cannot store the slides\n");
            std::exit(1);
        }
    }

    Picture picture;
    if (!presentation.loadPicture(0, picture).ok())
        std::exit(1);
    Bytes jpeg, compressed, scratch;
    if (!encodePictureBlock(picture, BlockFormat::Jpeg, jpeg).ok() ||
        !encodePictureBlock(picture, BlockFormat::CompressedBmp, compressed).ok())
        std::exit(1);

    std::vector<double> decodeJpeg, decodeCompressed, storeRead, tick, jump;
    for (int r = 0; r < rounds; ++r) {
        decodeJpeg.push_back(
            timeMs([&] { (void)decodePictureBlock(jpeg, BlockFormat::Jpeg, scratch); }));
        decodeCompressed.push_back(timeMs(
            [&] { (void)decodePictureBlock(compressed, BlockFormat::CompressedBmp, scratch); }));
        storeRead.push_back(timeMs([&] { (void)presentation.loadPicture(r % Slides, picture); }));
    }

    ShowPlayer player;
    player.open(presentation, 100, QColor(240, 240, 240));
    settle(500);
    for (int r = 0; r < rounds; ++r) {
        jump.push_back(timeMs([&] {
            player.first();
            onScreen(0);
        }));
        settle(30);
        for (int i = 1; i < Slides; ++i) {
            tick.push_back(timeMs([&] {
                player.tick();
                onScreen(i);
            }));
            settle(30);
        }
    }
    player.close();

    const double reference = median(decodeJpeg);
    std::printf("\n%d x %d slides (%d rounds; JPEG block %zu bytes, compressed %zu bytes; "
                "%d changes not seen on screen)\n",
                width, height, rounds, jpeg.size(), compressed.size(), wrong);
    std::printf("  %-28s %8s %12s\n", "", "median", "/ decode jpeg");
    const auto row = [&](const char* name, const std::vector<double>& values) {
        std::printf("  %-28s %6.2f ms %10.2f\n", name, median(values), median(values) / reference);
    };
    row("decode jpeg", decodeJpeg);
    row("decode compressed", decodeCompressed);
    row("store read", storeRead);
    row("tick, read ahead", tick);
    row("jump, not read ahead", jump);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    bench::BenchDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "the player does not run on X11\n");
        return 1;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    benchSize(800, 600, rounds, connection, root);
    benchSize(1920, 1080, rounds, connection, root);
    return 0;
}
