#pragma once

// Listening to raw XInput 2 events of the whole desktop on a connection of one's own: what the
// scrolling capture's input watch and the step recorder share.

#include "imaging/result.h"
#include "platform/x11/xcb_connection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace parvello::x11 {

struct XInputConnection {
    std::unique_ptr<XcbConnection> connection;
    // Tells XInput's events from others.
    std::uint8_t opcode = 0;
};

// A connection to `display` whose server offers XInput 2.2 or later.
Result<XInputConnection> openWithXInput(const std::string& display);

// Asks for the raw events in `mask` from every master device, at the root window; an empty mask
// stops them. The request's cookie lets the caller tell events sent before it from later ones.
xcb_void_cookie_t selectRawEvents(XcbConnection& connection, std::uint32_t mask);

} // namespace parvello::x11
