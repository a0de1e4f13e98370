#pragma once

// An own connection to the X server, with the small helpers every request needs: replies are
// freed by their owner and errors become messages.

#include "imaging/result.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace parvello::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// A reply or error that xcb allocated for the caller.
template <typename T> using XcbPtr = std::unique_ptr<T, FreeDeleter>;

class XcbConnection {
public:
    // Connects to `display`, or to $DISPLAY when it is empty.
    static Result<std::unique_ptr<XcbConnection>> open(const std::string& display);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    xcb_screen_t* screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    // False once the server has gone away; every later request would fail.
    bool isAlive() const { return xcb_connection_has_error(m_connection) == 0; }

    // The atom of a name, XCB_ATOM_NONE when the server does not know it yet.
    xcb_atom_t atom(const char* name, bool onlyIfExists = true);

private:
    XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen)
        : m_connection(connection), m_screen(screen) {}
    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
};

// "The X server refused <what> (error N)", or the lost-connection message.
Error requestError(const XcbConnection& connection, const char* what,
                   const xcb_generic_error_t* error);

} // namespace parvello::x11
