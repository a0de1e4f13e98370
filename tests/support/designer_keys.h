#pragma once

// Driving the designer on the test desktop from the keyboard, as a user does.

#include "support/test_desktop.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace parvello::test {

// Focuses the window and presses the keys one after another.
void pressKeys(TestDesktop& desktop, unsigned long window, const std::vector<std::string>& keys);
void typeText(TestDesktop& desktop, const std::string& text);
// Adds pictures of a folder as slides through Files > Add New Slide; `names` as the file
// dialog takes several ("\"a.png\" \"b.png\""). True when the dialog came and went.
bool addSlidesThroughDialog(TestDesktop& desktop, unsigned long designer,
                            const std::filesystem::path& folder, const std::string& names);

struct Point {
    int x = 0, y = 0;
};

// The middle of the designer's icon inside the notification area, found in the window tree;
// nothing while there is none.
std::optional<Point> designerTrayIcon(TestDesktop& desktop);
// The same, waiting up to 20 s for the icon to come (a failure of the test when it does not).
Point waitForDesignerTrayIcon(TestDesktop& desktop);
// Opens the icon's menu and picks an entry by its underlined letter.
void pickFromDesignerTrayMenu(TestDesktop& desktop, const std::string& letter);

} // namespace parvello::test
