/*
 * Opens a connection of its own to a server with XInput 2 and selects raw events on it. The opcode
 * returned with the connection is the one that XInput's events carry.
 */
#include "platform/x11/xinput_listening.h"

#include <xcb/xinput.h>

namespace parvello::x11 {

Result<XInputConnection> openWithXInput(const std::string& display) {
    Result<std::unique_ptr<XcbConnection>> connection = XcbConnection::open(display);
    if (!connection)
        return connection.error();
    xcb_connection_t* c = (*connection)->get();
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    const char* const missing = "The X server offers no XInput 2, so keys and clicks in other "
                                "programs cannot be noticed";
    if (!xinput || !xinput->present)
        return Error{missing};
    // The server answers with the version it will speak to this client, so the reply is what gets
    // checked.
    XcbPtr<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2)
        return Error{missing};
    return XInputConnection{std::move(*connection), xinput->major_opcode};
}

xcb_void_cookie_t selectRawEvents(XcbConnection& connection, std::uint32_t mask) {
    // The request expects the mask bits directly behind the head; `mask_len` counts them in units
    // of 32 bits.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = mask;
    // Being checked, a refusal is kept for whoever asks with the cookie.
    return xcb_input_xi_select_events_checked(connection.get(), connection.root(), 1,
                                              &selection.head);
}

} // namespace parvello::x11
