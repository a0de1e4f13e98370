// From a hot-key press to the picture handed to the slide list, minus the fixed waits, for the
// desktop (PrintScreen), the active window (Alt+PrintScreen) and the fixed area (PrintScreen
// with the fixed-area choice: two waits of 500 ms and the overlay's first 100 ms tick).
//
//   parvello_bench_capture_latency [ROUNDS]     (starts its own Xvfb unless $DISPLAY is set)
//
// "handler" runs from the key event reaching the program to the hand-over; "xdotool" from
// starting `xdotool key ...` to the hand-over, so it includes starting that program; "cpu" is
// the processor time the program spent from the key to the hand-over, which a busy machine
// does not stretch (the X server's own copy is not in it).

#include "bench_display.h"
#include "capture/capture_system.h"
#include "platform/x11/x11_hot_keys.h"
#include "platform/x11/x11_screen_grabber.h"
#include "screenshot.h"

#include <QApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace parvello;
using Clock = std::chrono::steady_clock;

double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

namespace {

// Notes when the key reached the program.
class TimedHotKeys final : public GlobalHotKeys {
public:
    explicit TimedHotKeys(std::unique_ptr<GlobalHotKeys> keys) : m_keys(std::move(keys)) {}
    Status registerHotKey(int id, HotKeyChord chord) override {
        return m_keys->registerHotKey(id, chord);
    }
    void unregisterHotKey(int id) override { m_keys->unregisterHotKey(id); }
    void setHandler(Handler handler) override {
        m_keys->setHandler([this, handler = std::move(handler)](int id) {
            pressed = Clock::now();
            pressedCpu = processCpuMilliseconds();
            handler(id);
        });
    }
    int eventDescriptor() const override { return m_keys->eventDescriptor(); }
    void dispatch() override { m_keys->dispatch(); }

    Clock::time_point pressed;
    double pressedCpu = 0;

private:
    std::unique_ptr<GlobalHotKeys> m_keys;
};

class TimedDesigner final : public CaptureDesigner {
public:
    bool isDesignerVisible() const override { return false; }
    void minimizeApplication() override {}
    void restoreApplication() override {}
    bool isSlideListLocked() const override { return false; }
    int printScreenChoice() const override { return rdcapt; }
    RememberedArea rememberedArea() const override { return {100, 100, 801, 601}; }
    void setRememberedArea(const RememberedArea&) override {}
    int captureDelaySeconds() const override { return 0; }
    void showCountdown(int) override {}
    void addSlideFromBitmap(Picture picture) override { handed(std::move(picture)); }
    void addSlideFromView(Picture picture) override { handed(std::move(picture)); }
    void showCaptureError(const std::string& message) override {
        std::fprintf(stderr, "capture failed: %s\n", message.c_str());
        std::exit(1);
    }
    void showCaptureStatus(const std::string& message) override {
        std::fprintf(stderr, "capture not started: %s\n", message.c_str());
        std::exit(1);
    }

    int rdcapt = 3;
    Clock::time_point added;
    double addedCpu = 0;
    int width = 0;

private:
    void handed(Picture picture) {
        added = Clock::now();
        addedCpu = processCpuMilliseconds();
        width = picture.width();
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    bench::BenchDisplay display;
    display.showOnRoot(bench::makeScreenshot());
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_SESSION_TYPE", "x11", 1);
    QApplication application(argc, argv);

    // Without a window manager the input focus names the active window.
    QWidget window;
    window.setGeometry(200, 150, 800, 600);
    window.show();
    window.activateWindow();

    auto grabber = x11::X11ScreenGrabber::open(display.name());
    auto keys = x11::X11HotKeys::open(display.name());
    if (!grabber || !keys) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    auto timed = std::make_unique<TimedHotKeys>(std::move(*keys));
    TimedHotKeys& timing = *timed;
    TimedDesigner designer;
    CapturePlatform platform;
    platform.grabber = std::move(*grabber);
    platform.hotKeys = std::move(timed);
    CaptureSystem capture(designer, std::move(platform));
    // Wakes the waiting loop below now and then, so a lost key press ends in an error.
    QTimer wakeUp;
    wakeUp.start(100);

    const struct {
        const char* name;
        int rdcapt;
        const char* key;
        double fixedWaits;
    } kinds[] = {{"desktop (PrintScreen)", 3, "Print", 0},
                 {"active window (Alt+PrintScreen)", 3, "alt+Print", 0},
                 {"fixed area 800x600 (PrintScreen)", 1, "Print", 1100}};
    std::printf("%-34s %6s %11s %11s %8s\n", "capture", "width", "handler ms", "xdotool ms",
                "cpu ms");
    for (const auto& kind : kinds) {
        designer.rdcapt = kind.rdcapt;
        std::vector<double> fromHandler, fromXdotool, cpu;
        for (int round = 0; round < rounds; ++round) {
            designer.added = {};
            const Clock::time_point started = Clock::now();
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("key"), QString::fromLatin1(kind.key)});
            while (designer.added == Clock::time_point{} || capture.commands().isBusy()) {
                // Sleeps until something happens, so waiting costs no processor time.
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (Clock::now() - started > std::chrono::seconds(10)) {
                    std::fprintf(stderr, "no picture for %s\n", kind.name);
                    return 1;
                }
            }
            fromHandler.push_back(milliseconds(designer.added - timing.pressed) - kind.fixedWaits);
            fromXdotool.push_back(milliseconds(designer.added - started) - kind.fixedWaits);
            cpu.push_back(designer.addedCpu - timing.pressedCpu);
            QThread::msleep(50);
        }
        std::printf("%-34s %6d %11.2f %11.2f %8.2f\n", kind.name, designer.width,
                    median(fromHandler), median(fromXdotool), median(cpu));
    }
    return 0;
}
