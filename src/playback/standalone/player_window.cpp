/*
 * Owns the player's window and paints it in two parts, the picture area above and the tool bar
 * below. Frames become server pixmaps in upload; the caller owns such a pixmap until present takes
 * it over or release frees it. The pixmap on show, the problem text and the status values are kept
 * as members, so a repaint needs nothing from outside. The drawing methods only queue requests,
 * and the methods that call them flush.
 */
#include "playback/standalone/player_window.h"

#include "playback/standalone/text_lines.h"

#include <vector>

namespace parvello::play {

namespace {

constexpr std::uint32_t PanelColour = 0xF0F0F0;
constexpr std::uint32_t InkColour = 0x000000;
constexpr std::uint32_t BarColour = 0xE1E1E1;
constexpr std::uint32_t ShadeColour = 0xA0A0A0;
constexpr std::uint32_t PressedColour = 0xC8D8F0;
constexpr int ButtonSize = 24;
constexpr int ButtonLeft = 6;
constexpr int FitButtonLeft = ButtonLeft + ButtonSize + 4;
constexpr int TextLeft = FitButtonLeft + ButtonSize + 10;
constexpr const char* KeyHints =
    "Space/PgDn: next  Bksp/PgUp: back  P: play  F: fit  F11: full screen  Q: quit";

// A negative size is cut to 0; cast as it is, -5 would become 65531 and paint right across the
// window.
xcb_rectangle_t rect(int x, int y, int width, int height) {
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
            static_cast<std::uint16_t>(std::max(0, width)),
            static_cast<std::uint16_t>(std::max(0, height))};
}

} // namespace

PlayerWindow::PlayerWindow(X11Display& display)
    : m_display(display), m_window(display.createWindow(WindowWidth, WindowHeight, WindowTitle)),
      m_panel(display.createContext(m_window, PanelColour, PanelColour)),
      m_ink(display.createContext(m_window, InkColour, PanelColour)),
      m_bar(display.createContext(m_window, BarColour, BarColour)),
      m_shade(display.createContext(m_window, ShadeColour, BarColour)) {
    // The window's own background would flash white before every drawing.
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    // From here on the server paints no background itself, so drawPicture and drawToolBar together
    // must cover the whole window.
    xcb_change_window_attributes(display.connection(), m_window, XCB_CW_BACK_PIXMAP, &none);
    xcb_map_window(display.connection(), m_window);
}

PlayerWindow::~PlayerWindow() {
    release(m_slide);
    xcb_connection_t* c = m_display.connection();
    for (const xcb_gcontext_t gc : {m_panel, m_ink, m_bar, m_shade})
        xcb_free_gc(c, gc);
    xcb_destroy_window(c, m_window);
}

// A failed frame gives a message and no pixmap, one without pixels its sizes and no pixmap, and
// the rest a pixmap that the caller has to present or release.
SlidePixmap PlayerWindow::upload(const SlideFrame& frame) {
    SlidePixmap slide;
    slide.slide = frame.slide;
    if (!frame.shown()) {
        slide.problem =
            "Slide " + std::to_string(frame.slide + 1) + " cannot be shown:\n" + frame.problem;
        return slide;
    }
    slide.slideWidth = frame.slideWidth;
    slide.slideHeight = frame.slideHeight;
    slide.left = frame.left;
    slide.top = frame.top;
    // The X server refuses pixmaps with a zero side.
    if (frame.width <= 0 || frame.height <= 0)
        return slide;
    xcb_connection_t* c = m_display.connection();
    slide.pixmap = xcb_generate_id(c);
    slide.width = frame.width;
    slide.height = frame.height;
    // The depth has to match the window's, or the copy in drawPicture fails.
    xcb_create_pixmap(c, m_display.screen().root_depth, slide.pixmap, m_window,
                      static_cast<std::uint16_t>(frame.width),
                      static_cast<std::uint16_t>(frame.height));
    m_display.putFrame(slide.pixmap, m_ink, frame);
    return slide;
}

// Resetting the struct drops the freed id, so a second call has nothing to free.
void PlayerWindow::release(SlidePixmap& slide) {
    if (slide.pixmap != XCB_NONE)
        xcb_free_pixmap(m_display.connection(), slide.pixmap);
    slide = {};
}

// Takes over the pixmap and frees the one before. m_problem is cleared because drawPicture prefers
// it to a slide's own message.
void PlayerWindow::present(SlidePixmap slide) {
    release(m_slide);
    m_slide = std::move(slide);
    m_problem.clear();
    drawPicture();
    drawToolBar();
    m_display.flush();
}

void PlayerWindow::showProblem(std::string text) {
    release(m_slide);
    m_problem = std::move(text);
    redraw();
}

void PlayerWindow::setStatus(bool playing, int shown, int count) {
    m_playing = playing;
    m_shown = shown;
    m_count = count;
    drawToolBar();
    m_display.flush();
}

void PlayerWindow::resized(int width, int height) {
    m_width = width;
    m_height = height;
}

void PlayerWindow::redraw() {
    drawPicture();
    drawToolBar();
    m_display.flush();
}

// Must match the sums in drawToolBar, as nothing else ties the click area to the drawn button. The
// far edges are outside: x from 6 to 29 hits.
bool PlayerWindow::onPlayButton(int x, int y) const {
    const int top = areaHeight() + (ToolBarHeight - ButtonSize) / 2;
    return x >= ButtonLeft && x < ButtonLeft + ButtonSize && y >= top && y < top + ButtonSize;
}

bool PlayerWindow::onFitButton(int x, int y) const {
    const int top = areaHeight() + (ToolBarHeight - ButtonSize) / 2;
    return x >= FitButtonLeft && x < FitButtonLeft + ButtonSize && y >= top && y < top + ButtonSize;
}

void PlayerWindow::setFit(bool on) {
    m_fit = on;
    drawToolBar();
    m_display.flush();
}

void PlayerWindow::setFullScreen(bool on) {
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    // The window manager changes the state on request (EWMH); without one nothing happens.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_window;
    event.type = m_display.atom("_NET_WM_STATE");
    event.data.data32[0] = on ? 1 : 0; // add or remove
    // data32[2] stays zero from the initialiser, meaning there is no second property to change.
    event.data.data32[1] = m_display.atom("_NET_WM_STATE_FULLSCREEN");
    event.data.data32[3] = 1; // a normal application asks
    xcb_send_event(m_display.connection(), 0, m_display.screen().root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    m_display.flush();
}

void PlayerWindow::drawPicture() {
    xcb_connection_t* c = m_display.connection();
    const int areaWidth = m_width;
    const int areaH = areaHeight();
    // No pixmap means a failed or empty slide, or nothing loaded; m_problem, which is about the
    // whole file, goes before the slide's message.
    if (m_slide.pixmap == XCB_NONE) {
        const xcb_rectangle_t all = rect(0, 0, areaWidth, areaH);
        xcb_poly_fill_rectangle(c, m_window, m_panel, 1, &all);
        drawCentredLines(m_problem.empty() ? m_slide.problem : m_problem, areaWidth, areaH);
        return;
    }
    // The slide centred at the size it is shown: a larger one shows its middle part, which is
    // the part the pixmap holds.
    const int x = (areaWidth - m_slide.slideWidth) / 2 + m_slide.left;
    const int y = (areaH - m_slide.slideHeight) / 2 + m_slide.top;
    // Example with an 800 by 560 area and a 1000 by 700 pixmap of the whole slide: x = -100 and y
    // = -70, so left and top are 0, the shown part is min(900, 800) by min(630, 560), and copying
    // starts at 100, 70 in the pixmap.
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int shownWidth = std::min(m_slide.width - std::max(0, -x), areaWidth - left);
    const int shownHeight = std::min(m_slide.height - std::max(0, -y), areaH - top);
    // Only the strips around the picture are filled, since filling the whole area first would
    // flash before the copy. Top and bottom run the full width; left and right lie between them.
    const xcb_rectangle_t margins[] = {
        rect(0, 0, areaWidth, top),
        rect(0, top + shownHeight, areaWidth, areaH - top - shownHeight),
        rect(0, top, left, shownHeight),
        rect(left + shownWidth, top, areaWidth - left - shownWidth, shownHeight),
    };
    xcb_poly_fill_rectangle(c, m_window, m_panel, 4, margins);
    if (shownWidth > 0 && shownHeight > 0)
        xcb_copy_area(c, m_slide.pixmap, m_window, m_panel,
                      static_cast<std::int16_t>(-std::min(0, x)),
                      static_cast<std::int16_t>(-std::min(0, y)), static_cast<std::int16_t>(left),
                      static_cast<std::int16_t>(top), static_cast<std::uint16_t>(shownWidth),
                      static_cast<std::uint16_t>(shownHeight));
}

void PlayerWindow::drawCentredLines(const std::string& text, int areaWidth, int areaH) {
    if (text.empty())
        return;
    // 8 pixels stay free on each side: 800 wide with 6 pixel characters gives 784 / 6 = 130
    // columns.
    const int columns = (areaWidth - 16) / m_display.text().charWidth;
    const std::vector<std::string> lines = wrapText(text, columns);
    const int lineHeight = m_display.text().lineHeight() + 2;
    // Centres the block, then goes down by the ascent because text is placed by its baseline. Two
    // lines of 15 in a height of 560 start at 265, and an ascent of 11 puts the first baseline at
    // 276.
    int baseline =
        (areaH - lineHeight * static_cast<int>(lines.size())) / 2 + m_display.text().ascent;
    for (const std::string& line : lines) {
        const int x = std::max(4, (areaWidth - m_display.textWidth(line)) / 2);
        m_display.drawText(m_window, m_ink, x, baseline, line);
        baseline += lineHeight;
    }
}

void PlayerWindow::drawToolBar() {
    xcb_connection_t* c = m_display.connection();
    const int top = areaHeight();
    const xcb_rectangle_t bar = rect(0, top, m_width, ToolBarHeight);
    xcb_poly_fill_rectangle(c, m_window, m_bar, 1, &bar);
    const xcb_segment_t edge{0, static_cast<std::int16_t>(top), static_cast<std::int16_t>(m_width),
                             static_cast<std::int16_t>(top)};
    xcb_poly_segment(c, m_window, m_shade, 1, &edge);

    const int buttonTop = top + (ToolBarHeight - ButtonSize) / 2;
    // An outlined rectangle covers one pixel more than its width and height, so 23 draws a 24
    // pixel button.
    const xcb_rectangle_t button = rect(ButtonLeft, buttonTop, ButtonSize - 1, ButtonSize - 1);
    xcb_poly_rectangle(c, m_window, m_shade, 1, &button);
    const int middle = buttonTop + ButtonSize / 2;
    // The sign shows what a click will do, not the present state.
    if (m_playing) {
        // Pause: two bars.
        const xcb_rectangle_t bars[] = {rect(ButtonLeft + 7, buttonTop + 6, 4, 12),
                                        rect(ButtonLeft + 13, buttonTop + 6, 4, 12)};
        xcb_poly_fill_rectangle(c, m_window, m_ink, 2, bars);
    } else {
        // Play: a triangle pointing right.
        const xcb_point_t triangle[] = {
            {static_cast<std::int16_t>(ButtonLeft + 8), static_cast<std::int16_t>(middle - 7)},
            {static_cast<std::int16_t>(ButtonLeft + 18), static_cast<std::int16_t>(middle)},
            {static_cast<std::int16_t>(ButtonLeft + 8), static_cast<std::int16_t>(middle + 7)}};
        xcb_fill_poly(c, m_window, m_ink, XCB_POLY_SHAPE_CONVEX, XCB_COORD_MODE_ORIGIN, 3,
                      triangle);
    }
    // Fit: a frame with a smaller one inside, on a pressed face while it is on.
    const int fitTop = buttonTop;
    if (m_fit) {
        const std::uint32_t pressed = PressedColour;
        xcb_change_gc(c, m_bar, XCB_GC_FOREGROUND, &pressed);
        const xcb_rectangle_t face = rect(FitButtonLeft, fitTop, ButtonSize - 1, ButtonSize - 1);
        xcb_poly_fill_rectangle(c, m_window, m_bar, 1, &face);
        const std::uint32_t bar = BarColour;
        // m_bar also fills the bar itself, which would come out in the pressed colour next time if
        // this weren't put back.
        xcb_change_gc(c, m_bar, XCB_GC_FOREGROUND, &bar);
    }
    const xcb_rectangle_t fitButton[] = {
        rect(FitButtonLeft, fitTop, ButtonSize - 1, ButtonSize - 1),
    };
    xcb_poly_rectangle(c, m_window, m_shade, 1, fitButton);
    const xcb_rectangle_t fitSign[] = {rect(FitButtonLeft + 5, fitTop + 6, 13, 11),
                                       rect(FitButtonLeft + 8, fitTop + 9, 7, 5)};
    xcb_poly_rectangle(c, m_window, m_ink, 2, fitSign);
    if (m_count == 0)
        return;
    const int baseline =
        top + (ToolBarHeight + m_display.text().ascent - m_display.text().descent) / 2;
    const std::string where =
        "Slide " + std::to_string(m_shown + 1) + " of " + std::to_string(m_count);
    xcb_gcontext_t onBar = m_ink;
    const std::uint32_t background = BarColour;
    // onBar is m_ink itself, not a copy, and text on the picture area needs the panel colour
    // behind it, hence the change back at the end.
    xcb_change_gc(c, onBar, XCB_GC_BACKGROUND, &background);
    m_display.drawText(m_window, onBar, TextLeft, baseline, where);
    const int hintLeft = m_width - m_display.textWidth(KeyHints) - 8;
    // The hints give way when room is short. With hints 460 wide and a status of 90, a window
    // width of 800 gives 332 > 174 and they are drawn; 600 gives 132 and they are left out.
    if (hintLeft > TextLeft + m_display.textWidth(where) + 16)
        m_display.drawText(m_window, onBar, hintLeft, baseline, KeyHints);
    const std::uint32_t panel = PanelColour;
    xcb_change_gc(c, onBar, XCB_GC_BACKGROUND, &panel);
}

} // namespace parvello::play
