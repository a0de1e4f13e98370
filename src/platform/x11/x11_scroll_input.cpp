/*
 * Acts out wheel turns and pointer moves by having the X server's XTest extension produce input
 * events as if a device had sent them. The check for the extension comes before the object is
 * made, so an existing one can send events. Both public calls go through fake, which waits for the
 * server's verdict on each event, and the first failure ends the call.
 */
#include "platform/x11/x11_scroll_input.h"

#include <cstdlib>
#include <xcb/xtest.h>

namespace parvello::x11 {

namespace {

// The wheel's notches are the buttons 4 (up) and 5 (down).
constexpr std::uint8_t WheelUp = 4;
constexpr std::uint8_t WheelDown = 5;

} // namespace

Result<std::unique_ptr<X11ScrollInput>> X11ScrollInput::open(const std::string& display) {
    Result<std::unique_ptr<XcbConnection>> connection = XcbConnection::open(display);
    if (!connection)
        return connection.error();
    const xcb_query_extension_reply_t* xtest =
        xcb_get_extension_data((*connection)->get(), &xcb_test_id);
    if (!xtest || !xtest->present)
        return Error{"The X server offers no XTest extension, so the content cannot be scrolled "
                     "for you"};
    return std::unique_ptr<X11ScrollInput>(new X11ScrollInput(std::move(*connection)));
}

Status X11ScrollInput::fake(std::uint8_t type, std::uint8_t detail, ScreenPoint at) {
    xcb_connection_t* c = m_connection->get();
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        c, xcb_test_fake_input_checked(c, type, detail, XCB_CURRENT_TIME, m_connection->root(),
                                       static_cast<std::int16_t>(at.x),
                                       static_cast<std::int16_t>(at.y), 0)));
    // A lost connection may yield no error object, so it is asked about separately.
    if (error || !m_connection->isAlive())
        return requestError(*m_connection, "a synthetic input event", error.get());
    return {};
}

Status X11ScrollInput::turnWheel(ScreenPoint at, int notches) {
    // A button event acts where the pointer is, so the pointer goes there first.
    if (Status moved = movePointer(at); !moved)
        return moved;
    // For -3 this picks button 4 and the loop sends three press and release pairs; 0 only moves
    // the pointer.
    const std::uint8_t button = notches >= 0 ? WheelDown : WheelUp;
    for (int i = 0; i < std::abs(notches); ++i) {
        if (Status pressed = fake(XCB_BUTTON_PRESS, button, at); !pressed)
            return pressed;
        if (Status released = fake(XCB_BUTTON_RELEASE, button, at); !released)
            return released;
    }
    return {};
}

Status X11ScrollInput::movePointer(ScreenPoint to) {
    // Detail 0 makes the coordinates absolute; 1 would make them an offset.
    return fake(XCB_MOTION_NOTIFY, 0, to);
}

} // namespace parvello::x11
