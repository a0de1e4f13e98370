/*
 * Turns raw XInput 2 events into Escape, Enter, button presses and clicks. start() selects the
 * events, take() empties the queue and returns the inputs in the order they came, and stop()
 * selects nothing. A click is put together from two events: the press stores where the pointer is,
 * and the release compares against it. That position is kept in the object, so the two may be read
 * by different calls of take().
 */
#include "platform/x11/x11_input_watch.h"

#include "platform/x11/x11_windows.h"
#include "platform/x11/xinput_listening.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

namespace parvello::x11 {

namespace {

// A press and release farther apart than this is a drag (of a scroll bar, say), not a click.
constexpr int ClickSlack = 4;

// Buttons from 4 up are left out; X reports wheel steps as such buttons.
bool isPointingButton(std::uint32_t button) {
    return button >= 1 && button <= 3;
}

} // namespace

Result<std::unique_ptr<X11InputWatch>> X11InputWatch::open(const std::string& display) {
    Result<XInputConnection> opened = openWithXInput(display);
    if (!opened)
        return opened.error();
    return std::unique_ptr<X11InputWatch>(
        new X11InputWatch(std::move(opened->connection), opened->opcode));
}

X11InputWatch::X11InputWatch(std::unique_ptr<XcbConnection> connection, std::uint8_t opcode)
    : m_connection(std::move(connection)), m_opcode(opcode),
      m_symbols(xcb_key_symbols_alloc(m_connection->get())) {}

X11InputWatch::~X11InputWatch() {
    // Both the request in stop() and the symbol table need the connection, which is a member and
    // so outlives this body.
    stop();
    xcb_key_symbols_free(m_symbols);
}

// Waits for the server's answer, so a refusal is known on return. A mask of 0 ends the listening.
Status X11InputWatch::select(std::uint32_t mask) {
    XcbPtr<xcb_generic_error_t> error(
        xcb_request_check(m_connection->get(), selectRawEvents(*m_connection, mask)));
    // A lost connection may leave no error to collect, so it is checked separately.
    if (error || !m_connection->isAlive())
        return requestError(*m_connection, "listening to the keyboard and pointer", error.get());
    return {};
}

Status X11InputWatch::start() {
    if (Status selected = select(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                                 XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                 XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE);
        !selected)
        return selected;
    // Inputs already queued at this point are read and dropped, not handed to the caller.
    m_pressedAt.reset();
    (void)take();
    return {};
}

void X11InputWatch::stop() {
    if (m_connection->isAlive())
        (void)select(0);
}

// A failed query becomes an empty position, which take() treats as no click.
std::optional<ScreenPoint> X11InputWatch::pointer() {
    Result<ScreenPoint> position = pointerPosition(*m_connection);
    return position ? std::optional(*position) : std::nullopt;
}

std::vector<UserInput> X11InputWatch::take() {
    std::vector<UserInput> inputs;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection->get())) {
        XcbPtr<xcb_generic_event_t> event(raw);
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            continue;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(raw);
        // Event numbers are only unique within one extension, so the opcode is compared before
        // event_type is looked at.
        if (generic->extension != m_opcode)
            continue;
        switch (generic->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS: {
            const auto* key = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(raw);
            // Column 0 is the symbol without modifiers, so Enter is recognised with Shift held
            // too.
            const xcb_keysym_t symbol =
                xcb_key_symbols_get_keysym(m_symbols, static_cast<xcb_keycode_t>(key->detail), 0);
            if (symbol == XK_Escape)
                inputs.push_back(UserInput::Escape);
            else if (symbol == XK_Return || symbol == XK_KP_Enter)
                inputs.push_back(UserInput::Enter);
            break;
        }
        case XCB_INPUT_RAW_BUTTON_PRESS: {
            const auto* button = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(raw);
            if (!isPointingButton(button->detail))
                break;
            inputs.push_back(UserInput::ButtonPress);
            // Raw events carry no position, so this is where the pointer is when the event is
            // read.
            m_pressedAt = pointer();
            break;
        }
        case XCB_INPUT_RAW_BUTTON_RELEASE: {
            const auto* button = reinterpret_cast<const xcb_input_raw_button_release_event_t*>(raw);
            if (!isPointingButton(button->detail) || !m_pressedAt)
                break;
            const std::optional<ScreenPoint> now = pointer();
            // After a press at (100, 50) a release at (104, 47) is a click, one at (105, 50) is
            // not.
            if (now && std::abs(now->x - m_pressedAt->x) <= ClickSlack &&
                std::abs(now->y - m_pressedAt->y) <= ClickSlack)
                inputs.push_back(UserInput::Click);
            // Cleared even after a drag, so a further release without a new press gives nothing.
            m_pressedAt.reset();
            break;
        }
        default:
            break;
        }
    }
    return inputs;
}

} // namespace parvello::x11
