// An arrow drawn on a picture in the editor as a user does it, on a real X11 desktop: the arrow
// tool from its key, a drag with the mouse, then Ctrl+S and a name in the file dialog. The saved
// file holds the arrow.

#include "imaging/codec.h"
#include "support/designer_keys.h"
#include "support/solid_picture.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProgram = PARVELLO_BIN_DIR "/parvello";

TEST(AnnotateDesktop, AnArrowDrawnWithTheMouseIsInTheSavedPicture) {
    TestDesktop desktop(TestDesktop::Options{1280, 900, true, false});
    TempDir home;
    std::filesystem::create_directories(home / "config" / "parvello");
    std::filesystem::create_directories(home / "run");
    ::chmod((home / "run").c_str(), 0700);
    std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
    // Red arrows, 6 wide, from the settings the tool bar keeps.
    std::ofstream(home / "config" / "parvello" / "parvello.ini")
        << "[Annotate]\nColour=$000000FF\nWidth=6\n";
    // A picture larger than the middle of the window, so the drag stays on it.
    const auto picture = home / "plain.png";
    ASSERT_TRUE(writePictureFile(picture, solidPicture(700, 420, {255, 255, 255})).ok());
    const std::vector<std::string> environment = {"HOME=" + home.path().string(),
                                                  "XDG_CONFIG_HOME=" + (home / "config").string(),
                                                  "XDG_RUNTIME_DIR=" + (home / "run").string()};
    desktop.start({kProgram, picture.string()}, environment);
    const unsigned long editor = desktop.waitForWindow("^Parvello Image Editor$");
    ASSERT_NE(editor, 0u) << "no editor window";
    std::this_thread::sleep_for(500ms);

    pressKeys(desktop, editor, {"a"});
    const WindowGeometry g = desktop.windowGeometry(editor);
    ASSERT_GT(g.width, 600);
    // The picture sits in the middle of the view, which fills most of the window.
    const int cx = g.x + g.width / 2;
    const int cy = g.y + g.height / 2 + 20;
    const auto at = [&](int dx, int dy) {
        desktop.run(
            {"xdotool", "mousemove", "--sync", std::to_string(cx + dx), std::to_string(cy + dy)});
    };
    at(-150, 60);
    desktop.run({"xdotool", "mousedown", "1"});
    for (int step = 1; step <= 10; ++step)
        at(-150 + 30 * step, 60 - 12 * step);
    desktop.run({"xdotool", "mouseup", "1"});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(
        desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / "annotate-arrow.png"));

    // Save through the file dialog, under a new name: the first Save asks for one.
    const auto saved = home / "annotated.png";
    pressKeys(desktop, editor, {"ctrl+s"});
    const unsigned long dialog = desktop.waitForWindow("^Save as$", 10s);
    ASSERT_NE(dialog, 0u) << "no save dialog";
    desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(dialog)});
    desktop.run({"xdotool", "key", "ctrl+a"});
    typeText(desktop, saved.string());
    desktop.run({"xdotool", "key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(saved); }, 10s)) << "nothing saved";
    std::this_thread::sleep_for(500ms);

    auto file = readPictureFile(saved);
    ASSERT_TRUE(file.ok());
    // The red pixels span the arrow: 300 across, 120 up, the head at the upper right.
    int left = file->width(), right = -1, top = file->height(), bottom = -1, count = 0;
    for (int y = 0; y < file->height(); ++y)
        for (int x = 0; x < file->width(); ++x) {
            const Rgb c = file->pixel(x, y);
            if (c.r > 200 && c.g < 80 && c.b < 80) {
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GT(count, 300 * 4) << "no arrow in the saved picture";
    EXPECT_NEAR(right - left, 300, 40);
    EXPECT_NEAR(bottom - top, 120, 40);
    // The head is broader than the line: more red near the upper-right end than at the tail.
    const auto redAround = [&](int x0, int y0) {
        int n = 0;
        for (int y = y0 - 20; y <= y0 + 20; ++y)
            for (int x = x0 - 20; x <= x0 + 20; ++x)
                if (x >= 0 && y >= 0 && x < file->width() && y < file->height()) {
                    const Rgb c = file->pixel(x, y);
                    n += c.r > 200 && c.g < 80 && c.b < 80 ? 1 : 0;
                }
        return n;
    };
    EXPECT_GT(redAround(right - 15, top + 10), redAround(left + 15, bottom - 10) * 3 / 2);
}

} // namespace
} // namespace parvello::test
