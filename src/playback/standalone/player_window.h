#pragma once

// The window "Norvane Slide Show": the slide centred at its own size above a tool bar with the
// play button and the fit button, drawn with the core protocol. A larger slide is clipped, or,
// with the fit button down, comes scaled down to fit the picture area.

#include "playback/standalone/slide_frame.h"
#include "playback/standalone/x11_display.h"

#include <algorithm>
#include <string>

namespace parvello::play {

inline constexpr const char* WindowTitle = "Norvane Slide Show";
inline constexpr int WindowWidth = 662;
inline constexpr int WindowHeight = 480;
inline constexpr int ToolBarHeight = 32;

// A slide on the server, ready to be copied to the window, or the reason it cannot be.
struct SlidePixmap {
    int slide = -1;
    xcb_pixmap_t pixmap = XCB_NONE;
    // The slide's size as shown and where the pixmap lies in it (see SlideFrame).
    int slideWidth = 0;
    int slideHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string problem;
};

class PlayerWindow {
public:
    explicit PlayerWindow(X11Display& display);
    ~PlayerWindow();
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    xcb_window_t id() const { return m_window; }

    // Puts a frame on the server; the window shows it only after present().
    SlidePixmap upload(const SlideFrame& frame);
    void release(SlidePixmap& slide);
    // Shows the slide (the window takes it over) and draws it at once.
    void present(SlidePixmap slide);
    // An empty window that says why: nothing of a file that failed to load is shown.
    void showProblem(std::string text);
    void setStatus(bool playing, int shown, int count);
    void setFit(bool on);

    void resized(int width, int height);
    void redraw();
    bool onPlayButton(int x, int y) const;
    bool onFitButton(int x, int y) const;
    bool onPicture(int x, int y) const {
        return x >= 0 && x < m_width && y >= 0 && y < areaHeight();
    }
    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return areaHeight(); }
    void toggleFullScreen() { setFullScreen(!m_fullScreen); }
    void setFullScreen(bool on);

private:
    void drawPicture();
    void drawToolBar();
    void drawCentredLines(const std::string& text, int areaWidth, int areaHeight);
    int areaHeight() const { return std::max(0, m_height - ToolBarHeight); }

    X11Display& m_display;
    xcb_window_t m_window;
    xcb_gcontext_t m_panel; // the picture area's background
    xcb_gcontext_t m_ink;   // text and the play button's sign
    xcb_gcontext_t m_bar;   // the tool bar
    xcb_gcontext_t m_shade; // the tool bar's edges
    int m_width = WindowWidth;
    int m_height = WindowHeight;
    SlidePixmap m_slide;
    std::string m_problem;
    bool m_playing = false;
    int m_shown = 0;
    int m_count = 0;
    bool m_fit = false;
    bool m_fullScreen = false;
};

} // namespace parvello::play
