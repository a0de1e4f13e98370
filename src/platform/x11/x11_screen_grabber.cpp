/*
 * Copies parts of the root window into RGB pictures and answers questions about the pointer and
 * windows on the same connection. open() works out the screen's pixel layout once, and both ways
 * of grabbing hand it to the conversion. grabArea() clips the area to the current screen, tries
 * shared memory if transfer() allows it, and otherwise takes the plain image request. The shared
 * segment is kept between grabs, and the first failure with it switches the object to plain
 * requests for good.
 */
#include "platform/x11/x11_screen_grabber.h"

#include "platform/x11/x11_windows.h"

namespace parvello::x11 {

namespace {

// Works from the setup data the server sent when the connection was made, so no request is needed.
// The result is for the root window's depth and visual only.
Result<PixelLayout> rootPixelLayout(const XcbConnection& connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_screen_t* screen = connection.screen();
    PixelLayout layout;
    layout.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    bool formatFound = false;
    // Depth and storage size differ: pixels of depth 24 are commonly stored in 32 bits, and the
    // row padding also comes from this list.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it))
        if (it.data->depth == screen->root_depth) {
            layout.bitsPerPixel = it.data->bits_per_pixel;
            layout.scanlinePad = it.data->scanline_pad;
            formatFound = true;
        }
    bool visualFound = false;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
         xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual) {
                // Only these two classes describe colours by channel masks. For the others the
                // masks are set to 0, and checkLayout() judges the result.
                const bool trueColour = visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                        visuals.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
                layout.redMask = trueColour ? visuals.data->red_mask : 0;
                layout.greenMask = trueColour ? visuals.data->green_mask : 0;
                layout.blueMask = trueColour ? visuals.data->blue_mask : 0;
                visualFound = true;
            }
    if (!formatFound || !visualFound)
        return Error{"The X server does not describe its screen's pixel format"};
    // A layout that is not accepted fails here, in open(), and not at the first grab.
    if (Status known = checkLayout(layout); !known)
        return known.error();
    return layout;
}

} // namespace

Result<std::unique_ptr<X11ScreenGrabber>> X11ScreenGrabber::open(const std::string& display,
                                                                 Transfer preferred) {
    Result<std::unique_ptr<XcbConnection>> connection = XcbConnection::open(display);
    if (!connection)
        return connection.error();
    Result<PixelLayout> layout = rootPixelLayout(**connection);
    if (!layout)
        return layout.error();
    // The server is only asked about shared memory when the caller prefers it.
    const bool shm = preferred == Transfer::SharedMemory && sharedMemoryOffered(**connection);
    return std::unique_ptr<X11ScreenGrabber>(
        new X11ScreenGrabber(std::move(*connection), *layout, shm));
}

X11ScreenGrabber::X11ScreenGrabber(std::unique_ptr<XcbConnection> connection,
                                   const PixelLayout& layout, bool shmOffered)
    : m_connection(std::move(connection)), m_layout(layout), m_shmOffered(shmOffered) {}

// The segment goes first, while its connection is still open.
X11ScreenGrabber::~X11ScreenGrabber() {
    m_segment.reset();
}

Result<ScreenArea> X11ScreenGrabber::virtualScreen() {
    // Asked each time: the screen may have been resized since the connection was made.
    xcb_generic_error_t* error = nullptr;
    XcbPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        m_connection->get(), xcb_get_geometry(m_connection->get(), m_connection->root()), &error));
    // xcb leaves the error for the caller to free, so it gets an owner before any return.
    XcbPtr<xcb_generic_error_t> owned(error);
    if (!geometry)
        return requestError(*m_connection, "the screen size", owned.get());
    return ScreenArea{0, 0, geometry->width, geometry->height};
}

Status X11ScreenGrabber::grabArea(const ScreenArea& area, Picture& into) {
    Result<ScreenArea> screen = virtualScreen();
    if (!screen)
        return screen.error();
    // The server refuses an image that reaches outside the screen. On a screen 1920 wide, an area
    // at x = 1800 with width 300 becomes 120 wide, so the picture can be smaller than asked for.
    const ScreenArea part = intersect(area, *screen);
    if (part.isEmpty()) {
        // An area wholly off the screen is no error: the caller gets an empty picture.
        into.reset(0, 0);
        return Status::success();
    }
    if (transfer() == Transfer::SharedMemory) {
        // The error of a failed attempt is dropped here, because the plain request below gets its
        // own chance at the same part.
        if (grabShared(part, into))
            return Status::success();
        // A server that refuses shared memory once (another machine, another IPC namespace)
        // will refuse it again.
        m_segmentRefused = true;
        m_segment.reset();
    }
    return grabPlain(part, into);
}

Status X11ScreenGrabber::grabShared(const ScreenArea& area, Picture& into) {
    // The stride is the length of one padded row: at 32 bits a pixel, an area of 100 x 50 needs
    // 400 * 50 = 20000 bytes.
    const std::size_t size = m_layout.stride(area.width) * static_cast<std::size_t>(area.height);
    // A segment that is large enough is used again, so it only ever grows. The old one is released
    // before the larger one is attached.
    if (!m_segment || m_segment->size() < size) {
        m_segment.reset();
        Result<std::unique_ptr<ShmSegment>> segment = ShmSegment::attach(*m_connection, size);
        if (!segment)
            return segment.error();
        m_segment = std::move(*segment);
    }
    xcb_connection_t* c = m_connection->get();
    xcb_generic_error_t* error = nullptr;
    // The server writes the pixels to the start of the segment and then replies, so the data may
    // only be read once the reply is here. The ~0u asks for all bit planes.
    XcbPtr<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, m_connection->root(), static_cast<int16_t>(area.x),
                          static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width),
                          static_cast<uint16_t>(area.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          m_segment->id(), 0),
        &error));
    XcbPtr<xcb_generic_error_t> owned(error);
    if (!reply)
        return requestError(*m_connection, "a shared-memory screen image", owned.get());
    // The segment may be larger than this image; the area and the layout tell how much of it is
    // read.
    convertToRgb24(m_segment->data(), area.width, area.height, m_layout, into);
    return Status::success();
}

// Here the pixels travel inside the reply, which works without any memory shared with the server.
Status X11ScreenGrabber::grabPlain(const ScreenArea& area, Picture& into) {
    xcb_connection_t* c = m_connection->get();
    xcb_generic_error_t* error = nullptr;
    XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->root(),
                      static_cast<int16_t>(area.x), static_cast<int16_t>(area.y),
                      static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height), ~0u),
        &error));
    XcbPtr<xcb_generic_error_t> owned(error);
    if (!reply)
        return requestError(*m_connection, "a screen image", owned.get());
    // The conversion relies on this many bytes being there; with a shorter reply it would read
    // past the end.
    const std::size_t needed = m_layout.stride(area.width) * static_cast<std::size_t>(area.height);
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < needed)
        return Error{"The X server sent a screen image shorter than asked for"};
    // The pixel data belongs to the reply, so the conversion has to finish before the reply is
    // freed.
    convertToRgb24(xcb_get_image_data(reply.get()), area.width, area.height, m_layout, into);
    return Status::success();
}

Result<std::optional<ScreenArea>> X11ScreenGrabber::activeWindowArea() {
    return activeWindowClientArea(*m_connection);
}

Result<ScreenPoint> X11ScreenGrabber::pointerPosition() {
    // The x11:: is needed: inside the class the bare name finds this method, which hides the free
    // function.
    return x11::pointerPosition(*m_connection);
}

Result<std::optional<ScreenArea>> X11ScreenGrabber::windowAt(ScreenPoint point) {
    return windowAreaAt(*m_connection, point);
}

} // namespace parvello::x11
