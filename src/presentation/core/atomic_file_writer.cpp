#include "presentation/core/atomic_file_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace parvello {

namespace {

// The process's file-creation mask. Reading it with umask() means setting it for a moment,
// which would race with other threads creating files, so the kernel's report is used instead.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

} // namespace

Result<AtomicFileWriter> AtomicFileWriter::create(const std::filesystem::path& target,
                                                  FileMode mode) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return Error{"Cannot create file " + target.string() + ": " + std::strerror(errno)};
    return AtomicFileWriter(target, std::move(pattern), fd, mode);
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)),
      m_fd(std::exchange(other.m_fd, -1)), m_mode(other.m_mode), m_position(other.m_position) {}

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

void AtomicFileWriter::discard() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_temporary.c_str());
    m_fd = -1;
}

Error AtomicFileWriter::failure(const char* verb) const {
    return Error{std::string("Cannot ") + verb + " file " + m_target.string() + ": " +
                 std::strerror(errno)};
}

Status AtomicFileWriter::write(ByteView bytes) {
    if (m_fd < 0)
        return Error{"Cannot write file " + m_target.string()};
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Error error = failure("write");
            discard();
            return error;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
        m_position += static_cast<std::uint64_t>(n);
    }
    return {};
}

Status AtomicFileWriter::commit() {
    if (m_fd < 0)
        return Error{"Cannot write file " + m_target.string()};
    // mkostemp makes the file private; the finished file gets the usual mode for its kind. A
    // program others may run is still written by its owner alone, whatever the umask allows.
    const mode_t mode = (m_mode == FileMode::Executable ? 0755 : 0666) & ~currentUmask();
    if (::fchmod(m_fd, mode) != 0 || ::fsync(m_fd) != 0) {
        Error error = failure("write");
        discard();
        return error;
    }
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        Error error = failure("write");
        ::unlink(m_temporary.c_str());
        return error;
    }
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        Error error = failure("create");
        ::unlink(m_temporary.c_str());
        return error;
    }
    return {};
}

} // namespace parvello
