// The show player on a real X11 desktop with a window manager: it covers the screen, shows the
// slide in the middle on the background colour with the tool bar at the bottom, and answers
// keys pressed through the X server.

#include "designer/designer_window.h"
#include "designer/slide_list_model.h"
#include "imaging/codec.h"
#include "playback/show/show_player.h"
#include "settings/ini_file.h"
#include "support/solid_picture.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"
#include "widget/fake_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

// The test desktop is made this size and the player's geometry is later compared with it, so
// changing either number moves the sampled points as well.
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;

// One desktop and one QApplication serve the whole suite, as a process can hold only a single
// QApplication at a time. Keys go out through xdotool and come back as X events to the player in
// this same process.
class ShowPlayerOnDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        desktop = new TestDesktop(TestDesktop::Options{ScreenWidth, ScreenHeight, true, false});
        // Qt chooses its platform plugin and display while QApplication is constructed, so the
        // environment must be set first. The final 1 replaces values inherited from the caller's
        // session.
        setenv("DISPLAY", desktop->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_SESSION_TYPE", "x11", 1);
        application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        // The application goes first, so that it is finished with the display before the desktop
        // object is destroyed.
        delete application;
        delete desktop;
    }

    // Each call takes a new screenshot over the file of that name. An unreadable picture fails the
    // test but returns a default Rgb, so the error result is never dereferenced.
    Rgb screenPixel(const std::string& shot, int x, int y) {
        const auto path = std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / shot;
        EXPECT_TRUE(desktop->screenshot(path));
        auto picture = readPictureFile(path);
        EXPECT_TRUE(picture.ok());
        return picture.ok() ? picture->pixel(x, y) : Rgb{};
    }
    void key(const std::string& name) {
        desktop->run({"xdotool", "key", "--clearmodifiers", name});
        // qWait runs the event loop, which a plain sleep would not, so the player can handle the
        // key before the next check.
        QTest::qWait(300);
    }

    static inline TestDesktop* desktop = nullptr;
    static inline QApplication* application = nullptr;
    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static inline int argc = 1;
    static inline char name[] = "show_player_test";
    static inline char* argv[] = {name, nullptr};
};

TEST_F(ShowPlayerOnDesktop, CoversTheScreenAndAnswersKeys) {
    TempDir dir;
    const Rgb colours[] = {{200, 40, 40}, {40, 160, 60}};
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        const auto path = dir / ("slide" + std::to_string(i + 1) + ".png");
        ASSERT_TRUE(writePictureFile(path, solidPicture(800, 600, colours[i])).ok());
        files.append(QString::fromStdString(path.string()));
    }
    // Settings and dialogs are declared before the designer and so are destroyed after it.
    IniFile settings(dir / "parvello.ini");
    FakeDialogs dialogs;
    DesignerWindow designer(DesignerServices{settings,
                                             dialogs,
                                             nullptr,
                                             dir / "parvello-play",
                                             QString(),
                                             false,
                                             nullptr,
                                             nullptr,
                                             {},
                                             {}});
    designer.show();
    designer.addFiles(files);
    ASSERT_EQ(designer.model().count(), 2);

    designer.findChild<QAction*>("ToolButton18Action")->trigger();
    ShowPlayer* player = designer.showPlayer();
    // xdotool sends keys to the focused window, so the player must be active before the first one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(player));
    QTest::qWait(500);
    EXPECT_EQ(player->geometry(), QRect(0, 0, ScreenWidth, ScreenHeight));
    ASSERT_NE(desktop->waitForWindow("^Parvello\\. Play Show$"), 0u);

    // The slide area is the screen above the 37-pixel tool bar.
    const int middleY = (ScreenHeight - 37) / 2;
    // The sampled point is (512, 365), as (768 - 37) / 2 rounds down to 365.
    EXPECT_TRUE(
        nearColour(screenPixel("show-player-first.png", ScreenWidth / 2, middleY), colours[0], 8));
    // Even enlarged to the full 731 rows, an 800 by 600 slide is about 975 wide and leaves 24
    // columns at each side, so x = 20 misses it.
    const Rgb margin = screenPixel("show-player-first.png", 20, 20);
    EXPECT_FALSE(nearColour(margin, colours[0], 8)) << "the background shows around the slide";

    key("Right");
    EXPECT_EQ(player->sequence().current(), 1);
    EXPECT_TRUE(
        nearColour(screenPixel("show-player-second.png", ScreenWidth / 2, middleY), colours[1], 8));
    key("shift+Left");
    EXPECT_EQ(player->sequence().current(), 0);
    // A presentation remote's keys and a click on the slide, as the other players take them.
    const struct {
        const char* key; // empty: a click on the slide
        int current;
    } steps[] = {{"Next", 1}, {"Prior", 0}, {"space", 1}, {"BackSpace", 0}, {"", 1}};
    // Each expected index builds on the step before, starting from 0, so the entries can't be
    // reordered freely.
    for (const auto& step : steps) {
        if (*step.key) {
            key(step.key);
        } else {
            desktop->run({"xdotool", "mousemove", "100", "100", "click", "1"});
            QTest::qWait(300);
        }
        EXPECT_EQ(player->sequence().current(), step.current)
            << (*step.key ? step.key : "a click on the slide");
    }
    key("Escape");
    EXPECT_TRUE(player->isVisible()) << "Escape does not close the player";
    // The same pointer is read after closing, so the player must be hidden rather than deleted.
    key("x");
    EXPECT_FALSE(player->isVisible());
}

} // namespace
} // namespace parvello::test
