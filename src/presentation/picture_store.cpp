/*
 * Keeps slide pictures as raw bytes in one file, opened at the first write and normally without a
 * name, so that memory holds just one decoded picture. m_entries maps a slide's index to its place
 * in the file, and m_gaps lists free areas sorted by offset, which allocate() fills and release()
 * merges. While m_holding is set, dispose() parks freed areas in m_held, where their bytes stay
 * intact until releaseHeld(). Serial numbers tie m_cache to an entry, whatever index it has moved
 * to, and 0 stands for an empty cache.
 */
#include "presentation/picture_store.h"

#include "presentation/checksum.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace parvello {

namespace fs = std::filesystem;

namespace {

// Where the store goes when the cache folder cannot be made (no home folder).
fs::path temporaryFolder() {
    // An empty TMPDIR counts as unset.
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// Creates the folders that are missing, private to the user as a cache should be.
bool makeFolders(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    // Parents are made first, and the recursion ends at the root, whose parent is itself.
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !makeFolders(folder.parent_path()))
        return false;
    // EEXIST counts as success, since another process may have made the folder after the check
    // above.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// An unlinked file in the folder: O_TMPFILE where the file system has it, else a named file
// removed at once, which is as private.
int openUnlinkedFile(const fs::path& folder) {
    // O_TMPFILE takes the folder itself as its path and creates a file in it that has no name.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // mkostemp writes the chosen name over the X's, so the pattern must be a writable string,
        // and unlink then sees the real name.
        std::string pattern = (folder / "parvello-slides-XXXXXX").string();
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(pattern.c_str());
    }
    return fd;
}

// pwrite may write less than asked, so the loop carries on from where it stopped and retries after
// a signal. The explicit offset leaves the file position alone, which descriptors from
// duplicateFile() share.
Status writeAll(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error{std::strerror(errno)};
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
        // Zero means the file ends inside the picture. It has to be an error, or the loop would
        // never finish.
        if (n <= 0)
            return Error{"Cannot read back the slide picture"};
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

} // namespace

// Prefers XDG_CACHE_HOME, then .cache under HOME. An empty path means neither is usable, and
// ensureFile() then goes to the temporary folder.
fs::path pictureStoreFolder() {
    // A relative XDG_CACHE_HOME counts as unset, as freedesktop.org's folder rules say.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/')
        return fs::path(cache) / "parvello";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return fs::path(home) / ".cache" / "parvello";
    return {};
}

// An unlinked file gives its disk space back when its last descriptor closes; a name given by
// keepFileAs() or a duplicated descriptor keeps it alive.
PictureStore::~PictureStore() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left as an empty store without a file: descriptor -1, end 0, no cached serial and
// empty lists. Its destructor thus cannot close the file that now belongs here.
PictureStore::PictureStore(PictureStore&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_folder(std::move(other.m_folder)),
      m_end(std::exchange(other.m_end, 0)), m_gaps(std::move(other.m_gaps)),
      m_nextSerial(other.m_nextSerial), m_entries(std::move(other.m_entries)),
      m_cache(std::move(other.m_cache)), m_cachedSerial(std::exchange(other.m_cachedSerial, 0)),
      m_holding(std::exchange(other.m_holding, false)), m_held(std::move(other.m_held)) {
    other.m_entries.clear();
    other.m_gaps.clear();
    other.m_held.clear();
}

PictureStore& PictureStore::operator=(PictureStore&& other) noexcept {
    if (this != &other) {
        // The file held so far must be closed before its descriptor is overwritten, and the
        // self-assignment test above keeps that from closing the file being moved.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_folder = std::move(other.m_folder);
        m_end = std::exchange(other.m_end, 0);
        m_gaps = std::move(other.m_gaps);
        other.m_gaps.clear();
        m_nextSerial = other.m_nextSerial;
        m_entries = std::move(other.m_entries);
        other.m_entries.clear();
        m_cache = std::move(other.m_cache);
        m_cachedSerial = std::exchange(other.m_cachedSerial, 0);
        m_holding = std::exchange(other.m_holding, false);
        m_held = std::move(other.m_held);
        other.m_held.clear();
    }
    return *this;
}

// Creates the file on first need and does nothing afterwards. If the cache folder cannot be made
// or refuses the file, the temporary folder is tried; m_folder records the place for error
// messages.
Status PictureStore::ensureFile() {
    if (m_fd >= 0)
        return {};
    const fs::path cache = pictureStoreFolder();
    if (!cache.empty() && makeFolders(cache)) {
        m_fd = openUnlinkedFile(cache);
        m_folder = cache;
    }
    if (m_fd < 0) {
        m_folder = temporaryFolder();
        m_fd = openUnlinkedFile(m_folder);
    }
    if (m_fd < 0)
        return Error{"Cannot create a file for the pictures in " +
                     (cache.empty() ? m_folder : cache).string() + ": " + std::strerror(errno)};
    return {};
}

// Takes the first gap that is large enough, cutting from its front, so the list stays sorted. A
// request for 30 from a gap of 50 at offset 100 returns 100 and leaves 20 at 130. Without a
// fitting gap the area is added at m_end.
std::uint64_t PictureStore::allocate(std::uint64_t size) {
    for (auto it = m_gaps.begin(); it != m_gaps.end(); ++it) {
        if (it->size < size)
            continue;
        const std::uint64_t offset = it->offset;
        it->offset += size;
        it->size -= size;
        if (it->size == 0)
            m_gaps.erase(it);
        return offset;
    }
    const std::uint64_t offset = m_end;
    m_end += size;
    return offset;
}

// Keeps the gaps sorted and never touching. With gaps 0-10 and 30-40, releasing 20 bytes at 10
// first joins the later gap into 10-40, then the earlier one into 0-40.
void PictureStore::release(std::uint64_t offset, std::uint64_t size) {
    if (size == 0)
        return;
    auto it = std::lower_bound(m_gaps.begin(), m_gaps.end(), offset,
                               [](const Gap& gap, std::uint64_t at) { return gap.offset < at; });
    it = m_gaps.insert(it, Gap{offset, size});
    if (auto next = it + 1; next != m_gaps.end() && it->offset + it->size == next->offset) {
        it->size += next->size;
        m_gaps.erase(next);
    }
    if (it != m_gaps.begin()) {
        auto previous = it - 1;
        if (previous->offset + previous->size == it->offset) {
            previous->size += it->size;
            // erase returns the element after the removed one, so one step back is the merged gap.
            it = m_gaps.erase(it) - 1;
        }
    }
    // A gap at the end shortens the file; one in the middle gives its disk blocks back until a
    // picture fills it again.
    if (it->offset + it->size == m_end) {
        // The gap is forgotten only if the file really shrank; otherwise it stays listed and can
        // still be filled.
        if (::ftruncate(m_fd, static_cast<off_t>(it->offset)) == 0) {
            m_end = it->offset;
            m_gaps.erase(it);
        }
        return;
    }
    (void)::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                      static_cast<off_t>(it->offset), static_cast<off_t>(it->size));
}

// Stores the bytes and describes them, but leaves m_entries to the caller, so a failed write
// changes no slide.
Result<PictureStore::Entry> PictureStore::write(const Picture& picture) {
    if (Status opened = ensureFile(); !opened)
        return opened.error();
    const auto bytes = picture.bytes();
    Entry entry;
    entry.size = bytes.size();
    entry.offset = allocate(entry.size);
    entry.width = picture.width();
    entry.height = picture.height();
    entry.format = picture.format();
    entry.dpiX = picture.dpiX();
    entry.dpiY = picture.dpiY();
    // A new number for each write, so a picture that reuses an old index or offset is not mistaken
    // for the cached one.
    entry.serial = m_nextSerial++;
    if (Status written = writeAll(m_fd, bytes.data(), bytes.size(), entry.offset); !written) {
        // Hands the reserved area back, since no entry will refer to it.
        release(entry.offset, entry.size);
        return Error{"Cannot keep the picture in " + m_folder.string() + ": " +
                     written.error().message};
    }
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

// Leaves the cache as it is, so a picture already held there goes on being served from memory.
Status PictureStore::appendUncached(const Picture& picture) {
    auto entry = write(picture);
    if (!entry)
        return entry.error();
    m_entries.push_back(*entry);
    return {};
}

// The new picture is written while the old one still occupies its area, so the file briefly needs
// room for both.
Status PictureStore::replace(int index, Picture picture) {
    auto entry = write(picture);
    if (!entry)
        return entry.error();
    // Only now that the new picture is safe may the old one's space be used again.
    const Entry old = m_entries.at(index);
    m_entries.at(index) = *entry;
    dispose(old.offset, old.size);
    m_cache = std::move(picture);
    m_cachedSerial = entry->serial;
    return {};
}

// Later slides move down by one index. A cached copy of the removed picture may stay, as no
// remaining entry carries its serial.
void PictureStore::remove(int index) {
    const Entry old = m_entries.at(index);
    m_entries.erase(m_entries.begin() + index);
    dispose(old.offset, old.size);
    truncateWhenEmpty();
}

// `to` is the index after the removal: moving 0 to 2 in A B C D gives B C A D. Only the entries
// move, not the bytes in the file.
void PictureStore::move(int from, int to) {
    Entry entry = m_entries.at(from);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, entry);
}

void PictureStore::clear() {
    // When nothing is held, the areas need not be listed as gaps, because truncateWhenEmpty()
    // gives up the whole file at once.
    if (m_holding)
        for (const Entry& entry : m_entries)
            m_held.push_back(Gap{entry.offset, entry.size});
    m_entries.clear();
    truncateWhenEmpty();
}

// Areas are parked in the order they were freed, which releaseHeld(count) relies on.
void PictureStore::dispose(std::uint64_t offset, std::uint64_t size) {
    if (m_holding)
        m_held.push_back(Gap{offset, size});
    else
        release(offset, size);
}

void PictureStore::truncateWhenEmpty() {
    // Held areas count as in use, because their bytes must survive until they are released.
    if (!m_entries.empty() || !m_held.empty())
        return;
    m_gaps.clear();
    m_cache = Picture();
    m_cachedSerial = 0;
    // Nothing refers to the file any more: give its space back.
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) == 0)
        m_end = 0;
}

void PictureStore::releaseHeld() {
    releaseHeld(m_held.size());
}

// Releases the oldest `count` areas; with five held, a count of 3 leaves the two newest. Larger
// counts are capped.
void PictureStore::releaseHeld(std::size_t count) {
    count = std::min(count, m_held.size());
    std::vector<Gap> held(m_held.begin(), m_held.begin() + std::ptrdiff_t(count));
    // Removed from m_held before the test below, since truncateWhenEmpty() does nothing while that
    // list has entries. If nothing is left, one truncation replaces the separate releases.
    m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(count));
    if (m_entries.empty() && m_held.empty()) {
        truncateWhenEmpty();
        return;
    }
    for (const Gap& gap : held)
        release(gap.offset, gap.size);
}

// The description stays true only while the area is neither released nor refilled; holding is what
// keeps it so after a slide is replaced or removed.
StoredPicture PictureStore::stored(int index) const {
    const Entry& entry = m_entries.at(index);
    return StoredPicture{entry.offset, entry.size, entry.width, entry.height,
                         entry.format, entry.dpiX, entry.dpiY,  entry.serial};
}

Result<std::uint32_t> PictureStore::checksum(int index) const {
    const Entry& entry = m_entries.at(index);
    if (entry.serial == m_cachedSerial) {
        const auto bytes = m_cache.bytes();
        return checksumOf(bytes.data(), bytes.size());
    }
    // Reads at most 1 MB at a time, so 2.5 MB take three reads. For an empty entry the loop does
    // not run and the checksum of no bytes is returned.
    std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(entry.size, 1u << 20));
    std::uint32_t crc = checksumOf(nullptr, 0);
    for (std::uint64_t done = 0; done < entry.size;) {
        const auto part =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), entry.size - done));
        if (Status read = readAll(m_fd, chunk.data(), part, entry.offset + done); !read)
            return read.error();
        crc = continueChecksum(crc, chunk.data(), part);
        done += part;
    }
    return crc;
}

// Device and inode number together identify a file, since inode numbers are unique only within one
// file system. Without a file a default id is returned.
StoreFileId PictureStore::fileId() const {
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return {};
    return StoreFileId{static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino)};
}

Status PictureStore::keepFileAs(const fs::path& path) {
    if (m_fd < 0) {
        // With no file yet, a named one is created and ensureFile() will go on using it. O_EXCL
        // refuses a name that already exists.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return Error{"Cannot create " + path.string() + ": " + std::strerror(errno)};
        m_folder = path.parent_path();
        return {};
    }
    // The way open(2) gives an O_TMPFILE file its name.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    // The entry in /proc is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open file
    // itself. This copies no data, so the path must lie on the same file system, and it fails if
    // the name is taken.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return Error{"Cannot keep the slide pictures as " + path.string() + ": " +
                     std::strerror(errno)};
    return {};
}

// The caller owns the descriptor and must close it; -1 means there is no file or the call failed.
int PictureStore::duplicateFile() const {
    return m_fd >= 0 ? ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0) : -1;
}

Status PictureStore::sync() const {
    if (m_fd >= 0 && ::fdatasync(m_fd) != 0)
        return Error{std::string("Cannot write the slide pictures to the disk: ") +
                     std::strerror(errno)};
    return {};
}

Status PictureStore::load(int index, Picture& out) const {
    const Entry& entry = m_entries.at(index);
    if (entry.serial == m_cachedSerial) {
        out = m_cache;
        return {};
    }
    // The buffer must have its new size before bytes() is taken, as the read goes straight into
    // it. On failure `out` is already reshaped and may be partly filled.
    out.reset(entry.width, entry.height, entry.format);
    out.setDpi(entry.dpiX, entry.dpiY);
    const auto bytes = out.bytes();
    return readAll(m_fd, bytes.data(), bytes.size(), entry.offset);
}

Result<const Picture*> PictureStore::picture(int index) {
    const Entry& entry = m_entries.at(index);
    if (entry.serial != m_cachedSerial) {
        // load() writes into the cache itself, so the serial is cleared first: after a failed read
        // the half-filled cache matches no entry.
        m_cachedSerial = 0;
        if (Status loaded = load(index, m_cache); !loaded)
            return loaded.error();
        m_cachedSerial = entry.serial;
    }
    // Points into the one cache, so loading another slide, or an append or replace, changes what
    // the caller sees.
    return &m_cache;
}

} // namespace parvello
