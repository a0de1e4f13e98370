// parvello-play on a real X11 desktop with a window manager: a self-running presentation made
// by parvello-tool started without argument, its slides on screen, the keys, full screen, and
// the messages of files it cannot show.

#include "imaging/codec.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <tuple>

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

    void key(unsigned long window, const std::string& name) { desktop.key(window, name); }

    void click(unsigned long window, int x, int y) {
        desktop.run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                     std::to_string(y), "click", "1"});
    }

    // A window's own pixels, from its own picture.
    std::optional<Picture> windowPicture(unsigned long window, const std::string& shotName) {
        const auto png = std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / shotName;
        if (desktop.run({"import-im6.q16", "-window", std::to_string(window), png.string()})
                .exitCode != 0)
            return std::nullopt;
        auto picture = readPictureFile(png);
        if (!picture)
            return std::nullopt;
        return std::move(*picture);
    }

    // The message box the player shows for a file, as a picture; the player is ended after.
    std::optional<Picture> messageFor(const std::filesystem::path& file,
                                      const std::string& shotName) {
        const pid_t player = desktop.start({kPlayer, file.string()});
        std::vector<unsigned long> found;
        waitUntil([&] { return (found = playerWindows()).size() >= 2; }, 20s);
        std::optional<Picture> box;
        if (found.size() == 2)
            box = windowPicture(found.back(), shotName);
        desktop.stop(player);
        waitUntil([&] { return playerWindows().empty(); }, 5s);
        return box;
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

    // P plays from the first slide, a fifth of a second each, and stops on the last.
    key(window, "p");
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

TEST_F(PlayerDesktopTest, RemoteKeysAndAClickMoveAtOnceAndQQuits) {
    // Ten seconds a slide: only the keys move the show here.
    const auto show = makeShow("1000");
    const pid_t player = desktop.start({show.string()});
    const unsigned long window = desktop.waitForWindow(kTitle);
    ASSERT_NE(window, 0u) << "the self-running show opened no window";
    ASSERT_TRUE(showsColour(window, kRed, "player-keys-first.png"));

    const struct {
        const char* key; // empty: a click on the slide
        Rgb shows;
    } steps[] = {
        {"space", kGreen}, {"Next", kBlue}, {"Prior", kGreen}, {"BackSpace", kRed}, {"", kGreen},
    };
    for (const auto& step : steps) {
        if (*step.key)
            key(window, step.key);
        else
            click(window, 40, 40);
        EXPECT_TRUE(
            showsColour(window, step.shows,
                        std::string("player-keys-") + (*step.key ? step.key : "click") + ".png"))
            << (*step.key ? step.key : "a click on the slide");
    }
    key(window, "q");
    EXPECT_EQ(desktop.wait(player, 5s), 0) << "Q did not end the player";
}

TEST_F(PlayerDesktopTest, ASlideLargerThanAnyScreenIsShownAndFitsIntoTheWindowOnRequest) {
    // The slide the tool writes at its own size, in four coloured quarters with white in the
    // middle.
    constexpr int Width = 9000;
    constexpr int Height = 8000;
    Picture picture(Width, Height);
    const Rgb quarters[] = {kRed, kGreen, kBlue, Rgb{230, 200, 40}};
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y,
                             std::abs(x - Width / 2) < 300 && std::abs(y - Height / 2) < 300
                                 ? Rgb{255, 255, 255}
                                 : quarters[(y >= Height / 2 ? 2 : 0) + (x >= Width / 2 ? 1 : 0)]);
    // BMP: quick to write and read; the tool reads it a piece at a time.
    ASSERT_TRUE(writePictureFile(dir / "big.bmp", picture).ok());
    picture = Picture();
    const auto show = dir / "big.exe";
    const CommandResult made = desktop.run(
        {kTool, "make", show.string(), "--no-shrink", "--compressed", (dir / "big.bmp").string()},
        300s);
    ASSERT_EQ(made.exitCode, 0) << made.output;

    const pid_t player = desktop.start({show.string()});
    const unsigned long window = desktop.waitForWindow(kTitle);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(waitUntil(
        [&] {
            return pictureColour(window, "player-big.png") == Rgb{255, 255, 255};
        },
        120s))
        << "the middle of the slide is not on screen";
    EXPECT_EQ(playerWindows().size(), 1u) << "a message appeared for a slide the tool wrote";

    // Fitted, every quarter shows; the fit button shows that it is down.
    key(window, "f");
    const WindowGeometry g = desktop.windowGeometry(window);
    const int areaHeight = g.height - kToolBarHeight;
    // 9000 x 8000 in the picture area keeps the area's height and its proportions.
    const int shownWidth = areaHeight * Width / Height;
    const int left = (g.width - shownWidth) / 2;
    const auto at = [&](int x, int y, const std::string& shot) {
        return pictureColour(window, shot, left + x * shownWidth / 4, y * areaHeight / 4);
    };
    EXPECT_TRUE(waitUntil([&] { return at(1, 1, "player-big-fitted.png") == kRed; }, 120s));
    EXPECT_EQ(at(3, 1, "player-big-fitted.png"), kGreen);
    EXPECT_EQ(at(1, 3, "player-big-fitted.png"), kBlue);
    EXPECT_EQ(at(3, 3, "player-big-fitted.png"), (Rgb{230, 200, 40}));
    const auto bar = windowPicture(window, "player-big-fit-button.png");
    ASSERT_TRUE(bar.has_value());
    EXPECT_EQ(bar->pixel(36, areaHeight + 8), (Rgb{200, 216, 240})) << "the fit button is not down";

    // The button gives the slide its own size again.
    click(window, 40, areaHeight + 16);
    EXPECT_TRUE(waitUntil(
        [&] {
            return pictureColour(window, "player-big-again.png") == Rgb{255, 255, 255};
        },
        120s));
    desktop.run({"xdotool", "windowclose", std::to_string(window)});
    EXPECT_EQ(desktop.wait(player, 5s), 0);
}

TEST_F(PlayerDesktopTest, MessagesShowNamesAsTheyAreWritten) {
    // Files that do not exist: the message names them. A name drawn byte by byte would be
    // wider than the same name in plain letters, and everything after it would move.
    const struct {
        std::string name;
        std::string plain; // as many characters, in ASCII
        bool glyphsDiffer; // whether the two names look alike but for a few dots
    } rows[] = {
        {"Präsentation für Jürgen.pvs", "Prasentation fur Jurgen.pvs", false},
        {"Юрий 日本.pvs", "???? ??.pvs", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.plain);
        const auto written = messageFor(dir / row.name, "player-name-written.png");
        const auto plain = messageFor(dir / row.plain, "player-name-plain.png");
        ASSERT_TRUE(written && plain) << "no message appeared";
        ASSERT_EQ(std::tuple(written->width(), written->height()),
                  std::tuple(plain->width(), plain->height()))
            << "the name takes more room than its characters";
        int differing = 0;
        int ink = 0;
        for (int y = 0; y < plain->height(); ++y)
            for (int x = 0; x < plain->width(); ++x) {
                differing += written->pixel(x, y) != plain->pixel(x, y);
                ink += plain->pixel(x, y) == Rgb{0, 0, 0};
            }
        EXPECT_GT(ink, 200) << "the message has no text";
        EXPECT_GT(differing, 0) << "the characters are drawn as the plain ones";
        if (!row.glyphsDiffer) {
            EXPECT_LT(differing, 40) << "more than the accents differ";
        }
    }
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
            EXPECT_TRUE(waitUntil(
                [&] {
                    desktop.key(found.back(), "Return");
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
