/*
 * Runs a modal dialog as a nested event loop on the player's own display connection. The window is
 * sized from the wrapped text, drawn when the server reports it exposed, and destroyed once the
 * loop ends. While it is open this loop takes the events off the connection for the whole program,
 * so what belongs to other windows must reach the callback or it is lost. Nothing is kept between
 * calls.
 */
#include "playback/standalone/message_box.h"

#include "playback/standalone/player_window.h"
#include "playback/standalone/text_lines.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace parvello::play {

namespace {

constexpr int Margin = 16;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;
constexpr std::string_view ButtonCaption = "OK";
// Wide enough for most messages; a long path goes on to further lines.
constexpr int MaxColumns = 90;

// xcb hands out events allocated with malloc, so the unique_ptr has to release them with free, not
// delete.
struct FreeEvent {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};

} // namespace

void ShowMessageBox(X11Display& display, xcb_window_t owner, const std::string& text,
                    const std::function<void(xcb_generic_event_t&)>& others) {
    xcb_connection_t* c = display.connection();
    const TextMetrics& metrics = display.text();
    const std::vector<std::string> lines = wrapText(text, MaxColumns);
    int textWidth = 0;
    for (const std::string& line : lines)
        textWidth = std::max(textWidth, display.textWidth(line));
    // The button sets the least width. Text 200 pixels wide gives 200 + 32 = 232, which puts the
    // button at (232 - 80) / 2 = 76.
    const int width = std::max(textWidth, ButtonWidth) + 2 * Margin;
    const int textHeight = metrics.lineHeight() * static_cast<int>(lines.size());
    const int height = Margin + textHeight + Margin + ButtonHeight + Margin;
    const xcb_window_t window = display.createWindow(width, height, WindowTitle, owner);
    const xcb_gcontext_t ink = display.createContext(window, 0x000000, 0xF0F0F0);
    const xcb_gcontext_t panel = display.createContext(window, 0xF0F0F0, 0xF0F0F0);
    xcb_map_window(c, window);
    display.flush();

    const int buttonLeft = (width - ButtonWidth) / 2;
    // Counted up from the bottom edge, which agrees with the sum for the height: two lines of 13
    // give 16 + 26 + 16 + 26 + 16 = 100, so the button starts at 58, 16 below the text.
    const int buttonTop = height - Margin - ButtonHeight;
    // Repaints the whole box even for a partial exposure. The fill comes first because it wipes
    // what was there.
    auto draw = [&] {
        const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width),
                                  static_cast<std::uint16_t>(height)};
        xcb_poly_fill_rectangle(c, window, panel, 1, &all);
        for (std::size_t i = 0; i < lines.size(); ++i)
            display.drawText(window, ink, Margin,
                             Margin + metrics.ascent + static_cast<int>(i) * metrics.lineHeight(),
                             lines[i]);
        const xcb_rectangle_t button{static_cast<std::int16_t>(buttonLeft),
                                     static_cast<std::int16_t>(buttonTop), ButtonWidth - 1,
                                     ButtonHeight - 1};
        xcb_poly_rectangle(c, window, ink, 1, &button);
        display.drawText(
            window, ink, buttonLeft + (ButtonWidth - display.textWidth(ButtonCaption)) / 2,
            buttonTop + (ButtonHeight + metrics.ascent - metrics.descent) / 2, ButtonCaption);
        display.flush();
    };

    for (bool open = true; open;) {
        std::unique_ptr<xcb_generic_event_t, FreeEvent> event(xcb_wait_for_event(c));
        if (!event)
            break; // the display went away
        // The top bit marks events sent by another client, as close requests are; without the mask
        // they would match no case.
        const std::uint8_t type = event->response_type & 0x7F;
        xcb_window_t target = XCB_NONE;
        switch (type) {
        case XCB_EXPOSE:
            target = reinterpret_cast<xcb_expose_event_t*>(event.get())->window;
            if (target == window)
                draw();
            break;
        case XCB_KEY_PRESS: {
            const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event.get());
            target = key->event;
            const std::uint32_t sym = display.keysym(key->detail);
            if (target == window && (sym == keys::Return || sym == keys::KeypadEnter ||
                                     sym == keys::Space || sym == keys::Escape))
                open = false;
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event.get());
            target = press->event;
            if (target == window && press->event_x >= buttonLeft &&
                press->event_x < buttonLeft + ButtonWidth && press->event_y >= buttonTop &&
                press->event_y < buttonTop + ButtonHeight)
                open = false;
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            target = message->window;
            if (target == window && display.isCloseRequest(*message))
                open = false;
            break;
        }
        default:
            break;
        }
        // Input for the owner waits until the message is read; everything else goes on.
        const bool input = type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS;
        // Events with no case above keep the target XCB_NONE and are passed on too. Key and button
        // presses for the owner are dropped here, not queued, so they have no effect once the box
        // closes.
        if (target != window && !(input && target == owner))
            others(*event);
    }
    xcb_free_gc(c, ink);
    xcb_free_gc(c, panel);
    xcb_destroy_window(c, window);
    display.flush();
}

} // namespace parvello::play
