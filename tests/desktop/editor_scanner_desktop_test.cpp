// The editor's scanner commands on a real X11 desktop with the SANE test backend as the scanner:
// the choice is remembered in the settings file, "Acquire" replaces the picture, and without a
// scanner the window says so instead of hanging.

#include "imaging/codec.h"
#include "support/designer_keys.h"
#include "support/solid_picture.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProgram = PARVELLO_BIN_DIR "/parvello";

class EditorScannerDesktopTest : public ::testing::Test {
protected:
    EditorScannerDesktopTest() : desktop(TestDesktop::Options{1280, 900, true, false}) {
        std::filesystem::create_directories(home / "config" / "parvello");
        std::filesystem::create_directories(home / "run");
        ::chmod((home / "run").c_str(), 0700);
        std::filesystem::create_directories(home / "sane");
        std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
        EXPECT_TRUE(writePictureFile(home / "red.png", solidPicture(60, 60, {230, 0, 0})).ok());
    }
    std::vector<std::string> environment() const {
        return {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                "XDG_RUNTIME_DIR=" + (home / "run").string(),
                "SANE_CONFIG_DIR=" + (home / "sane").string()};
    }
    unsigned long startEditor() {
        desktop.start({kProgram, (home / "red.png").string()}, environment());
        return desktop.waitForWindow("^Parvello Image Editor$");
    }
    std::string settings() const {
        std::ifstream file(home / "config" / "parvello" / "parvello.ini");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The colour on screen at the middle of a window.
    Rgb middleOf(unsigned long window) {
        const WindowGeometry g = desktop.windowGeometry(window);
        const auto shot = std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / "editor-scanner.png";
        EXPECT_TRUE(desktop.screenshot(shot));
        auto screen = readPictureFile(shot);
        if (!screen)
            return {};
        return screen->pixel(g.x + g.width / 2, g.y + g.height / 2);
    }

    TempDir home;
    TestDesktop desktop;
};

TEST_F(EditorScannerDesktopTest, SelectScannerRemembersTheChoiceAndAcquireScansFromIt) {
    std::ofstream(home / "sane" / "dll.conf") << "test\n";
    const unsigned long editor = startEditor();
    ASSERT_NE(editor, 0u);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(middleOf(editor), (Rgb{230, 0, 0}));

    // "&Select scanner" is the first item of "&File"; the test backend offers test:0 and test:1.
    pressKeys(desktop, editor, {"alt+f", "Return"});
    const unsigned long chooser = desktop.waitForWindow("^Select scanner$", 15s);
    ASSERT_NE(chooser, 0u) << "no scanner list";
    EXPECT_TRUE(desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) /
                                   "editor-select-scanner.png"));
    pressKeys(desktop, chooser, {"Down", "Return"});
    EXPECT_TRUE(
        waitUntil([&] { return settings().find("Device=test:1") != std::string::npos; }, 5s))
        << settings();

    // "&Acquire", the second item: the test device's page (a black dot with the backend's
    // defaults) replaces the red picture.
    pressKeys(desktop, editor, {"alt+f", "Down", "Return"});
    EXPECT_TRUE(waitUntil(
        [&] {
            return middleOf(editor) != Rgb{230, 0, 0};
        },
        30s))
        << "the scanned page never showed";
}

TEST_F(EditorScannerDesktopTest, AcquireWithoutAScannerSaysSo) {
    std::ofstream(home / "sane" / "dll.conf") << "\n";
    const unsigned long editor = startEditor();
    ASSERT_NE(editor, 0u);
    pressKeys(desktop, editor, {"alt+f", "Down", "Return"});
    // The message box carries the editor's title: two visible windows of that name.
    const auto windows = [&] {
        const std::string found =
            desktop.run({"xdotool", "search", "--onlyvisible", "--name", "^Parvello Image Editor$"})
                .output;
        return std::count(found.begin(), found.end(), '\n');
    };
    EXPECT_TRUE(waitUntil([&] { return windows() >= 2; }, 15s)) << "no message box";
    EXPECT_TRUE(desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) /
                                   "editor-no-scanner.png"));
}

TEST_F(EditorScannerDesktopTest, ColorAdjustOpensThePreviewsDialog) {
    const unsigned long editor = startEditor();
    ASSERT_NE(editor, 0u);
    // "Color &Adjust..." is the first item of "&Image".
    pressKeys(desktop, editor, {"alt+i", "Return"});
    const unsigned long previews = desktop.waitForWindow("^Previews$", 15s);
    ASSERT_NE(previews, 0u) << "no effect dialog";
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(
        desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / "editor-previews.png"));
    pressKeys(desktop, previews, {"Escape"});
    EXPECT_TRUE(waitUntil([&] { return desktop.waitForWindow("^Previews$", 100ms) == 0; }, 5s));
}

} // namespace
} // namespace parvello::test
