// Recording steps at 1920 x 1080, side by side in one run: from a press in another program to
// the step's slide, with its marker and label, in the slide list; the plain desktop capture of
// the capture commands (the grab, and the grab made into a slide through the same add path); and
// the accessibility question alone (the control at the press point, answered by the program
// over the accessibility bus).
//
//   parvello_bench_steps [ROUNDS]       (default 30; starts its own X11 desktop and buses)
//
// The presses go in through XTest, timed from just before they are sent. A click is a step as
// soon as it is released; the second press of a double click relabels the step (in the list or
// on its way there), timed from that press to the slide in the list with the new label.

#include "capture/qt_step_lookups.h"
#include "capture/qt_step_recorder.h"
#include "designer/slide_list_model.h"
#include "designer/step_slides.h"
#include "platform/x11/x11_desktop_input.h"
#include "platform/x11/x11_screen_grabber.h"
#include "support/recording_designer.h"
#include "support/test_desktop.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string_view>
#include <thread>
#include <xcb/xtest.h>

using namespace parvello;
using Clock = std::chrono::steady_clock;

namespace {

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    double median = 0;
    double p95 = 0;
};

Figures figures(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&](double share) {
        return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
    };
    return {at(0.5), at(0.95)};
}

void pump(std::chrono::milliseconds time) {
    const auto end = Clock::now() + time;
    while (Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The slide list of the designer behind the recorder, timing each slide's arrival.
class TimedDesigner final : public test::RecordingDesigner {
public:
    TimedDesigner()
        : model(presentation), slides(
                                   model, [] { return AddSlideSettings{}; },
                                   [] {
                                       return Rgb{230, 0, 0};
                                   },
                                   [] { return false; }) {
        QObject::connect(&slides, &StepSlides::slideAdded, [this](int) {
            arrived = Clock::now();
            label = model.slide(model.count() - 1).label;
        });
    }
    void showCaptureError(const std::string& message) override {
        std::fprintf(stderr, "recording failed: %s\n", message.c_str());
    }
    void showCaptureStatus(const std::string& message) override {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    void addStep(RecordedStep step) override { slides.add(std::move(step)); }
    void relabelStep(int number, const std::string& label) override {
        slides.relabel(number, label);
    }
    int stepsWaiting() const override { return slides.waiting(); }

    Presentation presentation;
    SlideListModel model;
    StepSlides slides;
    Clock::time_point arrived;
    std::string label;
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    test::TestDesktop::Options options;
    options.tray = false;
    options.accessibility = true;
    test::TestDesktop desktop(options);
    setenv("DISPLAY", desktop.display().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", desktop.sessionBus().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_SESSION_TYPE", "x11", 1);
    QApplication application(argc, argv);

    test::TempDir folder;
    const std::filesystem::path layout = folder.path() / "layout.txt";
    const pid_t app = desktop.start({PARVELLO_STEPS_APP, layout.string()},
                                    {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});
    std::map<std::string, ScreenPoint> places;
    test::waitUntil(
        [&] {
            std::ifstream in(layout);
            std::string name;
            ScreenPoint point;
            while (in >> name >> point.x >> point.y)
                places[name] = point;
            return places.size() == 7;
        },
        std::chrono::seconds(15));
    if (places.size() != 7) {
        std::fprintf(stderr, "the test program did not come up\n");
        return 1;
    }
    auto grabber = x11::X11ScreenGrabber::open(desktop.display());
    auto input = x11::X11DesktopInput::open(desktop.display());
    if (!grabber || !input) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const ScreenArea screen{0, 0, desktop.width(), desktop.height()};

    // The plain desktop capture: the grab alone, and the grab made into a slide.
    std::vector<double> grab, grabToSlide;
    {
        Presentation presentation;
        SlideListModel model(presentation);
        Picture picture;
        for (int i = 0; i < rounds; ++i) {
            const auto began = Clock::now();
            if (!(*grabber)->grabArea(screen, picture)) {
                std::fprintf(stderr, "the grab failed\n");
                return 1;
            }
            grab.push_back(milliseconds(Clock::now() - began));
            Result<PreparedSlide> slide = PrepareSlide(std::move(picture), AddSlideSettings{}, 1);
            if (!slide || !model.append(std::move(slide->record), std::move(slide->full),
                                        std::move(slide->thumbnail))) {
                std::fprintf(stderr, "the slide was not added\n");
                return 1;
            }
            grabToSlide.push_back(milliseconds(Clock::now() - began));
            picture = {};
        }
    }

    // The accessibility question alone, as the recorder asks it: on its own thread.
    std::vector<double> question;
    std::string answer;
    {
        QtStepLookups lookups;
        for (int i = 0; i < rounds; ++i) {
            bool done = false;
            const auto began = Clock::now();
            lookups.lookUp(StepOpened::Lookup::AtPoint, places.at(i % 2 ? "open" : "save"), app,
                           [&](Result<std::optional<AccessibleControl>> control) {
                               question.push_back(milliseconds(Clock::now() - began));
                               answer = control && *control ? (*control)->name : "(nothing)";
                               done = true;
                           });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // Press to slide with its label in the list.
    TimedDesigner designer;
    QtStepRecorder recorder(**grabber, std::move(*input), {}, designer);
    recorder.start();
    pump(std::chrono::milliseconds(300));
    xcb_connection_t* c = xcb_connect(desktop.display().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto click = [&](int button) {
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, std::uint8_t(button), XCB_CURRENT_TIME, root, 0, 0,
                            0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, std::uint8_t(button), XCB_CURRENT_TIME, root, 0,
                            0, 0);
        xcb_flush(c);
    };
    const auto waitFor = [&](const auto& done, Clock::time_point began) {
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (Clock::now() - began > std::chrono::seconds(10))
                return false;
        }
        return true;
    };
    const auto lastLabelIs = [&](std::string_view start) {
        return designer.model.count() > 0 &&
               designer.model.slide(designer.model.count() - 1).label.starts_with(start);
    };
    // 3 and 1: right and left clicks; 0: left double clicks.
    std::map<int, std::vector<double>> pressToSlide;
    std::string lastLabel;
    for (const int button : {3, 1, 0}) {
        for (int i = 0; i < rounds; ++i) {
            const ScreenPoint at = places.at(i % 2 ? "open" : "save");
            xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(at.x),
                                std::int16_t(at.y), 0);
            xcb_flush(c);
            pump(std::chrono::milliseconds(100));
            const int before = designer.model.count();
            if (button == 0) {
                click(1);
                pump(std::chrono::milliseconds(80));
                const auto began = Clock::now();
                click(1);
                if (!waitFor(
                        [&] {
                            return designer.model.count() > before && lastLabelIs("Double click");
                        },
                        began)) {
                    std::fprintf(stderr, "no double click label\n");
                    return 1;
                }
                pressToSlide[0].push_back(milliseconds(Clock::now() - began));
                lastLabel = designer.model.slide(designer.model.count() - 1).label;
                pump(std::chrono::milliseconds(450));
                continue;
            }
            const auto began = Clock::now();
            click(button);
            if (!waitFor([&] { return designer.model.count() > before; }, began)) {
                std::fprintf(stderr, "no slide for a press\n");
                return 1;
            }
            pressToSlide[button].push_back(milliseconds(designer.arrived - began));
            lastLabel = designer.label;
            // Past the double-click time, so that every press is a click of its own.
            pump(std::chrono::milliseconds(450));
        }
    }
    xcb_disconnect(c);
    recorder.stop();
    desktop.stop(app);

    const Figures grabbed = figures(grab), slid = figures(grabToSlide), asked = figures(question),
                  right = figures(pressToSlide[3]), left = figures(pressToSlide[1]),
                  twice = figures(pressToSlide[0]);
    std::printf("%d rounds at %dx%d; last answer \"%s\"; last label: %s\n\n", rounds,
                desktop.width(), desktop.height(), answer.c_str(), lastLabel.c_str());
    std::printf("%-52s %9s %9s\n", "", "median ms", "p95 ms");
    std::printf("%-52s %9.1f %9.1f\n", "desktop grab (capture commands)", grabbed.median,
                grabbed.p95);
    std::printf("%-52s %9.1f %9.1f\n", "desktop grab to slide in the list", slid.median, slid.p95);
    std::printf("%-52s %9.1f %9.1f\n", "accessibility question alone", asked.median, asked.p95);
    std::printf("%-52s %9.1f %9.1f\n", "right click: press to slide with label", right.median,
                right.p95);
    std::printf("%-52s %9.1f %9.1f\n", "left click: press to slide with label", left.median,
                left.p95);
    std::printf("%-52s %9.1f %9.1f\n", "double click: second press to its label", twice.median,
                twice.p95);
    return 0;
}
