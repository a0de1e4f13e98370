// Recording steps on a real X11 desktop with the accessibility bus: a window of our own with
// named controls is clicked and typed into with xdotool, and the recorder (its X11 input, the
// AT-SPI questions, the bar and the add path of the designer's slide list) makes one labelled
// slide per step, in order, with the marker at the press, nothing typed into the password
// field, and never the bar in a picture.

#include "capture/qt_step_recorder.h"
#include "designer/slide_list_model.h"
#include "designer/step_slides.h"
#include "platform/x11/x11_desktop_input.h"
#include "platform/x11/x11_screen_grabber.h"
#include "support/qt_on_test_desktop.h"
#include "support/recording_designer.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <xcb/xtest.h>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kStepsApp = PARVELLO_STEPS_APP;
constexpr const char* kTitle = "notes.txt - Steps Test";
constexpr Rgb kMarker{230, 0, 0};

TestDesktop::Options accessibleDesktop() {
    TestDesktop::Options options;
    options.tray = false;
    options.accessibility = true;
    return options;
}

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new QtOnTestDesktop(accessibleDesktop()));

// The designer as the recorder sees it: its steps go through the slide list's add path.
class StepsDesigner final : public test::RecordingDesigner {
public:
    StepsDesigner()
        : model(presentation), slides(
                                   model, [] { return AddSlideSettings{}; }, [] { return kMarker; },
                                   [] { return false; }) {}
    void addStep(RecordedStep step) override {
        markers.push_back(step.marker);
        slides.add(std::move(step));
    }
    void relabelStep(int number, const std::string& label) override {
        slides.relabel(number, label);
    }
    int stepsWaiting() const override { return slides.waiting(); }
    void showRecording(bool on, int) override { recording = on; }

    Presentation presentation;
    SlideListModel model;
    StepSlides slides;
    std::vector<std::optional<ScreenPoint>> markers;
    bool recording = false;
};

void pump(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pump(20ms);
    }
    return true;
}

bool reddish(Rgb c) {
    return c.r > 170 && c.g < 90 && c.b < 90;
}

class StepsDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestDesktop& desktop = *QtOnTestDesktop::desktop;
        layoutFile = home.path() / "layout.txt";
        app =
            desktop.start({kStepsApp, layoutFile.string()}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});
        ASSERT_NE(desktop.waitForWindow(kTitle), 0u);
        ASSERT_TRUE(waitUntil([&] { return readLayout(); }, 10s));
        auto grabbed = x11::X11ScreenGrabber::open();
        ASSERT_TRUE(grabbed) << grabbed.error().message;
        grabber = std::move(*grabbed);
        auto input = x11::X11DesktopInput::open();
        ASSERT_TRUE(input) << input.error().message;
        recorder = std::make_unique<QtStepRecorder>(*grabber, std::move(*input), "", designer);
    }
    void TearDown() override {
        recorder.reset();
        QtOnTestDesktop::desktop->stop(app);
    }
    bool readLayout() {
        std::ifstream in(layoutFile);
        std::string name;
        ScreenPoint point;
        while (in >> name >> point.x >> point.y)
            places[name] = point;
        return places.size() == 7;
    }
    // Runs xdotool while the recorder's events keep running.
    void xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        std::atomic<bool> done = false;
        std::thread worker([&] {
            QtOnTestDesktop::desktop->run(arguments, 120s);
            done = true;
        });
        while (!done)
            pump(10ms);
        worker.join();
    }
    void click(const std::string& place, int button = 1, int repeat = 1) {
        const ScreenPoint p = places.at(place);
        xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "--repeat",
                 std::to_string(repeat), "--delay", "80", std::to_string(button)});
        // Past the double-click time, so that the next click is one of its own.
        pump(600ms);
    }
    void type(const std::string& text) {
        xdotool({"type", "--delay", "40", text});
        pump(300ms);
    }
    void key(const std::string& keys) {
        xdotool({"key", keys});
        pump(300ms);
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (int i = 0; i < designer.model.count(); ++i)
            out.push_back(designer.model.slide(i).label);
        return out;
    }
    bool finished(std::size_t count) const {
        return !designer.recording && designer.slides.waiting() == 0 &&
               std::size_t(designer.model.count()) == count;
    }

    TempDir home;
    std::filesystem::path layoutFile;
    pid_t app = 0;
    std::map<std::string, ScreenPoint> places;
    StepsDesigner designer;
    std::unique_ptr<ScreenGrabber> grabber;
    std::unique_ptr<QtStepRecorder> recorder;
};

TEST_F(StepsDesktopTest, EveryStepBecomesALabelledSlideWithItsMarker) {
    recorder->start();
    ASSERT_TRUE(designer.recording);
    pump(300ms);
    click("save");
    click("report", 1, 2);
    click("search");
    type("hello world");
    pump(1500ms);
    key("ctrl+s");
    click("password");
    type("hunter2");
    click("empty");
    recorder->togglePause();
    click("open");
    type("paused");
    recorder->togglePause();
    click("open", 3);
    key("Escape");
    // The bar's own button adds a step without a click; the click on it is none.
    const QPoint now = recorder->bar()->btnCaptureNow->mapToGlobal(
        recorder->bar()->btnCaptureNow->rect().center());
    places["bar"] = {now.x(), now.y()};
    click("bar");
    EXPECT_TRUE(designer.recording) << "Escape does not stop recording";
    QtOnTestDesktop::desktop->screenshot(home.path() / "recording.png");
    recorder->stop();
    const std::vector<std::string> expected = {
        R"(Left click on "Save" (push button) in "notes.txt - Steps Test")",
        R"(Double click on "report.pdf" (list item) in "notes.txt - Steps Test")",
        R"(Left click on "Search" (text) in "notes.txt - Steps Test")",
        R"(Type "hello world" in "Search" (text))",
        R"(Press Ctrl+S in "notes.txt - Steps Test")",
        R"(Left click on "Password" (password text) in "notes.txt - Steps Test")",
        R"(Type (hidden) in "Password")",
        R"(Left click in "notes.txt - Steps Test")",
        R"(Right click on "Open" (push button) in "notes.txt - Steps Test")",
        R"(Press Esc in "notes.txt - Steps Test")",
        R"(Capture in "notes.txt - Steps Test")",
    };
    ASSERT_TRUE(pumpUntil([&] { return finished(expected.size()); }, 60s))
        << designer.model.count() << " slides";
    EXPECT_EQ(labels(), expected);
    for (const std::string& label : labels())
        EXPECT_EQ(label.find("hunter2"), std::string::npos);

    // The ring is drawn round the press on the shrunk slide; typing has none.
    const double scale = 800.0 / QtOnTestDesktop::desktop->width();
    Picture slide;
    ASSERT_TRUE(designer.presentation.loadPicture(0, slide).ok());
    const ScreenPoint save = places.at("save");
    const int cx = int(save.x * scale), cy = int(save.y * scale);
    int ring = 0;
    for (const auto& [dx, dy] : {std::pair{-18, 0}, {18, 0}, {0, 18}, {0, -18}})
        ring += reddish(slide.pixel(cx + dx, cy + dy));
    EXPECT_GE(ring, 3) << "the marker's ring is not round the press";
    Picture typing;
    ASSERT_TRUE(designer.presentation.loadPicture(3, typing).ok());
    EXPECT_FALSE(reddish(typing.pixel(cx - 18, cy)));
    EXPECT_FALSE(designer.markers[3]);

    // The bar is in no picture: its light yellow is nowhere where it stood.
    const ScreenArea bar = recorder->bar()->screenArea();
    int barColoured = 0, looked = 0;
    for (int y = int(bar.y * scale); y < int((bar.y + bar.height) * scale); ++y)
        for (int x = int(bar.x * scale); x < int((bar.x + bar.width) * scale); ++x, ++looked) {
            const Rgb c = slide.pixel(x, y);
            barColoured += c.r > 240 && c.g > 230 && c.b > 195 && c.b < 230;
        }
    EXPECT_LT(barColoured * 20, looked);
}

TEST_F(StepsDesktopTest, AProgramThatDoesNotAnswerGetsItsTitleAndHidesItsTyping) {
    recorder->start();
    pump(300ms);
    // Stopped, the program answers no accessibility question; its window stays on the screen.
    kill(app, SIGSTOP);
    const auto began = std::chrono::steady_clock::now();
    click("save");
    click("open", 3);
    type("abc");
    key("ctrl+s");
    recorder->stop();
    const std::vector<std::string> expected = {
        R"(Left click in "notes.txt - Steps Test")",
        R"(Right click in "notes.txt - Steps Test")",
        R"(Type (hidden) in "notes.txt - Steps Test")",
        R"(Press Ctrl+S in "notes.txt - Steps Test")",
    };
    const bool done = pumpUntil([&] { return finished(expected.size()); }, 30s);
    kill(app, SIGCONT);
    ASSERT_TRUE(done) << designer.model.count() << " slides";
    EXPECT_EQ(labels(), expected);
    // One question runs out of time; the program is then left alone.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
}

// A title with direction overrides, markup, quotes, line breaks, right-to-left text, CJK,
// emoji and 10,000 characters reaches the label readable, on one line and cut.
TEST_F(StepsDesktopTest, AHostileTitleReadsAsItsTextOnOneLineAndCut) {
    TestDesktop& desktop = *QtOnTestDesktop::desktop;
    desktop.stop(app);
    std::filesystem::remove(layoutFile);
    places.clear();
    const std::string title = "\u202Eevil\u202C <b>Bold</b> & \"quoted\" 'single'\nline\ttab "
                              "\u0645\u0631\u062D\u0628\u0627 \u65E5\u672C\u8A9E \U0001F600 " +
                              std::string(10000, 'x');
    app = desktop.start({kStepsApp, layoutFile.string(), title},
                        {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});
    ASSERT_TRUE(waitUntil([&] { return readLayout(); }, 10s));
    recorder->start();
    pump(300ms);
    click("save");
    recorder->stop();
    ASSERT_TRUE(pumpUntil([&] { return finished(1); }, 30s));
    const std::string label = designer.model.slide(0).label;
    const std::string start = R"(Left click on "Save" (push button) in ")";
    EXPECT_EQ(label.rfind(start, 0), 0u) << label;
    for (const char* part : {"evil <b>Bold</b> & \"quoted\" 'single' line tab ",
                             "\u0645\u0631\u062D\u0628\u0627 \u65E5\u672C\u8A9E \U0001F600 xxx"})
        EXPECT_NE(label.find(part), std::string::npos) << part << " in " << label;
    EXPECT_TRUE(label.ends_with("\u2026\"")) << label;
    EXPECT_LT(label.size(), 300u);
    EXPECT_EQ(label.find("\u202E"), std::string::npos);
    for (const char c : label)
        EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << label;
}

// Clicks at a steady rate through XTest on one spot, the buttons by turns, from a thread of its
// own so that nothing the test program does slows them (xdotool needs about a tenth of a second
// for a move and a click). Raw events carry no position and the recorder asks for it as the
// press arrives, so a storm that also moved the pointer 20 times a second would test the
// scheduler of a loaded machine rather than the recorder.
void clickStorm(const std::string& display, ScreenPoint at, const std::vector<int>& buttons,
                int clicks, std::chrono::milliseconds every) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(at.x),
                        std::int16_t(at.y), 0);
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < clicks; ++i) {
        std::this_thread::sleep_until(began + i * every);
        const auto button = std::uint8_t(buttons[std::size_t(i) % buttons.size()]);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(c);
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

TEST_F(StepsDesktopTest, AClickStormLosesNoStepAndKeepsItsOrder) {
    recorder->start();
    pump(300ms);
    // 20 clicks a second for 10 seconds, left and right by turns: never a double click.
    constexpr int Clicks = 200;
    int mostWaiting = 0;
    bool barShowedBacklog = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int waiting = recorder->recording().waiting() + designer.slides.waiting();
        mostWaiting = std::max(mostWaiting, waiting);
        barShowedBacklog |= recorder->bar()->text().contains(QStringLiteral("waiting"));
    });
    watch.start(20);
    const auto began = std::chrono::steady_clock::now();
    std::atomic<bool> done = false;
    std::thread storm([&] {
        clickStorm(QtOnTestDesktop::desktop->display(), places.at("save"), {1, 3}, Clicks, 50ms);
        done = true;
    });
    // The desktop stays usable meanwhile: the test's own window answers at once.
    std::chrono::milliseconds longestPause{0};
    auto last = std::chrono::steady_clock::now();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const auto now = std::chrono::steady_clock::now();
        longestPause = std::max(longestPause,
                                std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
        last = now;
        std::this_thread::sleep_for(5ms);
    }
    storm.join();
    const auto took = std::chrono::steady_clock::now() - began;
    pump(600ms);
    // Stopping with steps still waiting finishes them.
    recorder->stop();
    ASSERT_TRUE(pumpUntil([&] { return finished(Clicks); }, 240s))
        << designer.model.count() << " slides of " << Clicks;
    watch.stop();
    // In order, each with its button. A program swamped by the storm on a loaded machine may
    // not say in time what was clicked: that step says the window only, as for any program
    // that does not answer.
    const std::vector<std::string> got = labels();
    int named = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const std::string button = i % 2 ? "Right click" : "Left click";
        const std::string window = R"(in "notes.txt - Steps Test")";
        const bool hasName = got[i] == button + R"( on "Save" (push button) )" + window;
        ASSERT_TRUE(hasName || got[i] == button + " " + window)
            << "step " << i + 1 << ": " << got[i];
        named += hasName;
    }
    if (mostWaiting > 1) {
        EXPECT_TRUE(barShowedBacklog) << "the bar never said steps were waiting";
    }
    // The recorder shares the window's thread: each step's grab runs there. On a loaded machine
    // that thread may wait its turn for most of a second; waiting for a capture or for a
    // program's answers would hold it for seconds.
    EXPECT_LT(longestPause, 2500ms) << "recording held up the program's own window";
    std::printf("storm of %d clicks in %.1f s; most steps waiting: %d; longest pause of the "
                "test's window: %lld ms; steps with the control's name: %d\n",
                Clicks, std::chrono::duration<double>(took).count(), mostWaiting,
                static_cast<long long>(longestPause.count()), named);
}

} // namespace
} // namespace parvello::test
