#include "imaging/codec.h"
#include "instance/instance_client.h"
#include "instance/runtime_folder.h"
#include "presentation/add_slide.h"
#include "presentation/presentation_file.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* Designer = PARVELLO_BIN_DIR "/parvello";
// A colour found nowhere else on the test desktop.
constexpr Rgb Teal{0, 200, 120};

// A designer of its own: private runtime and settings folders (passed on to every program the
// desktop starts), with the start-up notice switched off.
class DesignerInstance : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
        std::filesystem::create_directories(config / "parvello");
        std::ofstream(config / "parvello" / "parvello.ini") << "[Startup]\nshow=0\n";
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    }

    Status request(std::string_view line) {
        return sendInstanceRequest(designerSocketPath(runtime.path()), line);
    }

    // Starts the first designer and waits until it answers on its socket.
    pid_t startDesigner() {
        const pid_t designer = desktop.start({Designer});
        // An empty request is answered and otherwise ignored.
        EXPECT_TRUE(waitUntil([&] { return bool(request("")); }, 20s))
            << "the designer never answered on its socket";
        return designer;
    }

    bool running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

    TempDir runtime;
    TempDir config;
    TestDesktop desktop;
};

TEST_F(DesignerInstance, ASecondStartEndsAndBringsTheHiddenDesignerToTheFront) {
    const pid_t first = startDesigner();
    // With a notification area the designer starts hidden.
    EXPECT_EQ(desktop.waitForWindow("Parvello Designer", 1s), 0u);

    const CommandResult second = desktop.run({Designer}, 15s);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(desktop.waitForWindow("Parvello Designer", 10s), 0u)
        << "the running designer did not come to the front";
    EXPECT_TRUE(running(first));

    std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
    EXPECT_TRUE(desktop.screenshot(PARVELLO_SCREENSHOT_DIR "/instance_activated.png"));
    desktop.stop(first);
}

int tealPixels(const Picture& screen) {
    int count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            count += screen.pixel(x, y) == Teal;
    return count;
}

// A presentation of one small teal slide.
std::filesystem::path tealPresentation(const TempDir& dir) {
    Picture teal(64, 48);
    teal.fill(Teal);
    Presentation presentation;
    EXPECT_TRUE(AddSlideFromView(presentation, teal, AddSlideSettings{}));
    const auto path = dir / "teal show.pvs";
    EXPECT_TRUE(SavePresentationFile(presentation, path, {}));
    return path;
}

// Waits until a small teal slide shows unscaled in the slide column, keeping the last
// screenshot under `name`.
bool tealSlideShown(TestDesktop& desktop, const std::string& name) {
    const auto shot = std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / name;
    std::filesystem::create_directories(shot.parent_path());
    return waitUntil(
        [&] {
            if (!desktop.screenshot(shot))
                return false;
            const auto screen = readPictureFile(shot);
            return screen && tealPixels(*screen) >= 64 * 48;
        },
        15s);
}

TEST_F(DesignerInstance, TheClipboardRequestAddsTheClipboardPictureAsASlide) {
    TempDir pictures;
    Picture teal(64, 48);
    teal.fill(Teal);
    const auto png = pictures / "teal.png";
    ASSERT_TRUE(writePictureFile(png, teal));
    // In the foreground, xclip serves the clipboard until another program takes it over.
    const pid_t clipboard = desktop.start(
        {"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png.string()});
    ASSERT_TRUE(waitUntil(
        [&] {
            return desktop.run({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"})
                       .output.find("image/png") != std::string::npos;
        },
        10s));
    const pid_t designer = startDesigner();

    // A request in the wrong case is answered but leaves the clipboard alone.
    ASSERT_TRUE(request("AddFromClip"));
    EXPECT_FALSE(waitUntil([&] { return !running(clipboard); }, 1500ms));

    // The designer reads the picture and then empties the clipboard, which ends xclip.
    ASSERT_TRUE(request("1"));
    EXPECT_EQ(desktop.wait(clipboard, 10s), 0) << "the designer did not take the clipboard";

    ASSERT_TRUE(request("activate"));
    ASSERT_NE(desktop.waitForWindow("Parvello Designer", 10s), 0u);
    EXPECT_TRUE(tealSlideShown(desktop, "instance_clipboard.png"))
        << "no slide of the clipboard picture";
    desktop.stop(designer);
}

TEST_F(DesignerInstance, APresentationOnTheCommandLineOpensInANewDesigner) {
    TempDir files;
    const auto show = tealPresentation(files);
    const pid_t designer = desktop.start({Designer, show.string()});
    EXPECT_NE(desktop.waitForWindow("Parvello Designer", 20s), 0u);
    EXPECT_TRUE(tealSlideShown(desktop, "open_presentation_new.png"));
    // It is the designer, so it holds the guard: a plain start now only brings it forward.
    EXPECT_EQ(desktop.run({Designer}, 15s).exitCode, 0);
    EXPECT_TRUE(running(designer));
    desktop.stop(designer);
}

TEST_F(DesignerInstance, APresentationOnTheCommandLineIsHandedToTheRunningDesigner) {
    TempDir files;
    const auto show = tealPresentation(files);
    const pid_t first = startDesigner();
    EXPECT_EQ(desktop.waitForWindow("Parvello Designer", 1s), 0u);

    const CommandResult second = desktop.run({Designer, show.string()}, 15s);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(desktop.waitForWindow("Parvello Designer", 10s), 0u);
    EXPECT_TRUE(tealSlideShown(desktop, "open_presentation_handed_over.png"));
    EXPECT_TRUE(running(first));
    desktop.stop(first);
}

} // namespace
} // namespace parvello::test
