/*
 * Keeps pictures as raw bytes in one temporary file and holds just one of them in memory. Each
 * picture is written at m_end, and an Entry remembers its offset, size, format and resolution so
 * that the bytes can be read back. Replacing or removing a picture leaves its old bytes where they
 * are; the file shrinks only in clear(). Every write takes a new serial number, and the cached
 * picture belongs to an entry exactly when m_cachedSerial matches that entry's serial.
 */
#include "presentation/core/picture_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

namespace parvello {

namespace {

std::string temporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so the path built from it cannot end up in the root folder.
    return dir && *dir ? dir : "/tmp";
}

Status writeAll(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped. The
        // explicit offset leaves the descriptor's own position out of play.
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error{std::string("Cannot keep the slide picture: ") + std::strerror(errno)};
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

Status readAll(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before the picture was complete; without this case the loop
        // would never finish.
        if (n <= 0)
            return Error{"Cannot read back the slide picture"};
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

} // namespace

PictureStore::~PictureStore() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with descriptor -1, so its destructor does not close the file that now
// belongs here.
PictureStore::PictureStore(PictureStore&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_end(std::exchange(other.m_end, 0)),
      m_nextSerial(other.m_nextSerial), m_entries(std::move(other.m_entries)),
      m_cache(std::move(other.m_cache)), m_cachedSerial(std::exchange(other.m_cachedSerial, 0)) {
    other.m_entries.clear();
}

PictureStore& PictureStore::operator=(PictureStore&& other) noexcept {
    if (this != &other) {
        // The file held so far must be closed before its descriptor is overwritten, or it would
        // stay open until the process ends.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_end = std::exchange(other.m_end, 0);
        m_nextSerial = other.m_nextSerial;
        m_entries = std::move(other.m_entries);
        other.m_entries.clear();
        m_cache = std::move(other.m_cache);
        m_cachedSerial = std::exchange(other.m_cachedSerial, 0);
    }
    return *this;
}

Status PictureStore::ensureFile() {
    if (m_fd >= 0)
        return {};
    const std::string dir = temporaryFolder();
    // O_TMPFILE takes a folder and creates a file without a name in it; the system frees the space
    // when the descriptor is closed.
    m_fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // Some file systems have no anonymous files; an unlinked named one is as private.
        std::string pattern = dir + "/parvello-slides-XXXXXX";
        // mkostemp puts the real name into the pattern in place, which is why unlink can use the
        // same string afterwards.
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd >= 0)
            ::unlink(pattern.c_str());
    }
    if (m_fd < 0)
        return Error{"Cannot create a temporary file in " + dir + ": " + std::strerror(errno)};
    return {};
}

Result<PictureStore::Entry> PictureStore::write(const Picture& picture) {
    if (Status opened = ensureFile(); !opened)
        return opened.error();
    Entry entry;
    entry.offset = m_end;
    entry.width = picture.width();
    entry.height = picture.height();
    entry.format = picture.format();
    entry.dpiX = picture.dpiX();
    entry.dpiY = picture.dpiY();
    entry.serial = m_nextSerial++;
    const auto bytes = picture.bytes();
    if (Status written = writeAll(m_fd, bytes.data(), bytes.size(), m_end); !written)
        return written.error();
    // Moves on only after a complete write, so the next picture overwrites what a failed one left.
    // Pictures of 100 and 50 bytes get offsets 0 and 100, and m_end becomes 150.
    m_end += bytes.size();
    return entry;
}

Status PictureStore::append(Picture picture) {
    auto entry = write(picture);
    if (!entry)
        return entry.error();
    m_entries.push_back(*entry);
    // The picture just stored is the one most likely asked for next.
    m_cache = std::move(picture);
    m_cachedSerial = entry->serial;
    return {};
}

Status PictureStore::replace(int index, Picture picture) {
    auto entry = write(picture);
    if (!entry)
        return entry.error();
    // Only the entry changes: the earlier bytes stay in the file unused, so repeated replacing
    // makes it grow.
    m_entries.at(index) = *entry;
    m_cache = std::move(picture);
    m_cachedSerial = entry->serial;
    return {};
}

void PictureStore::remove(int index) {
    m_entries.erase(m_entries.begin() + index);
    if (m_entries.empty())
        clear();
}

// The entry is taken out before it is put back, so `to` is its final position: move(0, 2) turns A
// B C D into B C A D. The bytes in the file stay put.
void PictureStore::move(int from, int to) {
    Entry entry = m_entries.at(from);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, entry);
}

void PictureStore::clear() {
    m_entries.clear();
    m_cache = Picture();
    m_cachedSerial = 0;
    // Nothing refers to the file any more: give its space back.
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) == 0)
        m_end = 0;
}

// Copies the cached picture when it is the one wanted, else reads from the file, and leaves the
// cache as it was either way.
Status PictureStore::load(int index, Picture& out) const {
    const Entry& entry = m_entries.at(index);
    if (entry.serial == m_cachedSerial) {
        out = m_cache;
        return {};
    }
    out.reset(entry.width, entry.height, entry.format);
    out.setDpi(entry.dpiX, entry.dpiY);
    const auto bytes = out.bytes();
    return readAll(m_fd, bytes.data(), bytes.size(), entry.offset);
}

Result<const Picture*> PictureStore::picture(int index) {
    const Entry& entry = m_entries.at(index);
    if (entry.serial != m_cachedSerial) {
        // Forget the cached serial before m_cache is overwritten: if the read fails halfway, no
        // entry may match the damaged picture.
        m_cachedSerial = 0;
        if (Status loaded = load(index, m_cache); !loaded)
            return loaded.error();
        m_cachedSerial = entry.serial;
    }
    // The pointer refers to the cache itself, so its contents change as soon as another picture is
    // stored or fetched.
    return &m_cache;
}

} // namespace parvello
