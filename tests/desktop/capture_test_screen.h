#pragma once

// Known pictures on the test desktop, drawn through an own X connection: the root window and
// test windows get background pixmaps of a pattern in which every pixel tells where it is, so
// a grab can be checked pixel for pixel.

#include "imaging/picture.h"
#include "platform/screen_geometry.h"

#include <string>
#include <xcb/xcb.h>

namespace parvello::test {

// Unique for every x, y below 2048 and every tag below 4.
Rgb patternPixel(int x, int y, int tag);
Picture patternPicture(int width, int height, int tag);
// The index of the first pixel where `picture` differs from `expected`, or "" when it does not.
std::string firstDifference(const Picture& picture, const Picture& expected);

class TestScreen {
public:
    explicit TestScreen(const std::string& display);
    ~TestScreen();
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }

    // The desktop shows pattern 0.
    void showRootPattern();
    // A window of `area`'s size showing pattern `tag` from its top-left pixel. A managed window
    // is placed by the window manager near `area` and returned once the manager has framed
    // and focused it; `parent` makes it a control inside another window.
    xcb_window_t showWindow(const ScreenArea& area, int tag, const std::string& title,
                            bool managed = true, xcb_window_t parent = 0);
    // The inside of a window in root coordinates.
    ScreenArea insideArea(xcb_window_t window);
    // The top-level window (the window manager's frame) holding `window`, with its border.
    ScreenArea frameArea(xcb_window_t window);
    xcb_window_t activeWindow();
    // Gives a window the keyboard focus, as a program does without a window manager;
    // XCB_INPUT_FOCUS_POINTER_ROOT gives it to whatever is under the pointer.
    void focus(xcb_window_t window);

    // Counts the key presses a window receives from now on.
    void watchKeys(xcb_window_t window);
    int keyPresses();

    // Grabs PrintScreen with `modifiers` as another program would; false when refused.
    bool grabPrintScreen(std::uint16_t modifiers);
    void ungrabPrintScreen(std::uint16_t modifiers);

private:
    xcb_pixmap_t patternPixmap(int width, int height, int tag);
    xcb_atom_t atom(const char* name);
    bool windowManagerRuns();
    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
};

} // namespace parvello::test
