/*
 * Drives the designer through xdotool commands and finds its tray icon in the window tree that
 * xwininfo prints. Keys reach whatever holds the focus, so focusing or clicking comes before
 * typing, and fixed pauses let the program react between steps.
 */
#include "support/designer_keys.h"

#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace parvello::test {

using namespace std::chrono_literals;

void pressKeys(TestDesktop& desktop, unsigned long window, const std::vector<std::string>& keys) {
    desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(window)});
    for (const std::string& key : keys) {
        desktop.run({"xdotool", "key", "--clearmodifiers", key});
        std::this_thread::sleep_for(150ms);
    }
}

// Sets no focus itself: the caller must have focused the window that is to get the text.
void typeText(TestDesktop& desktop, const std::string& text) {
    desktop.run({"xdotool", "type", "--delay", "20", text});
}

bool addSlidesThroughDialog(TestDesktop& desktop, unsigned long designer,
                            const std::filesystem::path& folder, const std::string& names) {
    pressKeys(desktop, designer, {"alt+f", "a"});
    const unsigned long dialog = desktop.waitForWindow("^Add New Slide$");
    if (dialog == 0)
        return false;
    desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(dialog)});
    // The folder is entered first, so that the bare names typed next are looked up in it.
    typeText(desktop, folder.string() + "/");
    desktop.run({"xdotool", "key", "Return"});
    std::this_thread::sleep_for(500ms);
    typeText(desktop, names);
    desktop.run({"xdotool", "key", "Return"});
    // Each try looks for the dialog for 200 ms; 0 means it is gone.
    const bool closed =
        waitUntil([&] { return desktop.waitForWindow("^Add New Slide$", 200ms) == 0; }, 10s);
    std::this_thread::sleep_for(1s);
    return closed;
}

std::optional<Point> designerTrayIcon(TestDesktop& desktop) {
    const std::string tree = desktop.run({"xwininfo", "-root", "-tree"}).output;
    // Groups 1 and 2 are the size, 3 and 4 the position on the screen; the offset within the
    // parent is skipped.
    static const std::regex icon(
        R"re("Parvello": \("parvello" "Parvello"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re");
    std::smatch match;
    if (!std::regex_search(tree, match, icon))
        return std::nullopt;
    // A 24x24 icon at +1890+1050 gives 1902,1062.
    return Point{std::stoi(match[3]) + std::stoi(match[1]) / 2,
                 std::stoi(match[4]) + std::stoi(match[2]) / 2};
}

Point waitForDesignerTrayIcon(TestDesktop& desktop) {
    std::optional<Point> found;
    waitUntil([&] { return (found = designerTrayIcon(desktop)).has_value(); },
              std::chrono::seconds(20));
    EXPECT_TRUE(found.has_value()) << "no notification-area icon";
    // The failed expectation does not stop the test, so the caller then gets 0,0.
    return found.value_or(Point{});
}

void pickFromDesignerTrayMenu(TestDesktop& desktop, const std::string& letter) {
    const Point at = waitForDesignerTrayIcon(desktop);
    desktop.run({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "3"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    desktop.run({"xdotool", "key", letter});
}

} // namespace parvello::test
