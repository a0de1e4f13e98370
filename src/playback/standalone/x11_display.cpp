/*
 * Opens the xcb connection, checks that the screen takes the frames' pixels as they are, and makes
 * windows, graphics contexts, text and images through it. connect() hands the object out only
 * after setUp() has accepted the display, though a missing font or key table does not stop it. The
 * font chosen there decides how text is encoded and measured later, and the atoms link
 * createWindow() with isCloseRequest(). Drawing requests are queued, so flush() is needed for them
 * to reach the server promptly.
 */
#include "playback/standalone/x11_display.h"

#include "playback/standalone/text_lines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace parvello::play {

namespace {

// Whether the screen keeps its pixels as 32-bit words 0x00RRGGBB in the client's byte order,
// the one layout the player draws in.
// The server's "fixed" in its ISO 10646 encoding (xfonts-base), drawn with 16-bit text; the
// Latin-1 "fixed" is built into every server.
constexpr std::string_view UnicodeFont =
    "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso10646-1";
constexpr std::string_view LatinFont = "fixed";

// putFrame() sends its words unconverted, so the byte order, the storage size of a pixel and the
// colour masks must all match.
bool hasWordPixels(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    // A depth of 24 may be stored in 24 or 32 bits per pixel, so the depth alone does not settle
    // the layout.
    bool wordFormat = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == screen->root_depth)
            wordFormat = formats.data->bits_per_pixel == 32;
    if (!wordFormat)
        return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       visuals.data->red_mask == 0xFF0000 && visuals.data->green_mask == 0xFF00 &&
                       visuals.data->blue_mask == 0xFF;
    return false;
}

} // namespace

Result<std::unique_ptr<X11Display>> X11Display::connect() {
    std::unique_ptr<X11Display> display(new X11Display);
    int screenNumber = 0;
    display->m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns a connection object even on failure, and that too must be released;
    // the destructor does so when `display` goes out of scope.
    if (xcb_connection_has_error(display->m_connection)) {
        const char* name = std::getenv("DISPLAY");
        return Error{std::string("Cannot open the display ") + (name ? name : "(none)")};
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(display->m_connection));
    // The number comes from the display's name: ":0.1" gives 1, so one screen is skipped.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    display->m_screen = screens.data;
    if (Status ready = display->setUp(); !ready)
        return ready.error();
    return display;
}

Status X11Display::setUp() {
    if (!hasWordPixels(xcb_get_setup(m_connection), m_screen))
        return Error{"The display's pixel format is not supported (a 24-bit colour display is "
                     "needed)"};
    // Interned before any window exists, because createWindow() announces the close protocol with
    // them.
    m_protocols = atom("WM_PROTOCOLS");
    m_deleteWindow = atom("WM_DELETE_WINDOW");

    // Without a font the player still shows its slides; only its words are missing.
    for (const std::string_view name : {UnicodeFont, LatinFont}) {
        m_font = xcb_generate_id(m_connection);
        // The checked form waits for the server's answer, so a missing font is noticed here and
        // the next name can be tried, instead of the error turning up later among the events. The
        // caller owns the error and must free it.
        xcb_generic_error_t* error = xcb_request_check(
            m_connection,
            xcb_open_font_checked(m_connection, m_font, static_cast<std::uint16_t>(name.size()),
                                  name.data()));
        if (!error) {
            // Selects 16-bit or 8-bit text in drawText(), which must match the font that was
            // opened.
            m_unicodeFont = name == UnicodeFont;
            break;
        }
        std::free(error);
        m_font = XCB_NONE;
    }
    // Without a font or a reply the default metrics stay, so callers still get usable sizes for
    // their layout.
    if (auto* info = m_font == XCB_NONE
                         ? nullptr
                         : xcb_query_font_reply(m_connection, xcb_query_font(m_connection, m_font),
                                                nullptr)) {
        // The widest character stands for all of them, which suits a font with equal cells;
        // textWidth() and drawText() both rely on it.
        m_text.charWidth = std::max<int>(1, info->max_bounds.character_width);
        m_text.ascent = info->font_ascent;
        m_text.descent = info->font_descent;
        std::free(info);
    }

    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    m_minKeycode = setup->min_keycode;
    // X keycodes lie between 8 and 255, so this is at most 248 and fits the request's one-byte
    // count.
    const int codes = setup->max_keycode - setup->min_keycode + 1;
    if (auto* mapping = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                     static_cast<std::uint8_t>(codes)),
            nullptr)) {
        // The symbols form one flat table with this many entries for each keycode; keysym() needs
        // the same number to find its row.
        m_symsPerCode = mapping->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        m_keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping));
        std::free(mapping);
    }
    return {};
}

X11Display::~X11Display() {
    // The font is closed while the connection still exists. After a failed connect() or setUp()
    // there may be none to close.
    if (m_font != XCB_NONE)
        xcb_close_font(m_connection, m_font);
    xcb_disconnect(m_connection);
}

// The 0 asks the server to create the atom if it does not exist yet. Waiting for the reply costs a
// round trip, and a failed one gives XCB_NONE.
xcb_atom_t X11Display::atom(std::string_view name) {
    auto* reply = xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

std::uint32_t X11Display::keysym(xcb_keycode_t code) const {
    if (m_symsPerCode == 0 || code < m_minKeycode)
        return 0;
    // Picks the first symbol of the key's row, the one without modifiers. With a lowest keycode of
    // 8 and 7 symbols per code, keycode 65 reads entry 57 * 7 = 399.
    const std::size_t at = static_cast<std::size_t>(code - m_minKeycode) * m_symsPerCode;
    return at < m_keysyms.size() ? m_keysyms[at] : 0;
}

// The window is created but not mapped, so it stays invisible until the caller maps it.
xcb_window_t X11Display::createWindow(int width, int height, std::string_view title,
                                      xcb_window_t transientFor) {
    const xcb_window_t window = xcb_generate_id(m_connection);
    // The values must follow the order of their mask bits: background pixel first, then the event
    // mask.
    const std::uint32_t values[] = {m_screen->white_pixel,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                        XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // The title is set twice: WM_NAME for older window managers, _NET_WM_NAME for those that read
    // UTF-8.
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()), title.data());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), utf8, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    // WM_CLASS holds two strings, instance and class, each ended by a zero byte; sizeof counts
    // both zeros.
    constexpr char WindowClass[] = "parvello-play\0Parvello-play";
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof WindowClass, WindowClass);
    // With this property the window manager asks for closing by a message instead of cutting the
    // connection.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_protocols, XCB_ATOM_ATOM, 32,
                        1, &m_deleteWindow);
    if (transientFor != XCB_NONE)
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &transientFor);
    return window;
}

xcb_gcontext_t X11Display::createContext(xcb_drawable_t drawable, std::uint32_t colour,
                                         std::uint32_t background) {
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    // The values go in the order of their mask bits: the font comes before graphics exposures.
    std::uint32_t mask = XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES;
    std::vector<std::uint32_t> values = {colour, background};
    // XCB_NONE is not a valid font here and would make the server refuse the whole context.
    if (m_font != XCB_NONE) {
        mask |= XCB_GC_FONT;
        values.push_back(m_font);
    }
    values.push_back(0); // no exposure events for copies from pixmaps
    xcb_create_gc(m_connection, gc, drawable, mask, values.data());
    return gc;
}

// Counts characters, not bytes: an "é" of two bytes takes one cell.
int X11Display::textWidth(std::string_view text) const {
    return static_cast<int>(decodeUtf8(text).size()) * m_text.charWidth;
}

void X11Display::drawText(xcb_drawable_t drawable, xcb_gcontext_t gc, int x, int baseline,
                          std::string_view text) {
    if (m_font == XCB_NONE)
        return;
    const std::u32string characters = decodeUtf8(text);
    // One request carries at most 255 characters.
    constexpr std::size_t Piece = 255;
    // 300 characters go out as 255 and 45, the second piece starting 255 character widths further
    // right.
    for (std::size_t at = 0; at < characters.size(); at += Piece) {
        const std::size_t count = std::min(Piece, characters.size() - at);
        if (m_unicodeFont) {
            xcb_char2b_t glyphs[Piece];
            for (std::size_t i = 0; i < count; ++i) {
                // The font covers the Basic Multilingual Plane at most.
                const char32_t c = characters[at + i] > 0xFFFF ? U'?' : characters[at + i];
                // The high byte comes first whatever the machine's byte order: U+20AC becomes
                // 0x20, 0xAC.
                glyphs[i] = {static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
            }
            xcb_image_text_16(m_connection, static_cast<std::uint8_t>(count), drawable, gc,
                              static_cast<std::int16_t>(x), static_cast<std::int16_t>(baseline),
                              glyphs);
        } else {
            char latin[Piece];
            // Latin-1 codes equal the first 256 Unicode values, so the value is the byte.
            for (std::size_t i = 0; i < count; ++i)
                latin[i] = characters[at + i] > 0xFF ? '?' : static_cast<char>(characters[at + i]);
            xcb_image_text_8(m_connection, static_cast<std::uint8_t>(count), drawable, gc,
                             static_cast<std::int16_t>(x), static_cast<std::int16_t>(baseline),
                             latin);
        }
        x += static_cast<int>(count) * m_text.charWidth;
    }
}

void X11Display::putFrame(xcb_pixmap_t pixmap, xcb_gcontext_t gc, const SlideFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
    // The limit is given in units of four bytes.
    const std::size_t maxRequest =
        static_cast<std::size_t>(xcb_get_maximum_request_length(m_connection)) * 4;
    // The 64 bytes leave room for the request's header. With a limit of 262140 bytes and 1024
    // pixels in a row, (262140 - 64) / 4096 gives 63 rows. At least one row keeps the loop
    // advancing.
    const int rowsPerRequest =
        static_cast<int>(std::max<std::size_t>(1, (maxRequest - 64) / rowBytes));
    for (int y = 0; y < frame.height; y += rowsPerRequest) {
        // The last piece may be shorter: 100 rows go out as 63 and 37.
        const int rows = std::min(rowsPerRequest, frame.height - y);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                      static_cast<std::uint16_t>(frame.width), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(y), 0, m_screen->root_depth,
                      static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(rows)),
                      reinterpret_cast<const std::uint8_t*>(frame.pixels.data()) +
                          rowBytes * static_cast<std::size_t>(y));
    }
}

// Other messages can share the WM_PROTOCOLS type, so the first data word must name the close
// protocol as well.
bool X11Display::isCloseRequest(const xcb_client_message_event_t& event) {
    return event.type == m_protocols && event.data.data32[0] == m_deleteWindow;
}

} // namespace parvello::play
