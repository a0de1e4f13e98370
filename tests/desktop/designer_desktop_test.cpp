// The designer on a real X11 desktop: the notification-area icon and its menu, the start-up
// notice, the clipboard, a scanner and the add dialog. The window
// manager is left out: the test configuration of openbox swallows clicks on client windows.

#include "imaging/codec.h"
#include "presentation/presentation_reader.h"
#include "support/designer_keys.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

// The built program runs as a process of its own, so the tests see it only through its windows,
// files, clipboard and exit code.
constexpr const char* kProgram = PARVELLO_BIN_DIR "/parvello";

class DesignerDesktopTest : public ::testing::Test {
protected:
    // Starts a 1280 x 900 desktop with a window manager and, unless `tray` is false, a
    // notification area. The directories must exist before a test starts the program, because its
    // environment points at them.
    explicit DesignerDesktopTest(bool tray = true)
        : desktop(TestDesktop::Options{1280, 900, true, tray}) {
        std::filesystem::create_directories(home / "config");
        std::filesystem::create_directories(runtime());
        // A runtime directory has to be accessible to its owner alone; Qt complains about wider
        // permissions.
        chmod(runtime().c_str(), 0700);
        std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
    }

    std::filesystem::path runtime() const { return home / "run"; }
    std::filesystem::path settingsFile() const {
        return home / "config" / "parvello" / "parvello.ini";
    }
    // Settings, runtime files and scanner configuration all point into the temporary home, so a
    // test neither reads nor changes those of the user running it. The sane directory exists only
    // in the scanner test.
    std::vector<std::string> environment() const {
        return {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                "XDG_RUNTIME_DIR=" + runtime().string(),
                "SANE_CONFIG_DIR=" + (home / "sane").string()};
    }
    // Has to run before the designer starts. It replaces the whole settings file, so nothing else
    // stored there survives.
    void skipNotice() {
        std::filesystem::create_directories(settingsFile().parent_path());
        std::ofstream(settingsFile()) << "[Startup]\nshow=0\n";
    }
    pid_t startDesigner() { return desktop.start({kProgram}, environment()); }

    std::optional<Point> trayIcon() { return designerTrayIcon(desktop); }
    Point waitForTrayIcon() { return waitForDesignerTrayIcon(desktop); }
    // Waits up to 300 ms for the window, so a "no" costs that long. Callers that expect a change
    // wrap this in waitUntil().
    bool designerVisible() { return desktop.waitForWindow("^Parvello Designer$", 300ms) != 0; }
    void doubleClickIcon() {
        // The position is looked up for each double-click, because the panel can still move the
        // icon.
        const Point at = waitForTrayIcon();
        desktop.run({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click",
                     "--repeat", "2", "--delay", "80", "1"});
    }
    // Shows the hidden designer as a user does, double-clicking again when the first double-click
    // went to an icon the notification area was still placing.
    bool showThroughIcon() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            doubleClickIcon();
            if (waitUntil([&] { return designerVisible(); }, 5s))
                return true;
        }
        return false;
    }
    // The letter is the mnemonic of a menu entry: the tests use h to hide, x to exit, p to paste,
    // a to acquire and v to view or edit.
    void trayMenu(const std::string& letter) { pickFromDesignerTrayMenu(desktop, letter); }
    void keys(unsigned long window, const std::vector<std::string>& sequence) {
        // Keys go to the focused window, so the focus must have arrived first. The pause after
        // each key gives a menu or dialog time to open before the next one.
        desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(window)});
        for (const std::string& key : sequence) {
            desktop.run({"xdotool", "key", "--clearmodifiers", key});
            std::this_thread::sleep_for(150ms);
        }
    }
    void type(const std::string& text) { desktop.run({"xdotool", "type", "--delay", "20", text}); }
    // Saves the designer's slides through the save dialog and returns how many the file holds.
    int saveAndCount(const std::string& name) {
        const unsigned long designer = desktop.waitForWindow("^Parvello Designer$", 5s);
        EXPECT_NE(designer, 0u);
        keys(designer, {"alt+f", "s"});
        const unsigned long dialog = desktop.waitForWindow("^Save slide Show$");
        EXPECT_NE(dialog, 0u) << "no save dialog";
        desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(dialog)});
        type((home / name).string());
        desktop.run({"xdotool", "key", "Return"});
        // Stays -1 when no readable file appears within 20 seconds, which no expected count
        // matches.
        int count = -1;
        waitUntil(
            [&] {
                // The file is written by another process after the dialog closes, so reading is
                // tried again until the index is complete.
                auto index = ReadPresentationIndex(home / name);
                count = index ? index->count : -1;
                return index.ok();
            },
            20s);
        return count;
    }
    std::string setting(const std::string& section, const std::string& key) {
        std::ifstream file(settingsFile());
        std::string line, current;
        // Remembers the latest section while reading: "[Startup]" sets `current` to "Startup", and
        // "show=0" then answers "0". A missing file or key gives "<missing>", which differs from a
        // key stored with an empty value.
        while (std::getline(file, line)) {
            if (line.starts_with('['))
                current = line.substr(1, line.find(']') - 1);
            else if (current == section && line.starts_with(key + "="))
                return line.substr(key.size() + 1);
        }
        return "<missing>";
    }
    void screenshot(const std::string& name) {
        EXPECT_TRUE(desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / name));
    }

    // The directory is declared first and so destroyed last, after the desktop.
    TempDir home;
    TestDesktop desktop;
};

// A desktop whose panel starts only after Parvello.
class LateTrayDesktopTest : public DesignerDesktopTest {
protected:
    LateTrayDesktopTest() : DesignerDesktopTest(false) {}
};

TEST_F(LateTrayDesktopTest, TheIconGoesIntoANotificationAreaThatAppearsLater) {
    skipNotice();
    startDesigner();
    EXPECT_NE(desktop.waitForWindow("^Parvello Designer$"), 0u)
        << "without a notification area the window is the way back to the program";
    EXPECT_FALSE(trayIcon().has_value());

    // The panel arrives while the designer is already running, so the icon must move in without a
    // restart.
    desktop.start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                   "120", "--height", "24", "--SetDockType", "true"});
    waitForTrayIcon();
    screenshot("late-tray.png");
    // A single double-click, not showThroughIcon(): the window is visible here and the icon has to
    // hide it.
    doubleClickIcon();
    EXPECT_TRUE(waitUntil([&] { return !designerVisible(); }, 5s))
        << "the icon hides the window again";
}

TEST_F(DesignerDesktopTest, StartsHiddenBehindTheNotificationAreaIcon) {
    const pid_t program = startDesigner();
    const unsigned long notice = desktop.waitForWindow("^Parvello Start Up$");
    ASSERT_NE(notice, 0u) << "the start-up notice did not appear";
    waitForTrayIcon();
    EXPECT_FALSE(designerVisible());
    screenshot("startup-notice.png");

    // Tick "Do not show this message again." and close with the default button.
    keys(notice, {"shift+Tab", "space", "Return"});
    // The program writes the file in its own time, hence the wait. Its result is not used, because
    // the comparison that follows shows the actual value on failure.
    waitUntil([&] { return setting("Startup", "show") == "0"; }, 5s);
    EXPECT_EQ(setting("Startup", "show"), "0");

    ASSERT_TRUE(showThroughIcon()) << "double-click did not show it";
    screenshot("designer-empty.png");
    trayMenu("h");
    EXPECT_TRUE(waitUntil([&] { return !designerVisible(); }, 5s)) << "\"&Hide\" did not hide it";

    trayMenu("x");
    EXPECT_EQ(desktop.wait(program, 10s), 0) << "the exit entry did not end the program";
    // Neither value was set by the test: the program itself wrote the default width and the window
    // position by the time it ended.
    EXPECT_EQ(setting("Presentation", "MaxWidth"), "800");
    EXPECT_NE(setting("TfrmDesign", "NormPos"), "<missing>");

    const pid_t again = startDesigner();
    waitForTrayIcon();
    // The second run uses the same home and so finds the ticked box. The icon is awaited first, so
    // the two seconds are counted from a program that is up.
    EXPECT_EQ(desktop.waitForWindow("^Parvello Start Up$", 2s), 0u) << "the notice came back";
    desktop.stop(again);
}

TEST_F(DesignerDesktopTest, PasteFromTheNotificationAreaMenu) {
    skipNotice();
    ASSERT_TRUE(writePictureFile(home / "red.png", Picture(320, 200)).ok());
    const pid_t program = startDesigner();
    waitForTrayIcon();

    // xclip stays running as the owner of the clipboard and ends once somebody else takes it over.
    // Its exit therefore tells that the designer did so.
    const pid_t owner = desktop.start(
        {"xclip", "-selection", "clipboard", "-t", "image/png", "-i", (home / "red.png").string()});
    // Gives xclip time to become the owner; the menu entry would otherwise find an empty
    // clipboard.
    std::this_thread::sleep_for(500ms);
    trayMenu("p");
    // The designer clears the clipboard after taking the picture, which ends xclip.
    EXPECT_EQ(desktop.wait(owner, 10s), 0) << "the clipboard was not taken";

    ASSERT_TRUE(showThroughIcon());
    EXPECT_EQ(saveAndCount("clipboard.pvs"), 1);
    desktop.stop(program);
}

TEST_F(DesignerDesktopTest, AcquireScansFromTheSaneTestDevice) {
    skipNotice();
    std::filesystem::create_directories(home / "sane");
    // The configuration names a single backend, SANE's built-in test device, so no real scanner is
    // looked for or used.
    std::ofstream(home / "sane" / "dll.conf") << "test\n";
    const pid_t program = startDesigner();
    waitForTrayIcon();
    trayMenu("a");
    ASSERT_TRUE(showThroughIcon());
    EXPECT_EQ(saveAndCount("scanned.pvs"), 1);
    auto index = ReadPresentationIndex(home / "scanned.pvs");
    ASSERT_TRUE(index.ok());
    // The picture's size is up to the test device, so it is only required to have one.
    EXPECT_GT(index->slides.at(0).width, 0);
    desktop.stop(program);
}

TEST_F(DesignerDesktopTest, PrintScreenCapturesTheDesktopWhileTheDesignerStaysHidden) {
    skipNotice();
    const pid_t program = startDesigner();
    waitForTrayIcon();
    ASSERT_FALSE(designerVisible());
    desktop.run({"xdotool", "key", "Print"});
    // There is no window to wait for, since the point is that none appears. The fixed pause gives
    // a wrongly shown designer time to turn up and the capture time to finish.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(designerVisible()) << "a capture from the notification area showed the designer";

    ASSERT_TRUE(showThroughIcon());
    ASSERT_EQ(saveAndCount("printscreen.pvs"), 1);
    auto index = ReadPresentationIndex(home / "printscreen.pvs");
    ASSERT_TRUE(index.ok());
    // The 1280 x 900 screen, shrunk into the default 800 x 600 slide.
    EXPECT_EQ(index->slides.at(0).width, 800);
    // The width decides the scale: 800 / 1280 = 0.625, and 900 * 0.625 = 562.5, rounded up to 563.
    EXPECT_EQ(index->slides.at(0).height, 563);
    desktop.stop(program);
}

TEST_F(DesignerDesktopTest, ThreeSlidesFromTheAddDialog) {
    skipNotice();
    const std::uint8_t shades[] = {40, 120, 200};
    for (int i = 0; i < 3; ++i) {
        // Pictures 400, 600 and 800 pixels wide, each with its own red value and gradients in
        // green and blue, so they can be told apart in the screenshot.
        Picture picture(400 + 200 * i, 300);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y,
                                 {shades[i], std::uint8_t(x * 255 / picture.width()),
                                  std::uint8_t(y * 255 / picture.height())});
        ASSERT_TRUE(
            writePictureFile(home / ("picture" + std::to_string(i + 1) + ".png"), picture).ok());
    }
    const pid_t program = startDesigner();
    ASSERT_TRUE(showThroughIcon());
    const unsigned long designer = desktop.waitForWindow("^Parvello Designer$");
    ASSERT_NE(designer, 0u);
    // Several files are chosen at once by typing their quoted names, which are relative to the
    // directory given before them.
    ASSERT_TRUE(addSlidesThroughDialog(desktop, designer, home.path(),
                                       "\"picture1.png\" \"picture2.png\" \"picture3.png\""));
    screenshot("designer-three-slides.png");
    EXPECT_EQ(saveAndCount("three.pvs"), 3);
    desktop.stop(program);
}

TEST_F(DesignerDesktopTest, APictureOnTheCommandLineOpensItWithoutTheDesigner) {
    ASSERT_TRUE(writePictureFile(home / "sunset.png", Picture(300, 200)).ok());
    // No file stands behind the second name; the editor still has to open with the first.
    const pid_t editor =
        desktop.start({kProgram, (home / "sunset.png").string(), "ignored.png"}, environment());
    EXPECT_NE(desktop.waitForWindow("^Parvello Image Editor$"), 0u);
    // Checked once the editor window is up, so a notice shown along with it would be found.
    EXPECT_EQ(desktop.waitForWindow("^Parvello Start Up$", 1s), 0u);
    EXPECT_FALSE(trayIcon().has_value()) << "editor mode has no notification-area icon";

    // An editor holds no single-instance lock, so a designer still starts beside it.
    skipNotice();
    const pid_t designer = startDesigner();
    waitForTrayIcon();
    desktop.stop(designer);
    desktop.stop(editor);
}

// Plain colours make a picture recognisable by a single pixel after it has gone through the
// clipboard.
Picture filledPicture(int width, int height, Rgb colour) {
    Picture picture(width, height);
    picture.fill(colour);
    return picture;
}

TEST_F(DesignerDesktopTest, EditorModeEndsWhenItsWindowCloses) {
    ASSERT_TRUE(writePictureFile(home / "wide.png", filledPicture(1600, 900, {30, 120, 200})).ok());
    const pid_t editor = desktop.start({kProgram, (home / "wide.png").string()}, environment());
    const unsigned long window = desktop.waitForWindow("^Parvello Image Editor$");
    ASSERT_NE(window, 0u);
    // The window exists before its content is painted; the pause is for the screenshot.
    std::this_thread::sleep_for(700ms);
    screenshot("editor-100.png");
    keys(window, {"alt+F4"});
    EXPECT_EQ(desktop.wait(editor, 10s), 0) << "closing the editor did not end the program";
    // Closing the window is also what stores its position, under a section of its own.
    EXPECT_NE(setting("TMainForm", "NormPos"), "<missing>");
}

TEST_F(DesignerDesktopTest, EditorPastesAndCopiesThroughTheSystemClipboard) {
    // The two pictures differ in size and colour, so a 30 x 20 blue result can only be the pasted
    // one and not the picture the editor opened with.
    ASSERT_TRUE(writePictureFile(home / "red.png", filledPicture(50, 40, {255, 0, 0})).ok());
    ASSERT_TRUE(writePictureFile(home / "blue.png", filledPicture(30, 20, {0, 0, 255})).ok());
    const pid_t editor = desktop.start({kProgram, (home / "red.png").string()}, environment());
    const unsigned long window = desktop.waitForWindow("^Parvello Image Editor$");
    ASSERT_NE(window, 0u);
    const pid_t owner = desktop.start({"xclip", "-selection", "clipboard", "-t", "image/png", "-i",
                                       (home / "blue.png").string()});
    std::this_thread::sleep_for(500ms);
    keys(window, {"ctrl+v", "ctrl+c"});
    // Copying takes the clipboard over, which ends xclip.
    EXPECT_EQ(desktop.wait(owner, 10s), 0) << "the editor did not take the clipboard";
    // The shell is needed for the redirection. While this runs, the editor must still be alive to
    // hand out the clipboard's content.
    const CommandResult copied = desktop.run(
        {"sh", "-c",
         "xclip -selection clipboard -t image/png -o > '" + (home / "copied.png").string() + "'"});
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    auto picture = readPictureFile(home / "copied.png");
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_EQ(picture->width(), 30);
    EXPECT_EQ(picture->height(), 20);
    EXPECT_EQ(picture->pixel(5, 5), (Rgb{0, 0, 255}));

    // Closing with the pasted picture unsaved asks first; its default answer saves.
    keys(window, {"alt+F4"});
    std::this_thread::sleep_for(700ms);
    screenshot("editor-unsaved-question.png");
    // Here -1 means the program was still running when the second was over, as it must be while
    // the question is open.
    EXPECT_EQ(desktop.wait(editor, 1s), -1) << "the editor closed without asking";
    keys(window, {"Return"});
    const unsigned long saveAs = desktop.waitForWindow("^Save as$");
    ASSERT_NE(saveAs, 0u) << "Save did not ask for a name";
    desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(saveAs)});
    type((home / "saved.bmp").string());
    desktop.run({"xdotool", "key", "Return"});
    EXPECT_EQ(desktop.wait(editor, 10s), 0);
    auto saved = readPictureFile(home / "saved.bmp");
    ASSERT_TRUE(saved.ok());
    // The saved file has the pasted picture's width, not the 50 pixels of the one first opened.
    EXPECT_EQ(saved->width(), 30);
}

TEST_F(DesignerDesktopTest, ViewEditCurrentChangesTheSlide) {
    skipNotice();
    ASSERT_TRUE(writePictureFile(home / "red.png", filledPicture(320, 200, {255, 0, 0})).ok());
    ASSERT_TRUE(writePictureFile(home / "small.png", filledPicture(120, 60, {0, 200, 0})).ok());
    const pid_t program = startDesigner();
    waitForTrayIcon();
    desktop.start(
        {"xclip", "-selection", "clipboard", "-t", "image/png", "-i", (home / "red.png").string()});
    std::this_thread::sleep_for(500ms);
    trayMenu("p");
    // Nothing visible marks the end of the paste while the designer is hidden, so a pause stands
    // in; the next menu entry needs a current slide.
    std::this_thread::sleep_for(700ms);

    trayMenu("v");
    const unsigned long editor = desktop.waitForWindow("^Parvello Image Editor$");
    ASSERT_NE(editor, 0u) << "\"&View/Edit Current\" did not open the editor";
    desktop.start({"xclip", "-selection", "clipboard", "-t", "image/png", "-i",
                   (home / "small.png").string()});
    std::this_thread::sleep_for(500ms);
    // Replaces the 320 x 200 slide's picture with the smaller one; closing the editor afterwards
    // is what hands the change back to the designer.
    keys(editor, {"ctrl+v"});
    std::this_thread::sleep_for(300ms);
    screenshot("editor-slide-edit.png");
    keys(editor, {"alt+F4"});
    // The window must be gone before the slides are saved, or the file might still hold the old
    // picture.
    EXPECT_TRUE(waitUntil(
        [&] { return desktop.waitForWindow("^Parvello Image Editor$", 100ms) == 0; }, 5s));

    ASSERT_TRUE(showThroughIcon());
    screenshot("designer-after-slide-edit.png");
    ASSERT_EQ(saveAndCount("edited.pvs"), 1);
    auto index = ReadPresentationIndex(home / "edited.pvs");
    ASSERT_TRUE(index.ok());
    // The slide has taken on the size of the edited picture, and the count above shows that it was
    // changed in place, not added as a second slide.
    EXPECT_EQ(index->slides.at(0).width, 120);
    EXPECT_EQ(index->slides.at(0).height, 60);
    desktop.stop(program);
}

} // namespace
} // namespace parvello::test
