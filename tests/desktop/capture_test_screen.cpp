/*
 * Puts backgrounds and windows with computed pixels on an X desktop through xcb and reads the
 * desktop's state back, so capture tests can compare what they get pixel by pixel. patternPixel is
 * the one source of colours, both for the pictures tests expect and for the pixmaps the server
 * shows. The methods share the connection opened in the constructor. xcb only queues requests, so
 * several methods wait for the reply to a cheap focus query: once it arrives, the server has
 * handled everything sent before it.
 */
#include "capture_test_screen.h"

#include "support/test_desktop.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>
#include <xcb/xcb_keysyms.h>

namespace parvello::test {

namespace {

// Frees an xcb reply, which the caller owns, at the end of its scope. A failed request gives null,
// so test the object before using the arrow.
template <typename T> struct Freed {
    explicit Freed(T* p) : ptr(p) {}
    ~Freed() { std::free(ptr); }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    T* ptr;
};

} // namespace

// Gives each position below 2048 in x and y, for tags 0 to 3, its own colour: red and green hold
// the low 8 bits of x and y, blue the next three bits of each with the tag on top. For 1000,700
// with tag 2 that is red 1000 - 768 = 232, green 700 - 512 = 188 and blue 3 + 2 * 8 + 2 * 64 =
// 147.
Rgb patternPixel(int x, int y, int tag) {
    return {static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(y & 0xFF),
            static_cast<std::uint8_t>(((x >> 8) & 7) | (((y >> 8) & 7) << 3) | (tag << 6))};
}

Picture patternPicture(int width, int height, int tag) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, patternPixel(x, y, tag));
    return picture;
}

// Returns an empty string for equal pictures, otherwise a text that a failed comparison prints.
// The sizes come first, as the pixel loop reads both pictures at the same positions.
std::string firstDifference(const Picture& picture, const Picture& expected) {
    if (picture.width() != expected.width() || picture.height() != expected.height())
        return "size " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
               " instead of " + std::to_string(expected.width()) + "x" +
               std::to_string(expected.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != expected.pixel(x, y)) {
                const Rgb got = picture.pixel(x, y);
                const Rgb want = expected.pixel(x, y);
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       std::to_string(got.r) + " " + std::to_string(got.g) + " " +
                       std::to_string(got.b) + " instead of " + std::to_string(want.r) + " " +
                       std::to_string(want.g) + " " + std::to_string(want.b);
            }
    return {};
}

TestScreen::TestScreen(const std::string& display) {
    m_connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection))
        throw std::runtime_error("cannot connect to " + display);
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // patternPixmap writes four bytes a pixel with eight bits a colour, which does not suit other
    // depths.
    if (m_screen->root_depth != 24)
        throw std::runtime_error("the test desktop is expected at depth 24");
}

// Closing the connection also destroys its windows and drops its key grabs, so they do not reach
// into the next test.
TestScreen::~TestScreen() {
    xcb_disconnect(m_connection);
}

xcb_atom_t TestScreen::atom(const char* name) {
    Freed<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_pixmap_t TestScreen::patternPixmap(int width, int height, int tag) {
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, m_screen->root_depth, pixmap, m_screen->root,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    xcb_create_gc(m_connection, gc, pixmap, 0, nullptr);
    // Strips of rows keep each request well under the server's size limit.
    constexpr int StripRows = 16;
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(width) * 4 * StripRows);
    for (int top = 0; top < height; top += StripRows) {
        const int rows = std::min(StripRows, height - top);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgb c = patternPixel(x, top + y, tag);
                std::uint8_t* p = &strip[(static_cast<std::size_t>(y) * width + x) * 4];
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
                p[3] = 0;
            }
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(top), 0, m_screen->root_depth,
                      static_cast<std::uint32_t>(width * 4 * rows), strip.data());
    }
    xcb_free_gc(m_connection, gc);
    return pixmap;
}

void TestScreen::showRootPattern() {
    const xcb_pixmap_t pixmap =
        patternPixmap(m_screen->width_in_pixels, m_screen->height_in_pixels, 0);
    const std::uint32_t value = pixmap;
    // A new background is not drawn by itself; clearing with width and height 0 repaints the whole
    // window. The server keeps the pixmap's contents while the background uses them, so its id can
    // be freed right away.
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_BACK_PIXMAP, &value);
    xcb_clear_area(m_connection, 0, m_screen->root, 0, 0, 0, 0);
    xcb_free_pixmap(m_connection, pixmap);
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// Returns once the window is viewable and, for a managed top-level window, also the active one;
// otherwise it throws. Unmanaged windows set override-redirect, so the window manager leaves them
// alone.
xcb_window_t TestScreen::showWindow(const ScreenArea& area, int tag, const std::string& title,
                                    bool managed, xcb_window_t parent) {
    if (managed && !parent && !windowManagerRuns())
        throw std::runtime_error("no window manager runs on the test desktop");
    const xcb_pixmap_t pixmap = patternPixmap(area.width, area.height, tag);
    const xcb_window_t window = xcb_generate_id(m_connection);
    // The values must follow the order of the mask bits: background pixmap first, then
    // override-redirect.
    const std::uint32_t values[] = {pixmap, managed ? 0u : 1u};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent ? parent : root(),
                      static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                      static_cast<std::uint16_t>(area.width),
                      static_cast<std::uint16_t>(area.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      m_screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_free_pixmap(m_connection, pixmap);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()), title.data());
    // Keep the window manager from moving or resizing it.
    if (managed && !parent) {
        std::uint32_t hints[18] = {};
        hints[0] = 1 | 2 | 16 | 32; // user position and size, minimum and maximum size
        hints[1] = static_cast<std::uint32_t>(area.x);
        hints[2] = static_cast<std::uint32_t>(area.y);
        hints[3] = hints[5] = hints[7] = static_cast<std::uint32_t>(area.width);
        hints[4] = hints[6] = hints[8] = static_cast<std::uint32_t>(area.height);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    }
    const auto viewable = [&] {
        Freed<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    };
    // Now and then openbox lets a new window through unmanaged, unframed and unfocused; mapping
    // it again gets it managed.
    bool shown = false;
    // Each try waits up to 3 seconds, so a window that never appears costs about 9 before the
    // exception. Unmapping does nothing on the first try.
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        xcb_unmap_window(m_connection, window);
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
        shown = waitUntil(
            [&] { return viewable() && (!managed || parent || activeWindow() == window); },
            std::chrono::seconds(3));
    }
    if (!shown)
        throw std::runtime_error("the test window \"" + title + "\" did not appear (active " +
                                 std::to_string(activeWindow()) + ", window " +
                                 std::to_string(window) + ")");
    // Give the server a moment to paint the new window's background.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return window;
}

bool TestScreen::windowManagerRuns() {
    Freed<xcb_get_property_reply_t> property(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, root(), atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                         0, 1),
        nullptr));
    return property && xcb_get_property_value_length(property.ptr) >= 4;
}

// A framed window's own geometry is relative to its frame, so its corner 0,0 is translated to the
// root to get the screen position. The window must exist.
ScreenArea TestScreen::insideArea(xcb_window_t window) {
    Freed<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    Freed<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, root(), 0, 0), nullptr));
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

// Climbs to the ancestor directly below the root, which is the window itself when nothing frames
// it; that one's position is already in screen coordinates. The window must exist and not be the
// root.
ScreenArea TestScreen::frameArea(xcb_window_t window) {
    for (;;) {
        Freed<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (tree->parent == root())
            break;
        window = tree->parent;
    }
    Freed<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // X leaves the border out of width and height, and it lies on both sides: 320 wide with a
    // border of 1 takes 322.
    const int border = geometry->border_width;
    return {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border};
}

xcb_window_t TestScreen::activeWindow() {
    Freed<xcb_get_property_reply_t> property(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, root(), atom("_NET_ACTIVE_WINDOW"),
                                                XCB_ATOM_WINDOW, 0, 1),
                               nullptr));
    if (!property || xcb_get_property_value_length(property.ptr) < 4)
        return XCB_NONE;
    return *static_cast<xcb_window_t*>(xcb_get_property_value(property.ptr));
}

void TestScreen::watchKeys(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    // xdotool sends keys over its own connection, so the server must have the mask before a key is
    // sent.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

int TestScreen::keyPresses() {
    // Events the server sent here before this reply are in the queue when it arrives, so the count
    // misses no earlier key.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    int presses = 0;
    // Empties the queue, dropping other events too, so each call counts from the one before.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        presses += (event->response_type & 0x7F) == XCB_KEY_PRESS;
        free(event);
    }
    return presses;
}

void TestScreen::focus(xcb_window_t window) {
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// Grabs the key for exactly these modifiers, so with 0 Alt+PrintScreen stays free for others.
bool TestScreen::grabPrintScreen(std::uint16_t modifiers) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_Print);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    free(codes);
    xcb_key_symbols_free(symbols);
    // The check waits for the server's verdict, which is an error when another client already
    // holds the combination; the method then returns false.
    xcb_generic_error_t* error = xcb_request_check(
        m_connection, xcb_grab_key_checked(m_connection, 1, root(), modifiers, code,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool grabbed = error == nullptr;
    free(error);
    return grabbed;
}

// Drops every key this connection holds on the root with these modifiers, not just PrintScreen,
// and does not wait for the server to do it.
void TestScreen::ungrabPrintScreen(std::uint16_t modifiers) {
    xcb_ungrab_key(m_connection, XCB_GRAB_ANY, root(), modifiers);
    xcb_flush(m_connection);
}

} // namespace parvello::test
