// Takes the desktop through the session's Screenshot portal as the designer does on Wayland,
// writes the last picture and prints how long each grab took: the Wayland end-to-end test and
// the portal side of the hot-key-to-slide figures run it inside a headless compositor.
//
//   parvello_portal_probe OUT.png [ROUNDS]
//   parvello_portal_probe --overlay OUT.png
//   parvello_portal_probe --steps OUT.png
//
// With --overlay it first shows the area overlay with a patterned frozen picture and takes the
// screen while the overlay is up, so OUT.png shows whether the overlay covers the monitor. With
// --steps it records steps as the designer would, takes one step with "Capture now" while the
// bar is up, prints what the recording told the user and the step's label, and writes the
// step's picture.

#include "capture/capture_platform.h"
#include "capture/qt_capture_overlays.h"
#include "capture/qt_step_recorder.h"
#include "imaging/codec.h"
#include "support/recording_designer.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace parvello;

Picture pattern(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>((x >> 8) * 16 + (y >> 8));
        }
    return picture;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

void wait(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

class StepsDesigner final : public test::RecordingDesigner {
public:
    void addStep(RecordedStep step) override { steps.push_back(std::move(step)); }
    std::vector<RecordedStep> steps;
};

int recordOneStep(CapturePlatform platform, const char* out) {
    StepsDesigner designer;
    QtStepRecorder recorder(*platform.grabber, std::move(platform.desktopInput), platform.noSteps,
                            designer);
    recorder.start();
    // Time for the compositor to map the bar.
    wait(std::chrono::milliseconds(1500));
    for (const std::string& message : designer.messages)
        std::printf("told: %s\n", message.c_str());
    std::printf("listening: %s\n", recorder.canListen() ? "yes" : "no");
    std::printf("bar: %s\n", recorder.bar()->text().toStdString().c_str());
    recorder.bar()->btnCaptureNow->click();
    for (int i = 0; i < 200 && designer.steps.empty(); ++i)
        wait(std::chrono::milliseconds(100));
    recorder.stop();
    if (designer.steps.empty())
        return fail("no step: " + recorder.recording().problem());
    std::printf("label: %s\n", designer.steps.front().label.c_str());
    if (Status written = writePictureFile(out, designer.steps.front().picture); !written)
        return fail(written.error().message);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool overlay = argc > 1 && std::strcmp(argv[1], "--overlay") == 0;
    const bool steps = argc > 1 && std::strcmp(argv[1], "--steps") == 0;
    const int first = overlay || steps ? 2 : 1;
    if (argc <= first)
        return fail("usage: parvello_portal_probe [--overlay | --steps] OUT.png [ROUNDS]");
    const int rounds = argc > first + 1 ? std::max(1, std::atoi(argv[first + 1])) : 1;
    CapturePlatform platform =
        openPortalPlatform(QDBusConnection::sessionBus(), std::chrono::seconds(20));
    if (steps)
        return recordOneStep(std::move(platform), argv[first]);
    Result<ScreenArea> screen = platform.grabber->virtualScreen();
    if (!screen)
        return fail(screen.error().message);

    QtCaptureOverlays overlays;
    if (overlay) {
        const ScreenArea primary = overlays.primaryScreen();
        overlays.showAreaOverlay(pattern(primary.width, primary.height), false, {},
                                 [](AreaOverlayResult) {});
        // Time for the compositor to map the window and show its first frame. (Quitting the
        // application's loop would close the overlay.)
        wait(std::chrono::milliseconds(1500));
    }

    Picture picture;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (Status grabbed = platform.grabber->grabArea(*screen, picture); !grabbed)
            return fail(grabbed.error().message);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (Status written = writePictureFile(argv[first], picture); !written)
        return fail(written.error().message);
    std::sort(times.begin(), times.end());
    std::printf("screen %dx%d picture %dx%d grabs %d median %.1f ms min %.1f ms\n", screen->width,
                screen->height, picture.width(), picture.height(), rounds, times[times.size() / 2],
                times.front());
    return 0;
}
