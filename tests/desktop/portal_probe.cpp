// Takes the desktop through the session's Screenshot portal as the designer does on Wayland,
// writes the last picture and prints how long each grab took: the Wayland end-to-end test and
// the portal side of the hot-key-to-slide figures run it inside a headless compositor.
//
//   parvello_portal_probe OUT.png [ROUNDS]

#include "capture/capture_platform.h"
#include "imaging/codec.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    using namespace parvello;
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: parvello_portal_probe OUT.png [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    CapturePlatform platform =
        openPortalPlatform(QDBusConnection::sessionBus(), std::chrono::seconds(20));
    Result<ScreenArea> screen = platform.grabber->virtualScreen();
    if (!screen) {
        std::fprintf(stderr, "%s\n", screen.error().message.c_str());
        return 1;
    }
    Picture picture;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (Status grabbed = platform.grabber->grabArea(*screen, picture); !grabbed) {
            std::fprintf(stderr, "%s\n", grabbed.error().message.c_str());
            return 1;
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (Status written = writePictureFile(argv[1], picture); !written) {
        std::fprintf(stderr, "%s\n", written.error().message.c_str());
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("screen %dx%d picture %dx%d grabs %d median %.1f ms min %.1f ms\n", screen->width,
                screen->height, picture.width(), picture.height(), rounds, times[times.size() / 2],
                times.front());
    return 0;
}
