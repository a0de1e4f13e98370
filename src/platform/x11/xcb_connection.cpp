/*
 * Opens a connection to the X server, picks the screen that the display name asks for and turns
 * failed requests into messages. The object owns the connection and closes it when destroyed.
 */
#include "platform/x11/xcb_connection.h"

#include <cstring>

namespace parvello::x11 {

Result<std::unique_ptr<XcbConnection>> XcbConnection::open(const std::string& display) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    // xcb_connect returns an object even when it fails, so the error state is what counts, and the
    // object must still be disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        const char* name = display.empty() ? std::getenv("DISPLAY") : display.c_str();
        return Error{"Cannot connect to the X display \"" + std::string(name ? name : "") + "\""};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Screen 2 on a server with two screens steps twice and leaves `rem` at 0, which the check
    // below reports.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(connection);
        return Error{"The X display has no screen " + std::to_string(screenNumber)};
    }
    // The screen data belongs to the connection and lives only as long as it does.
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, it.data));
}

XcbConnection::~XcbConnection() {
    xcb_disconnect(m_connection);
}

xcb_atom_t XcbConnection::atom(const char* name, bool onlyIfExists) {
    XcbPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection,
                              xcb_intern_atom(m_connection, onlyIfExists,
                                              static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

Error requestError(const XcbConnection& connection, const char* what,
                   const xcb_generic_error_t* error) {
    // Asked first, because a lost connection also leaves a request without a reply.
    if (!connection.isAlive())
        return Error{"The connection to the X display was lost"};
    return Error{std::string("The X server refused ") + what +
                 (error ? " (error " + std::to_string(error->error_code) + ")" : std::string())};
}

} // namespace parvello::x11
