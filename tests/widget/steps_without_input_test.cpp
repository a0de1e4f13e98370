// Recording steps where no program may notice clicks and keys in others (Wayland): the command
// says so plainly, on the bar and in the designer, and every step is a "Capture now".

#include "capture/qt_step_recorder.h"
#include "support/recording_designer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace parvello {
namespace {

// A screen of 640 x 480 in one colour that reports no active window and no window under the
// pointer, so a capture can be of nothing but the whole desktop.
class ScreenOfOneColour final : public ScreenGrabber {
public:
    Result<ScreenArea> virtualScreen() override { return ScreenArea{0, 0, 640, 480}; }
    Status grabArea(const ScreenArea& area, Picture& into) override {
        into = Picture(area.width, area.height);
        into.fill({20, 90, 160});
        return {};
    }
    Result<std::optional<ScreenArea>> activeWindowArea() override {
        return std::optional<ScreenArea>();
    }
    Result<ScreenPoint> pointerPosition() override { return ScreenPoint{10, 10}; }
    Result<std::optional<ScreenArea>> windowAt(ScreenPoint) override {
        return std::optional<ScreenArea>();
    }
};

// Keeps what the recorder delivers. The recording flag follows the recorder's own reports, so the
// test can wait for the end of a recording.
class StepsDesigner final : public test::RecordingDesigner {
public:
    void addStep(RecordedStep step) override { steps.push_back(std::move(step)); }
    void showRecording(bool on, int) override { recording = on; }

    std::vector<RecordedStep> steps;
    bool recording = false;
};

TEST(StepsWithoutDesktopInput, TheBarSaysSoAndCaptureNowMakesTheSteps) {
    // QApplication keeps references to argc and argv, so both have to live as long as it does.
    int argc = 1;
    char name[] = "steps_widget";
    char* argv[] = {name, nullptr};
    // Has to be set before the application is constructed, which is when the platform is chosen.
    // This one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ScreenOfOneColour screen;
    StepsDesigner designer;
    const std::string why = "This desktop does not let programs notice clicks and keys in other "
                            "programs: press Capture now on the bar for each step.";
    // The null pointer means that there is no source of clicks and keys, and the text is the
    // reason to show for it. The recorder refers to the screen and the designer, which are
    // declared earlier and so outlive it.
    QtStepRecorder recorder(screen, nullptr, why, designer);
    EXPECT_FALSE(recorder.canListen());
    recorder.start();
    ASSERT_TRUE(designer.recording);
    // The reason is reported once at the start, word for word.
    EXPECT_EQ(designer.messages, std::vector<std::string>{why});
    EXPECT_TRUE(recorder.bar()->text().contains(QStringLiteral("press Capture now for each step")))
        << recorder.bar()->text().toStdString();
    EXPECT_FALSE(recorder.bar()->btnPause->isVisible()) << "nothing to pause";

    // Two captures and the stop follow each other with no events in between, so stopping must not
    // drop captures that were asked for before it.
    recorder.bar()->btnCaptureNow->click();
    recorder.bar()->btnCaptureNow->click();
    recorder.bar()->btnStop->click();
    QElapsedTimer waited;
    waited.start();
    while (designer.recording && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(designer.recording);
    EXPECT_FALSE(recorder.bar()->isVisible());
    ASSERT_EQ(designer.steps.size(), 2u);
    for (const RecordedStep& step : designer.steps) {
        EXPECT_EQ(step.label, "Capture of the desktop");
        // The pointer has a position, but without a click there is nothing to mark.
        EXPECT_FALSE(step.marker);
        EXPECT_EQ(step.picture.width(), 640);
    }
    // Numbers start at 1 and follow the order of the presses.
    EXPECT_EQ(designer.steps[1].number, 2);
}

} // namespace
} // namespace parvello
