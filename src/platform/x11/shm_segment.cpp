#include "platform/x11/shm_segment.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace parvello::x11 {

bool sharedMemoryOffered(XcbConnection& connection) {
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection.get(), &xcb_shm_id);
    if (!extension || !extension->present)
        return false;
    XcbPtr<xcb_shm_query_version_reply_t> version(xcb_shm_query_version_reply(
        connection.get(), xcb_shm_query_version(connection.get()), nullptr));
    return version && (version->major_version > 1 ||
                       (version->major_version == 1 && version->minor_version >= 2));
}

Result<std::unique_ptr<ShmSegment>> ShmSegment::attach(XcbConnection& connection,
                                                       std::size_t size) {
    const int fd = memfd_create("parvello-screen", MFD_CLOEXEC);
    if (fd < 0)
        return Error{std::string("Cannot make shared memory for the screen: ") +
                     std::strerror(errno)};
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        const int error = errno;
        close(fd);
        return Error{std::string("Cannot make shared memory for the screen: ") +
                     std::strerror(error)};
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        const int error = errno;
        close(fd);
        return Error{std::string("Cannot map shared memory for the screen: ") +
                     std::strerror(error)};
    }
    const xcb_shm_seg_t id = xcb_generate_id(connection.get());
    // xcb closes the descriptor once it has been sent; the mapping keeps the memory.
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        connection.get(), xcb_shm_attach_fd_checked(connection.get(), id, fd, 0)));
    if (error) {
        munmap(data, size);
        return requestError(connection, "to share memory", error.get());
    }
    return std::unique_ptr<ShmSegment>(
        new ShmSegment(connection, id, static_cast<std::uint8_t*>(data), size));
}

ShmSegment::~ShmSegment() {
    if (m_connection.isAlive()) {
        xcb_shm_detach(m_connection.get(), m_id);
        xcb_flush(m_connection.get());
    }
    munmap(m_data, m_size);
}

} // namespace parvello::x11
