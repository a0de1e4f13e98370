#pragma once

// The player's only tie to the display: one xcb connection with the screen, the core "fixed"
// font for its few words (its Unicode form where the server has it, else the Latin-1 one every
// server has), the atoms it names and the keyboard's key symbols. Drawing goes through the core
// protocol alone, which every X server and XWayland offers.

#include "imaging/result.h"
#include "playback/standalone/slide_frame.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>

namespace parvello::play {

// Key symbols the player reacts to.
namespace keys {
inline constexpr std::uint32_t Space = 0x0020;
inline constexpr std::uint32_t UpperF = 0x0046;
inline constexpr std::uint32_t UpperP = 0x0050;
inline constexpr std::uint32_t UpperQ = 0x0051;
inline constexpr std::uint32_t LowerF = 0x0066;
inline constexpr std::uint32_t LowerP = 0x0070;
inline constexpr std::uint32_t LowerQ = 0x0071;
inline constexpr std::uint32_t BackSpace = 0xFF08;
inline constexpr std::uint32_t Return = 0xFF0D;
inline constexpr std::uint32_t Escape = 0xFF1B;
inline constexpr std::uint32_t Home = 0xFF50;
inline constexpr std::uint32_t Left = 0xFF51;
inline constexpr std::uint32_t Up = 0xFF52;
inline constexpr std::uint32_t Right = 0xFF53;
inline constexpr std::uint32_t Down = 0xFF54;
inline constexpr std::uint32_t PageUp = 0xFF55;
inline constexpr std::uint32_t PageDown = 0xFF56;
inline constexpr std::uint32_t End = 0xFF57;
inline constexpr std::uint32_t KeypadEnter = 0xFF8D;
inline constexpr std::uint32_t F11 = 0xFFC8;
} // namespace keys

struct TextMetrics {
    int charWidth = 6;
    int ascent = 10;
    int descent = 3;
    int lineHeight() const { return ascent + descent; }
};

class X11Display {
public:
    static Result<std::unique_ptr<X11Display>> connect();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    const xcb_screen_t& screen() const { return *m_screen; }
    int fd() const { return xcb_get_file_descriptor(m_connection); }
    const TextMetrics& text() const { return m_text; }

    xcb_atom_t atom(std::string_view name);
    std::uint32_t keysym(xcb_keycode_t code) const;

    // A top-level window with its title and class, closable through the window manager.
    xcb_window_t createWindow(int width, int height, std::string_view title,
                              xcb_window_t transientFor = XCB_NONE);
    // A graphics context drawing in `colour` on `background`, with the text font.
    xcb_gcontext_t createContext(xcb_drawable_t drawable, std::uint32_t colour,
                                 std::uint32_t background);
    // UTF-8 text; characters the font lacks show as "?" (or as the font's own blank).
    void drawText(xcb_drawable_t drawable, xcb_gcontext_t gc, int x, int baseline,
                  std::string_view text);
    int textWidth(std::string_view text) const;
    // Uploads the frame's pixels into `pixmap` (which must be at least as large), in pieces no
    // larger than the server takes in one request.
    void putFrame(xcb_pixmap_t pixmap, xcb_gcontext_t gc, const SlideFrame& frame);
    bool isCloseRequest(const xcb_client_message_event_t& event);
    void flush() { xcb_flush(m_connection); }

private:
    X11Display() = default;
    Status setUp();

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_font_t m_font = XCB_NONE;
    bool m_unicodeFont = false;
    TextMetrics m_text;
    xcb_atom_t m_protocols = XCB_NONE;
    xcb_atom_t m_deleteWindow = XCB_NONE;
    xcb_keycode_t m_minKeycode = 0;
    int m_symsPerCode = 0;
    std::vector<std::uint32_t> m_keysyms;
};

} // namespace parvello::play
