#include "imaging/atomic_file_writer.h"

#include <algorithm>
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

namespace fs = std::filesystem;

// As many links in a row as the kernel follows before it gives up.
constexpr int MaxLinks = 40;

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

// The file a name stands for once every symbolic link on the way is followed; a link that
// points nowhere yet names the file to be made. Only the last part is followed: the folders
// are left to the kernel, which finds the same folder either way.
Result<fs::path> followLinks(const fs::path& target) {
    fs::path path = target;
    for (int i = 0; i < MaxLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec))
            return path;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec)
            return Error{"Cannot create file " + target.string() + ": " + ec.message()};
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return Error{"Cannot create file " + target.string() + ": " + std::strerror(ELOOP)};
}

// The folder a file name lies in.
fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Flushes a folder's list of names, so that a rename survives a crash.
bool syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot flush a folder; the rename itself has happened there.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return synced;
}

// Whether the user may change the file itself. Renaming over it needs only the folder's
// permission, so without this a write-protected file would be replaced all the same. The
// superuser may write anything; a file without any write permission is protected from that
// user too.
bool mayWrite(const fs::path& file, const struct stat& info) {
    if (::geteuid() == 0)
        return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

Result<AtomicFileWriter> AtomicFileWriter::create(const fs::path& target, FileMode mode) {
    auto written = followLinks(target);
    if (!written)
        return written.error();
    Previous previous;
    struct stat info {};
    if (::stat(written->c_str(), &info) == 0) {
        // Renaming over a folder, a device or a pipe would not write into it but destroy it.
        if (!S_ISREG(info.st_mode))
            return Error{"Cannot create file " + target.string() + ": it is not a regular file"};
        if (!mayWrite(*written, info))
            return Error{"No permission to write " + target.string()};
        previous = {true, static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
    }
    std::string pattern =
        (folderOf(*written) / ("." + written->filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return Error{"Cannot create file " + target.string() + ": " + std::strerror(errno)};
    return AtomicFileWriter(target, std::move(*written), std::move(pattern), fd, mode, previous);
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : m_target(std::move(other.m_target)), m_written(std::move(other.m_written)),
      m_temporary(std::move(other.m_temporary)), m_fd(std::exchange(other.m_fd, -1)),
      m_mode(other.m_mode), m_previous(other.m_previous), m_position(other.m_position),
      m_size(other.m_size) {}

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
    m_size = std::max(m_size, m_position);
    return {};
}

Status AtomicFileWriter::seek(std::uint64_t position) {
    if (m_fd < 0)
        return Error{"Cannot write file " + m_target.string()};
    if (::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) < 0) {
        Error error = failure("write");
        discard();
        return error;
    }
    m_position = position;
    return {};
}

Result<std::size_t> AtomicFileWriter::readAt(std::uint64_t offset,
                                             std::span<std::uint8_t> out) const {
    if (m_fd < 0)
        return Error{"Cannot read file " + m_target.string()};
    std::size_t done = 0;
    while (done < out.size() && offset + done < m_size) {
        const ssize_t n =
            ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure("read");
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

mode_t AtomicFileWriter::finishedMode() const {
    if (m_previous.exists) {
        // A self-running presentation saved over another file must still run for whoever
        // could read the old one.
        if (m_mode == FileMode::Executable)
            return m_previous.mode | ((m_previous.mode & 0444) >> 2);
        return m_previous.mode;
    }
    switch (m_mode) {
    case FileMode::Executable:
        return 0755 & ~currentUmask();
    case FileMode::Private:
        return 0600;
    case FileMode::Regular:
        break;
    }
    return 0666 & ~currentUmask();
}

Status AtomicFileWriter::commit() {
    if (m_fd < 0)
        return Error{"Cannot write file " + m_target.string()};
    // Only the superuser may give a file away, and only a member may give it a group. Where
    // neither can be kept, the file is the writer's, as any file the writer makes would be.
    if (m_previous.exists && ::fchown(m_fd, m_previous.owner, m_previous.group) != 0)
        (void)::fchown(m_fd, static_cast<uid_t>(-1), m_previous.group);
    // The mode comes after the owner, since a change of owner clears the set-id bits.
    if (::fchmod(m_fd, finishedMode()) != 0 || ::fsync(m_fd) != 0) {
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
    if (std::rename(m_temporary.c_str(), m_written.c_str()) != 0) {
        Error error = failure("create");
        ::unlink(m_temporary.c_str());
        return error;
    }
    if (!syncFolder(folderOf(m_written)))
        return failure("write");
    return {};
}

Status AtomicFileWriter::writeFile(const fs::path& target, ByteView bytes, FileMode mode) {
    auto file = create(target, mode);
    if (!file)
        return file.error();
    if (Status written = file->write(bytes); !written)
        return written;
    return file->commit();
}

} // namespace parvello
