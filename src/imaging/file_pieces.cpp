/*
 * Wraps one POSIX descriptor: a successful open comes first, because the reads need the descriptor
 * it leaves, and the destructor closes it. Sequential reads go through the positioned one with an
 * offset kept here, so the two kinds can be mixed without disturbing each other.
 */
#include "imaging/file_pieces.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {

FilePieces::~FilePieces() {
    if (m_fd >= 0)
        ::close(m_fd);
}

Status FilePieces::open(const std::filesystem::path& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return Error{"Cannot open file " + path.string() + ": " + std::strerror(errno)};
    if (!S_ISREG(info.st_mode))
        return Error{"Cannot open file " + path.string() + ": " + std::strerror(EISDIR)};
    m_size = static_cast<std::uint64_t>(info.st_size);
    return {};
}

std::size_t FilePieces::readAt(void* out, std::size_t length, std::uint64_t offset) {
    std::size_t done = 0;
    // pread may deliver fewer bytes than asked, so the loop carries on from `done` until it gets
    // nothing more.
    while (done < length) {
        const ssize_t got = ::pread(m_fd, static_cast<char*>(out) + done, length - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool FilePieces::read(void* out, std::size_t length) {
    const std::size_t got = readAt(out, length, m_position);
    m_position += got;
    return got == length;
}

} // namespace parvello
