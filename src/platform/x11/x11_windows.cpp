/*
 * Answers where the pointer is, which area the active window covers and which area belongs to the
 * window under a point, all in root coordinates. The window searches walk the tree, upwards from
 * the focus or downwards from the root, and then measure the chosen window with rootArea. WM_STATE
 * tells a program's window from the frame round it. An empty optional means that there is no such
 * window, while a failed request that the result depends on comes back as an error.
 */
#include "platform/x11/x11_windows.h"

#include <vector>

namespace parvello::x11 {

namespace {

// The window's rectangle in root coordinates, with its border when `withBorder`.
Result<ScreenArea> rootArea(XcbConnection& connection, xcb_window_t window, bool withBorder) {
    xcb_connection_t* c = connection.get();
    // Both requests are sent before either reply is awaited, which saves a round trip.
    const auto geometryCookie = xcb_get_geometry(c, window);
    // The geometry's own position is relative to the parent, so the window's inner origin is
    // translated to the root instead.
    const auto originCookie = xcb_translate_coordinates(c, window, connection.root(), 0, 0);
    xcb_generic_error_t* error = nullptr;
    XcbPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, &error));
    // Takes ownership of the first error before the variable is used again for the second reply.
    XcbPtr<xcb_generic_error_t> geometryError(error);
    XcbPtr<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, originCookie, &error));
    XcbPtr<xcb_generic_error_t> originError(error);
    if (!geometry || !origin)
        return requestError(connection, "a window's geometry",
                            geometryError ? geometryError.get() : originError.get());
    const int border = withBorder ? geometry->border_width : 0;
    // The translated origin lies inside the border. An origin of 100,50 with a border of 2 and a
    // size of 300 x 200 gives 98,48 and 304 x 204.
    return ScreenArea{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                      geometry->height + 2 * border};
}

bool isViewable(XcbConnection& connection, xcb_window_t window) {
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection.get(), xcb_get_window_attributes(connection.get(), window), nullptr));
    // Viewable means that the window and all its ancestors are mapped. A window that has gone
    // gives no reply and counts as not viewable.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool isInputOnly(XcbConnection& connection, xcb_window_t window) {
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection.get(), xcb_get_window_attributes(connection.get(), window), nullptr));
    return attributes && attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
}

// Window managers mark the windows of programs (not their own frames) with WM_STATE.
bool hasWmState(XcbConnection& connection, xcb_atom_t wmState, xcb_window_t window) {
    if (wmState == XCB_ATOM_NONE)
        return false;
    // No data is requested; the type in the reply already shows whether the property exists.
    XcbPtr<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection.get(),
        xcb_get_property(connection.get(), 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    return property && property->type != XCB_ATOM_NONE;
}

std::vector<xcb_window_t> childrenOf(XcbConnection& connection, xcb_window_t window) {
    XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The list lies inside the reply, which is freed on return, so the windows are copied out. It
    // is empty when the window has gone.
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Whether a window manager's frame holds a program's window somewhere inside.
bool framesAClient(XcbConnection& connection, xcb_atom_t wmState, xcb_window_t window, int depth) {
    // A depth of 1 looks at the direct children only; 3 goes down three levels. The window passed
    // in is not tested itself.
    for (xcb_window_t child : childrenOf(connection, window))
        if (hasWmState(connection, wmState, child) ||
            (depth > 1 && framesAClient(connection, wmState, child, depth - 1)))
            return true;
    return false;
}

} // namespace

Result<ScreenPoint> pointerPosition(XcbConnection& connection) {
    xcb_generic_error_t* error = nullptr;
    XcbPtr<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
        connection.get(), xcb_query_pointer(connection.get(), connection.root()), &error));
    // Owns the error, if there is one, so that it is freed on both ways out.
    XcbPtr<xcb_generic_error_t> owned(error);
    if (!pointer)
        return requestError(connection, "the pointer position", owned.get());
    return ScreenPoint{pointer->root_x, pointer->root_y};
}

Result<std::optional<ScreenArea>> activeWindowClientArea(XcbConnection& connection) {
    xcb_connection_t* c = connection.get();
    xcb_window_t window = XCB_NONE;
    const xcb_atom_t activeAtom = connection.atom("_NET_ACTIVE_WINDOW");
    XcbPtr<xcb_get_property_reply_t> property;
    if (activeAtom != XCB_ATOM_NONE)
        property.reset(xcb_get_property_reply(
            c, xcb_get_property(c, 0, connection.root(), activeAtom, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
    // The property's type decides who is asked. If it holds XCB_NONE or is too short, the window
    // stays XCB_NONE and the focus is not consulted.
    if (property && property->type == XCB_ATOM_WINDOW) {
        if (xcb_get_property_value_length(property.get()) >= 4)
            window = *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
    } else {
        // Without a window manager the focus names the window; it may be a window inside the
        // program's own, so climb to the top.
        XcbPtr<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (!focus)
            return requestError(connection, "the input focus", nullptr);
        window = focus->focus;
        while (window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT &&
               window != connection.root()) {
            XcbPtr<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            // A window whose parent is the root is top-level and is kept. A failed query also ends
            // the climb, at the last window known.
            if (!tree || tree->parent == connection.root())
                break;
            window = tree->parent;
        }
        // Focus on the root or following the pointer means that no particular window is active.
        if (window == XCB_INPUT_FOCUS_POINTER_ROOT || window == connection.root())
            window = XCB_NONE;
    }
    // A window that is not viewable, such as a minimized one, has no area on the screen and is
    // reported as nothing.
    if (window == XCB_NONE || !isViewable(connection, window))
        return std::optional<ScreenArea>();
    Result<ScreenArea> area = rootArea(connection, window, false);
    if (!area)
        return area.error();
    return std::optional<ScreenArea>(*area);
}

Result<std::optional<ScreenArea>> windowAreaAt(XcbConnection& connection, ScreenPoint point) {
    xcb_connection_t* c = connection.get();
    std::vector<xcb_window_t> path;
    xcb_window_t window = connection.root();
    for (;;) {
        xcb_generic_error_t* error = nullptr;
        XcbPtr<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            c,
            xcb_translate_coordinates(c, connection.root(), window, static_cast<int16_t>(point.x),
                                      static_cast<int16_t>(point.y)),
            &error));
        XcbPtr<xcb_generic_error_t> owned(error);
        if (!reply)
            return requestError(connection, "the window under the pointer", owned.get());
        // An input-only window shows nothing on the screen, so the search stops at the window that
        // contains it.
        if (reply->child == XCB_NONE || isInputOnly(connection, reply->child))
            break;
        window = reply->child;
        path.push_back(window);
    }
    if (path.empty())
        return std::optional<ScreenArea>();

    // A program's window itself counts with its frame, as the user sees it; a window inside it
    // (a control) counts alone. A click on a frame's decoration also means the framed window.
    const xcb_atom_t wmState = connection.atom("WM_STATE");
    // The path's size stands for no client found; the loop stops at the outermost window with
    // WM_STATE.
    std::size_t client = path.size();
    for (std::size_t i = 0; i < path.size() && client == path.size(); ++i)
        if (hasWmState(connection, wmState, path[i]))
            client = i;
    xcb_window_t chosen = path.back();
    // For the path frame, client the client is last, so the frame is chosen. For frame, client,
    // control it is not, and the control stays chosen. For a frame alone no client is on the path,
    // so framesAClient looks inside it; if it finds none, as with a menu, the deepest window
    // stays.
    if (client < path.size() ? client + 1 == path.size()
                             : framesAClient(connection, wmState, path.front(), 3))
        chosen = path.front();
    Result<ScreenArea> area = rootArea(connection, chosen, true);
    if (!area)
        return area.error();
    return std::optional<ScreenArea>(*area);
}

} // namespace parvello::x11
