#pragma once

// A memory segment shared with the X server (MIT-SHM), so a screen image arrives by one copy in
// the server instead of through the socket. One segment is kept and reused between grabs.

#include "platform/x11/xcb_connection.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <xcb/shm.h>

namespace parvello::x11 {

// Whether the server offers shared memory passed as a file descriptor (MIT-SHM 1.2 and later).
bool sharedMemoryOffered(XcbConnection& connection);

class ShmSegment {
public:
    // A segment of at least `size` bytes, known to the server.
    static Result<std::unique_ptr<ShmSegment>> attach(XcbConnection& connection, std::size_t size);
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    xcb_shm_seg_t id() const { return m_id; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    ShmSegment(XcbConnection& connection, xcb_shm_seg_t id, std::uint8_t* data, std::size_t size)
        : m_connection(connection), m_id(id), m_data(data), m_size(size) {}
    XcbConnection& m_connection;
    xcb_shm_seg_t m_id;
    std::uint8_t* m_data;
    std::size_t m_size;
};

} // namespace parvello::x11
