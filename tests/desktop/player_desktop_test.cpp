// parvello-play on a real X11 desktop with a window manager: a self-running presentation made
// by parvello-tool started without argument, its slides on screen, the keys, full screen, and
// the messages of files it cannot show.

#include "imaging/codec.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPlayer = PARVELLO_BIN_DIR "/parvello-play";
constexpr const char* kTool = PARVELLO_BIN_DIR "/parvello-tool";
constexpr const char* kTitle = "^Norvane Slide Show$";
constexpr int kToolBarHeight = 32;

const Rgb kRed{220, 30, 30};
const Rgb kGreen{30, 200, 60};
const Rgb kBlue{40, 60, 210};

class PlayerDesktopTest : public ::testing::Test {
protected:
    PlayerDesktopTest() : desktop(TestDesktop::Options{1024, 768, true, false}) {
        std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
    }

    std::string solid(const std::string& name, Rgb colour, int width, int height) {
        Picture picture(width, height);
        picture.fill(colour);
        const auto path = dir / name;
        EXPECT_TRUE(writePictureFile(path, picture).ok());
        return path.string();
    }

    // A self-running show of three solid slides; compressed blocks keep the colours exact.
    std::filesystem::path makeShow(const std::string& duration) {
        const std::string red = solid("red.png", kRed, 300, 200);
        const std::string green = solid("green.png", kGreen, 200, 150);
        const std::string blue = solid("blue.png", kBlue, 250, 180);
        const auto show = dir / "show.exe";
        const CommandResult made = desktop.run({kTool, "make", show.string(), "--compressed",
                                                "--duration", duration, red, green, blue});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return show;
    }

    // The colour at a point of the window's picture area (its middle by default), from a
    // screenshot.
    Rgb pictureColour(unsigned long window, const std::string& shotName, int x = -1, int y = -1) {
        const WindowGeometry g = desktop.windowGeometry(window);
        const auto png = std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / shotName;
        if (!desktop.screenshot(png))
            return {};
        auto shot = readPictureFile(png);
        if (!shot)
            return {};
        return shot->pixel(g.x + (x < 0 ? g.width / 2 : x),
                           g.y + (y < 0 ? (g.height - kToolBarHeight) / 2 : y));
    }

    // The visible windows with the player's title, oldest first.
    std::vector<unsigned long> playerWindows() {
        std::istringstream ids(
            desktop.run({"xdotool", "search", "--onlyvisible", "--name", kTitle}).output);
        std::vector<unsigned long> found;
        // xdotool mixes warnings about the X server into its output: only ids count.
        for (std::string id; std::getline(ids, id);)
            if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos)
                found.push_back(std::stoul(id));
        std::sort(found.begin(), found.end());
        return found;
    }

    bool showsColour(unsigned long window, Rgb colour, const std::string& shotName) {
        return waitUntil([&] { return pictureColour(window, shotName) == colour; }, 5s);
    }

    void key(unsigned long window, const std::string& name) {
        desktop.run({"xdotool", "key", "--window", std::to_string(window), name});
    }

    TempDir dir;
    TestDesktop desktop;
};

TEST_F(PlayerDesktopTest, ASelfRunningShowPlaysItselfAndTheKeysMoveIt) {
    const auto show = makeShow("20");
    const pid_t player = desktop.start({show.string()});
    const unsigned long window = desktop.waitForWindow(kTitle);
    ASSERT_NE(window, 0u) << "the self-running show opened no window";
    EXPECT_TRUE(showsColour(window, kRed, "player-first.png")) << "slide 1 is not on screen";

    key(window, "Right");
    EXPECT_TRUE(showsColour(window, kGreen, "player-right.png"));
    key(window, "End");
    EXPECT_TRUE(showsColour(window, kBlue, "player-end.png"));
    key(window, "Left");
    EXPECT_TRUE(showsColour(window, kGreen, "player-left.png"));
    key(window, "Home");
    EXPECT_TRUE(showsColour(window, kRed, "player-home.png"));

    // Space plays from the first slide, a fifth of a second each, and stops on the last.
    key(window, "space");
    EXPECT_TRUE(showsColour(window, kBlue, "player-played.png"));

    // F11 fills the screen, Escape gives the window back.
    key(window, "F11");
    EXPECT_TRUE(
        waitUntil([&] { return desktop.windowGeometry(window).width == desktop.width(); }, 5s));
    EXPECT_TRUE(showsColour(window, kBlue, "player-full-screen.png"));
    key(window, "Escape");
    EXPECT_TRUE(
        waitUntil([&] { return desktop.windowGeometry(window).width < desktop.width(); }, 5s));

    desktop.run({"xdotool", "windowclose", std::to_string(window)});
    EXPECT_EQ(desktop.wait(player, 5s), 0);
}

TEST_F(PlayerDesktopTest, AFileThatIsNoPresentationIsNamedAndShowsNothing) {
    const auto plain = dir / "notes.txt";
    {
        std::ofstream out(plain);
        out << "not a presentation at all";
    }
    const auto empty =
        std::filesystem::path(PARVELLO_TEST_DATA) / "presentation" / "malformed" / "no-slides.pvs";
    struct Row {
        std::filesystem::path file;
        std::string message;
        int exitCode; // -1: the player stays open with an empty window
    };
    const Row rows[] = {
        {plain, "The file isn't QVX", -1},
        {dir / "gone.pvs", "Cannot open file " + (dir / "gone.pvs").string(), -1},
        {empty, "The file is empty", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.filename().string());
        CommandResult result;
        std::thread runner([&] { result = desktop.run({kPlayer, row.file.string()}, 15s); });
        // The empty window and the message box above it, which carries the same title.
        std::vector<unsigned long> found;
        waitUntil([&] { return (found = playerWindows()).size() >= 2; }, 10s);
        EXPECT_EQ(found.size(), 2u) << "no message appeared";
        if (found.size() == 2) {
            EXPECT_EQ(pictureColour(found.front(), "player-refused.png", 5, 5),
                      (Rgb{240, 240, 240}))
                << "the refused file's window is not empty";
            const std::string box = std::to_string(found.back());
            EXPECT_TRUE(waitUntil(
                [&] {
                    desktop.run({"xdotool", "key", "--window", box, "Return"});
                    return playerWindows().size() < 2;
                },
                5s))
                << "Return did not close the message";
        }
        if (row.exitCode < 0 && !found.empty())
            desktop.run({"xdotool", "windowclose", std::to_string(found.front())});
        runner.join();
        EXPECT_NE(result.output.find(row.message), std::string::npos) << result.output;
        EXPECT_EQ(result.exitCode, row.exitCode < 0 ? 0 : row.exitCode);
    }
}

} // namespace
} // namespace parvello::test
