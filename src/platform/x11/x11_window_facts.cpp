/*
 * Finds the window under a point or the active one and reports its title, its process and whether
 * it belongs to the caller's process. Both entry points build a path of nested windows, outermost
 * first, and hand it to factsOf, which picks the window that speaks for the path. Windows may
 * vanish between two requests, so a failed reply counts as a missing answer and not as an error.
 */
#include "platform/x11/x11_window_facts.h"

#include <vector>

namespace parvello::x11 {

namespace {

// Titles longer than this are cut by the label anyway; a hostile window may publish megabytes.
constexpr std::uint32_t TitleWords = 4096;

// Reads from the start of a property at most `words` units of 4 bytes, so TitleWords allows 16384
// bytes. The result is null when the atom is unknown or the request fails; a property that is not
// set still gives a reply, with type XCB_ATOM_NONE.
XcbPtr<xcb_get_property_reply_t> property(XcbConnection& connection, xcb_window_t window,
                                          xcb_atom_t name, xcb_atom_t type, std::uint32_t words) {
    if (name == XCB_ATOM_NONE)
        return nullptr;
    return XcbPtr<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection.get(), xcb_get_property(connection.get(), 0, window, name, type, 0, words),
        nullptr));
}

std::string title(XcbConnection& connection, xcb_window_t window) {
    // The UTF-8 title is preferred; the older WM_NAME is taken in whatever type it has and its
    // bytes are passed on without conversion.
    for (auto [name, type] :
         {std::pair{connection.atom("_NET_WM_NAME"), connection.atom("UTF8_STRING")},
          std::pair{xcb_atom_t{XCB_ATOM_WM_NAME}, xcb_atom_t{XCB_GET_PROPERTY_TYPE_ANY}}}) {
        // XCB_ATOM_NONE equals XCB_GET_PROPERTY_TYPE_ANY, so an unknown UTF8_STRING would
        // otherwise match a property of any type.
        if (type == XCB_ATOM_NONE)
            continue;
        auto reply = property(connection, window, name, type, TitleWords);
        if (reply && reply->format == 8 && xcb_get_property_value_length(reply.get()) > 0)
            return {static_cast<const char*>(xcb_get_property_value(reply.get())),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
    }
    return {};
}

int processId(XcbConnection& connection, xcb_window_t window) {
    auto reply = property(connection, window, connection.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
    // The value is read as one 32-bit number, so the format and the four bytes are checked first.
    // 0 stands for an unknown process.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return static_cast<int>(
        *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
}

bool hasWmState(XcbConnection& connection, xcb_window_t window) {
    // Asking for zero words is enough, since only the reply's type tells whether the property is
    // there.
    auto reply =
        property(connection, window, connection.atom("WM_STATE"), XCB_GET_PROPERTY_TYPE_ANY, 0);
    return reply && reply->type != XCB_ATOM_NONE;
}

// The program's own window inside a window manager's frame.
xcb_window_t clientInside(XcbConnection& connection, xcb_window_t frame, int depth) {
    if (hasWmState(connection, frame))
        return frame;
    // The depth counts the levels still allowed below this window: with 3, the frame and three
    // levels of descendants are looked at.
    if (depth == 0)
        return XCB_NONE;
    XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), frame), nullptr));
    if (!tree)
        return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The server lists children from bottom to top, so going backwards finds the topmost client
    // first.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
        if (xcb_window_t client = clientInside(connection, children[i], depth - 1))
            return client;
    return XCB_NONE;
}

DesktopWindow factsOf(XcbConnection& connection, const std::vector<xcb_window_t>& path,
                      int ownProcess) {
    DesktopWindow facts;
    xcb_window_t client = XCB_NONE;
    // Every window of the path can set `ours`, but only the outermost one with WM_STATE becomes
    // the client.
    for (xcb_window_t window : path) {
        const int pid = processId(connection, window);
        if (pid != 0 && pid == ownProcess)
            facts.ours = true;
        if (client == XCB_NONE && hasWmState(connection, window)) {
            client = window;
            facts.processId = pid;
        }
    }
    // A click on a frame's title bar means the window inside it.
    if (client == XCB_NONE && !path.empty()) {
        client = clientInside(connection, path.front(), 3);
        if (client != XCB_NONE) {
            facts.processId = processId(connection, client);
            // The client found here is not on the path, so its process has not been compared yet.
            facts.ours = facts.ours || (facts.processId != 0 && facts.processId == ownProcess);
        } else {
            // A window the manager leaves alone (a menu, a bar) speaks for itself.
            client = path.front();
            // The loop above has already compared this window's process, so `ours` needs no
            // update.
            facts.processId = processId(connection, client);
        }
    }
    if (client != XCB_NONE)
        facts.title = title(connection, client);
    return facts;
}

} // namespace

DesktopWindow windowFactsAt(XcbConnection& connection, ScreenPoint point, int ownProcess) {
    xcb_connection_t* c = connection.get();
    std::vector<xcb_window_t> path;
    xcb_window_t window = connection.root();
    // Deep enough for any toolkit; a loop can never run away.
    for (int depth = 0; depth < 32; ++depth) {
        // The point stays in root coordinates at every level; the reply names the child of
        // `window` that holds it, which is the next step down.
        XcbPtr<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            c,
            xcb_translate_coordinates(c, connection.root(), window, static_cast<int16_t>(point.x),
                                      static_cast<int16_t>(point.y)),
            nullptr));
        if (!reply || reply->child == XCB_NONE)
            break;
        window = reply->child;
        path.push_back(window);
    }
    return factsOf(connection, path, ownProcess);
}

DesktopWindow activeWindowFacts(XcbConnection& connection, int ownProcess) {
    xcb_window_t window = XCB_NONE;
    auto active = property(connection, connection.root(), connection.atom("_NET_ACTIVE_WINDOW"),
                           XCB_ATOM_WINDOW, 1);
    // A property that says XCB_NONE is an answer too: the result is then empty and the focus is
    // not asked.
    if (active && active->type == XCB_ATOM_WINDOW &&
        xcb_get_property_value_length(active.get()) >= 4) {
        window = *static_cast<const xcb_window_t*>(xcb_get_property_value(active.get()));
    } else {
        XcbPtr<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(
            connection.get(), xcb_get_input_focus(connection.get()), nullptr));
        if (focus)
            window = focus->focus;
    }
    // These values name no program window: no focus, focus following the pointer, or the root
    // itself.
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == connection.root())
        return {};
    // The focus may rest on a window inside the program's: climb to the top.
    std::vector<xcb_window_t> path{window};
    for (int depth = 0; depth < 32; ++depth) {
        XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(
            connection.get(), xcb_query_tree(connection.get(), path.front()), nullptr));
        if (!tree || tree->parent == connection.root() || tree->parent == XCB_NONE)
            break;
        // Adding each parent in front keeps the outermost window first, as factsOf expects.
        path.insert(path.begin(), tree->parent);
    }
    return factsOf(connection, path, ownProcess);
}

} // namespace parvello::x11
