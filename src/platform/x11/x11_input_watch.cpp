#include "platform/x11/x11_input_watch.h"

#include "platform/x11/x11_windows.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

namespace parvello::x11 {

namespace {

// A press and release farther apart than this is a drag (of a scroll bar, say), not a click.
constexpr int ClickSlack = 4;

bool isPointingButton(std::uint32_t button) {
    return button >= 1 && button <= 3;
}

} // namespace

Result<std::unique_ptr<X11InputWatch>> X11InputWatch::open(const std::string& display) {
    Result<std::unique_ptr<XcbConnection>> connection = XcbConnection::open(display);
    if (!connection)
        return connection.error();
    xcb_connection_t* c = (*connection)->get();
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    const char* const missing = "The X server offers no XInput 2, so keys and clicks in other "
                                "programs cannot be noticed";
    if (!xinput || !xinput->present)
        return Error{missing};
    XcbPtr<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2)
        return Error{missing};
    return std::unique_ptr<X11InputWatch>(
        new X11InputWatch(std::move(*connection), xinput->major_opcode));
}

X11InputWatch::X11InputWatch(std::unique_ptr<XcbConnection> connection, std::uint8_t opcode)
    : m_connection(std::move(connection)), m_opcode(opcode),
      m_symbols(xcb_key_symbols_alloc(m_connection->get())) {}

X11InputWatch::~X11InputWatch() {
    stop();
    xcb_key_symbols_free(m_symbols);
}

Status X11InputWatch::select(std::uint32_t mask) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = mask;
    xcb_connection_t* c = m_connection->get();
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        c, xcb_input_xi_select_events_checked(c, m_connection->root(), 1, &selection.head)));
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
    m_pressedAt.reset();
    (void)take();
    return {};
}

void X11InputWatch::stop() {
    if (m_connection->isAlive())
        (void)select(0);
}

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
        if (generic->extension != m_opcode)
            continue;
        switch (generic->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS: {
            const auto* key = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(raw);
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
            m_pressedAt = pointer();
            break;
        }
        case XCB_INPUT_RAW_BUTTON_RELEASE: {
            const auto* button = reinterpret_cast<const xcb_input_raw_button_release_event_t*>(raw);
            if (!isPointingButton(button->detail) || !m_pressedAt)
                break;
            const std::optional<ScreenPoint> now = pointer();
            if (now && std::abs(now->x - m_pressedAt->x) <= ClickSlack &&
                std::abs(now->y - m_pressedAt->y) <= ClickSlack)
                inputs.push_back(UserInput::Click);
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
