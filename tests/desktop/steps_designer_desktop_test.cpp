// Recording steps with the real designer on an accessible X11 desktop: started by the hot key
// and stopped from the notification-area menu, started again from the Capture menu and stopped
// by the hot key, with the Options choice of the window under the pointer. The slides are saved
// through the designer and made into a PDF brochure whose bookmarks read as the guide.

#include "presentation/presentation_reader.h"
#include "support/designer_keys.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProgram = PARVELLO_BIN_DIR "/parvello";
constexpr const char* kTool = PARVELLO_BIN_DIR "/parvello-tool";
constexpr const char* kStepsApp = PARVELLO_STEPS_APP;
constexpr const char* kTitle = "notes.txt - Steps Test";

// Every bookmark title of a PDF, depth first, as qpdf reads them.
void collectTitles(const QJsonArray& outlines, std::vector<std::string>& titles) {
    for (const QJsonValue& entry : outlines) {
        titles.push_back(entry.toObject()["title"].toString().toStdString());
        collectTitles(entry.toObject()["kids"].toArray(), titles);
    }
}

class StepsDesignerDesktopTest : public ::testing::Test {
protected:
    StepsDesignerDesktopTest() : desktop(options()) {
        std::filesystem::create_directories(home / "config" / "parvello");
        std::filesystem::create_directories(home / "run");
        chmod((home / "run").c_str(), 0700);
        std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
        // No start-up notice; each step captures the window under the pointer.
        std::ofstream(home / "config" / "parvello" / "parvello.ini")
            << "[Startup]\nshow=0\n[Capture]\nStepsTarget=1\n";
    }
    static TestDesktop::Options options() {
        TestDesktop::Options options;
        options.width = 1280;
        options.height = 900;
        options.accessibility = true;
        return options;
    }
    std::vector<std::string> environment() const {
        return {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                "XDG_RUNTIME_DIR=" + (home / "run").string()};
    }
    std::optional<Point> trayIcon() { return designerTrayIcon(desktop); }
    Point waitForTrayIcon() { return waitForDesignerTrayIcon(desktop); }
    bool designerVisible() { return desktop.waitForWindow("^Parvello Designer$", 300ms) != 0; }
    bool barShown(std::chrono::milliseconds timeout = 300ms) {
        return desktop.waitForWindow("^Recording steps$", timeout) != 0;
    }
    bool showThroughIcon() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Point at = waitForTrayIcon();
            desktop.run({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y),
                         "click", "--repeat", "2", "--delay", "80", "1"});
            if (waitUntil([&] { return designerVisible(); }, 5s))
                return true;
        }
        return false;
    }
    void trayMenu(const std::string& letter) { pickFromDesignerTrayMenu(desktop, letter); }
    bool readLayout() {
        std::ifstream in(home / "layout.txt");
        std::string name;
        Point point;
        while (in >> name >> point.x >> point.y)
            places[name] = point;
        return places.size() == 7;
    }
    void click(const std::string& place) {
        const Point p = places.at(place);
        desktop.run(
            {"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
        // Past the double-click time, so that the next click is one of its own.
        std::this_thread::sleep_for(600ms);
    }
    void screenshot(const std::string& name) {
        EXPECT_TRUE(desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / name));
    }

    TempDir home;
    TestDesktop desktop;
    std::map<std::string, Point> places;
};

TEST_F(StepsDesignerDesktopTest, HotKeyTrayAndMenuRecordAGuideThatBecomesAPdf) {
    const pid_t program = desktop.start({kProgram}, environment());
    waitForTrayIcon();
    const pid_t app = desktop.start({kStepsApp, (home / "layout.txt").string()},
                                    {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});
    const unsigned long appWindow = desktop.waitForWindow(kTitle);
    ASSERT_NE(appWindow, 0u);
    ASSERT_TRUE(waitUntil([&] { return readLayout(); }, 10s));

    // Started by the hot key with the designer hidden, stopped from the icon's menu; the keys
    // that pick the menu entry are no step.
    desktop.run({"xdotool", "key", "ctrl+Print"});
    ASSERT_TRUE(barShown(10s)) << "Ctrl+PrintScreen showed no recording bar";
    click("save");
    click("search");
    desktop.run({"xdotool", "type", "--delay", "40", "hi there"});
    std::this_thread::sleep_for(1500ms);
    click("open");
    screenshot("steps-recording.png");
    trayMenu("r");
    ASSERT_TRUE(waitUntil([&] { return !barShown(); }, 20s)) << "the tray menu did not stop";
    EXPECT_FALSE(designerVisible()) << "a recording from the notification area showed the designer";

    // Started from the designer's Capture menu, stopped by the hot key: the designer steps out
    // of the pictures and comes back.
    ASSERT_TRUE(showThroughIcon());
    const unsigned long designer = desktop.waitForWindow("^Parvello Designer$");
    ASSERT_NE(designer, 0u);
    pressKeys(desktop, designer, {"alt+c", "r"});
    ASSERT_TRUE(barShown(10s)) << "Capture > Record Steps showed no recording bar";
    std::this_thread::sleep_for(500ms);
    click("report");
    desktop.run({"xdotool", "key", "ctrl+Print"});
    ASSERT_TRUE(waitUntil([&] { return !barShown(); }, 20s)) << "Ctrl+PrintScreen did not stop";
    ASSERT_TRUE(waitUntil([&] { return designerVisible(); }, 10s));
    std::this_thread::sleep_for(1s);
    screenshot("steps-designer.png");

    // Saved through the designer as a user does.
    const unsigned long shown = desktop.waitForWindow("^Parvello Designer$", 5s);
    ASSERT_NE(shown, 0u);
    pressKeys(desktop, shown, {"alt+f", "s"});
    const unsigned long dialog = desktop.waitForWindow("^Save slide Show$");
    ASSERT_NE(dialog, 0u) << "no save dialog";
    desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(dialog)});
    typeText(desktop, (home / "guide.pvs").string());
    desktop.run({"xdotool", "key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return ReadPresentationIndex(home / "guide.pvs").ok(); }, 20s));
    const auto index = ReadPresentationIndex(home / "guide.pvs");
    ASSERT_TRUE(index.ok());
    const std::vector<std::string> expected = {
        R"(Left click on "Save" (push button) in "notes.txt - Steps Test")",
        R"(Left click on "Search" (text) in "notes.txt - Steps Test")",
        R"(Type "hi there" in "Search" (text))",
        R"(Left click on "Open" (push button) in "notes.txt - Steps Test")",
        R"(Left click on "report.pdf" (list item) in "notes.txt - Steps Test")",
    };
    std::vector<std::string> labels;
    for (const trslide& slide : index->slides)
        labels.push_back(slide.label);
    EXPECT_EQ(labels, expected);
    // The window under the pointer, not the 1280 x 900 desktop shrunk to 800 x 563.
    const WindowGeometry window = desktop.windowGeometry(appWindow);
    for (const trslide& slide : index->slides) {
        EXPECT_GE(slide.width, window.width);
        EXPECT_LE(slide.width, window.width + 40);
        EXPECT_GE(slide.height, window.height);
        EXPECT_LE(slide.height, window.height + 60);
    }

    // A brochure of one step a page lists the steps as its bookmarks.
    const std::filesystem::path pdf = home / "guide.pdf";
    const CommandResult made = desktop.run({kTool, "pdf", (home / "guide.pvs").string(),
                                            pdf.string(), "--columns", "1", "--rows", "1"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const CommandResult json = desktop.run({"qpdf", "--json", "--json-key=outlines", pdf.string()});
    ASSERT_EQ(json.exitCode, 0) << json.output;
    std::vector<std::string> titles;
    collectTitles(QJsonDocument::fromJson(QByteArray::fromStdString(json.output))
                      .object()["outlines"]
                      .toArray(),
                  titles);
    std::vector<std::string> stepTitles;
    for (const std::string& title : titles)
        if (std::find(expected.begin(), expected.end(), title) != expected.end())
            stepTitles.push_back(title);
    EXPECT_EQ(stepTitles, expected) << "bookmarks: " << titles.size();

    desktop.stop(app);
    desktop.stop(program);
}

} // namespace
} // namespace parvello::test
