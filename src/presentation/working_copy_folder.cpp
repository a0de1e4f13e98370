/*
 * Makes the locked folder a working copy lives in, and lists, removes and restores the copies that
 * earlier runs left behind. The lock on the folder's descriptor separates a copy in use from one
 * left over, so each operation on an existing copy starts with lockFolder() and keeps the
 * descriptor open until it is done. Reading then goes through readJournal(), which checks the
 * files in the folder before replaying the journal. Restoring takes the pictures the journal names
 * from the store file and checks their bytes, so one bad picture costs its slide and not the whole
 * work.
 */
#include "presentation/working_copy_folder.h"

#include "presentation/checksum.h"
#include "presentation/ordered_work.h"
#include "presentation/picture_store.h"
#include "presentation/working_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor when it goes.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : m_fd(fd) {}
    ~FileHandle() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&& other) noexcept {
        // Without this test, moving a handle onto itself would close the descriptor and then keep
        // its number.
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            // The other handle is left at -1, so one owner remains to close the descriptor.
            m_fd = other.release();
        }
        return *this;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Nobody but the user may own, read or change it.
Status checkPrivate(int fd, const fs::path& path, bool folder) {
    struct stat info {};
    // Examines the open descriptor and not the path, so the answer holds for the very file that is
    // used afterwards, even if the name is given to another one.
    if (::fstat(fd, &info) != 0)
        return Error{"Cannot examine " + path.string() + ": " + std::strerror(errno)};
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return Error{path.string() + " is not a " + (folder ? "folder" : "file")};
    if (info.st_uid != ::geteuid())
        return Error{path.string() + " belongs to another user"};
    // The mask covers the group's and others' permissions: 0600 leaves 0 and passes, 0640 leaves
    // 040 and is refused.
    if ((info.st_mode & 077) != 0)
        return Error{path.string() + " can be read or changed by other users"};
    return {};
}

int openFolder(const fs::path& folder) {
    // O_NOFOLLOW refuses a link as the last part of the path and O_DIRECTORY anything that is not
    // a folder.
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool makePrivateFolders(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    // Missing parents are made first, from the top down. The root folder is its own parent, and
    // that comparison ends the recursion there.
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !makePrivateFolders(folder.parent_path()))
        return false;
    // EEXIST counts as success because another process may have made the folder since the test
    // above. The caller still opens the root and checks it.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The copy's folder, checked and locked; an error says why it cannot be taken.
struct LockedFolder {
    FileHandle fd;
    // When set, fd is open but holds no lock, so callers must look at this before touching the
    // files.
    bool inUse = false;
};

Status lockFolder(const fs::path& folder, LockedFolder& locked) {
    FileHandle fd(openFolder(folder));
    if (fd.get() < 0)
        return Error{"Cannot open " + folder.string() + ": " + std::strerror(errno)};
    if (Status owned = checkPrivate(fd.get(), folder, true); !owned)
        return owned;
    // LOCK_NB answers at once instead of waiting for a running designer to end. A lock held
    // elsewhere is no error here: the function succeeds with inUse set.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return Error{"Cannot lock " + folder.string() + ": " + std::strerror(errno)};
        locked.inUse = true;
    }
    // The lock lives as long as this descriptor, so it is handed to the caller and ends when the
    // LockedFolder goes.
    locked.fd = FileHandle(fd.release());
    return {};
}

// Opens a file of the copy for reading; a missing file gives -1 with no error.
Result<int> openPrivateFile(int folderFd, const fs::path& folder, const std::string& name) {
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return -1;
        return Error{"Cannot open " + (folder / name).string() + ": " + std::strerror(errno)};
    }
    // Owns the descriptor during the check, so a refused file is closed on return; release()
    // passes an accepted one to the caller, who has to close it.
    FileHandle handle(fd);
    if (Status owned = checkPrivate(fd, folder / name, false); !owned)
        return owned.error();
    return handle.release();
}

Result<std::vector<std::uint8_t>> readWhole(int fd, const fs::path& path) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Error{"Cannot read " + path.string() + ": " + std::strerror(errno)};
        // The end of the file is found by a read of 0 bytes and not from a size asked beforehand.
        if (n == 0)
            return bytes;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

// Every name in the copy's folder must be a private file of the user's own: a link or a file
// others may read or change refuses the whole copy.
Status checkFiles(int folderFd, const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; checkPrivate()
        // then refuses the pipe because it is not a regular file.
        FileHandle fd(
            ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0)
            return Error{"Cannot open " + entry.path().string() + ": " + std::strerror(errno)};
        if (Status owned = checkPrivate(fd.get(), entry.path(), false); !owned)
            return owned;
    }
    // A folder that cannot be listed gives the loop no turns, just like an empty one; only ec
    // tells them apart.
    if (ec)
        return Error{"Cannot list " + folder.string() + ": " + ec.message()};
    return {};
}

// Reads a copy's journal; the folder is checked and locked already.
Result<JournalReplay> readJournal(int folderFd, const fs::path& folder) {
    if (Status files = checkFiles(folderFd, folder); !files)
        return files.error();
    auto fd = openPrivateFile(folderFd, folder, JournalFileName);
    if (!fd)
        return fd.error();
    // A folder without a journal, as after a crash before the first one was written, reads as a
    // copy with no slides and no damage.
    if (*fd < 0)
        return JournalReplay{};
    FileHandle handle(*fd);
    auto bytes = readWhole(*fd, folder / JournalFileName);
    if (!bytes)
        return bytes.error();
    return ReplayJournal(*bytes);
}

bool readAt(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        // pread leaves the descriptor's own position alone, so several workers can read from one
        // store file at the same time.
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // The file ending before size bytes were read counts as a failure, not as a short result.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// What a worker hands over for one slide; the thumbnail stays empty when none is asked for.
struct RestoredSlide {
    Picture full;
    Picture thumbnail;
};

} // namespace

Result<MadeFolder> CreateWorkingCopyFolder(const fs::path& root) {
    if (!makePrivateFolders(root))
        return Error{"Unsaved work cannot be kept safe: cannot make " + root.string() + ": " +
                     std::strerror(errno)};
    {
        // The root may have existed before with other permissions, so it is checked as well; the
        // handle closes at the end of this block.
        FileHandle rootFd(openFolder(root));
        if (rootFd.get() < 0)
            return Error{"Unsaved work cannot be kept safe: cannot open " + root.string() + ": " +
                         std::strerror(errno)};
        if (Status owned = checkPrivate(rootFd.get(), root, true); !owned)
            return Error{"Unsaved work cannot be kept safe: " + owned.error().message};
    }
    // mkdtemp writes the name it chose over the X's in this string and makes the folder with mode
    // 0700, so pattern is the real path from here on.
    std::string pattern = (root / "work-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return Error{"Unsaved work cannot be kept safe: cannot make a folder in " + root.string() +
                     ": " + std::strerror(errno)};
    FileHandle fd(openFolder(pattern));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return Error{"Unsaved work cannot be kept safe: cannot lock " + pattern + ": " +
                     std::strerror(errno)};
    // The caller owns the descriptor and with it the lock; closing it makes the copy look left
    // over to other designers.
    return MadeFolder{pattern, fd.release()};
}

std::vector<WorkingCopyInfo> FindWorkingCopies(const fs::path& root) {
    std::vector<WorkingCopyInfo> copies;
    std::error_code ec;
    // A root that cannot be listed, for instance because no work was ever kept, gives an empty
    // list and no error.
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        if (!entry.path().filename().string().starts_with("work-"))
            continue;
        WorkingCopyInfo info;
        info.folder = entry.path();
        // Declared inside the loop, so each copy is unlocked again before the next is looked at.
        // Whoever removes or restores one later has to lock it anew.
        LockedFolder locked;
        if (Status taken = lockFolder(info.folder, locked); !taken) {
            info.refusal = taken.error().message;
        } else if (locked.inUse) {
            info.inUse = true;
        } else if (auto replay = readJournal(locked.fd.get(), info.folder); !replay) {
            info.refusal = replay.error().message;
        } else {
            info.slides = static_cast<int>(replay->state.slides.size());
            info.lastChange = replay->state.lastChange;
            info.saved = replay->state.saved;
            info.damaged = replay->damaged;
        }
        copies.push_back(std::move(info));
    }
    // Newest change first; copies with equal times keep the order in which the folder listed them.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const WorkingCopyInfo& a, const WorkingCopyInfo& b) {
                         return a.lastChange > b.lastChange;
                     });
    return copies;
}

Status RemoveWorkingCopy(const fs::path& folder) {
    LockedFolder locked;
    if (Status taken = lockFolder(folder, locked); !taken)
        return taken;
    if (locked.inUse)
        return Error{folder.string() + " is in use by a running designer"};
    std::error_code ec;
    // Single failures are ignored because rmdir refuses a folder that still holds something, and
    // that error is reported.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        (void)::unlinkat(locked.fd.get(), entry.path().filename().c_str(), 0);
    if (::rmdir(folder.c_str()) != 0)
        return Error{"Cannot remove " + folder.string() + ": " + std::strerror(errno)};
    return {};
}

Result<RestoredWork> RestoreWorkingCopy(const fs::path& folder, const AddSlideSettings& thumbnails,
                                        const std::function<void(int done, int total)>& progress) {
    LockedFolder locked;
    if (Status taken = lockFolder(folder, locked); !taken)
        return taken.error();
    if (locked.inUse)
        return Error{folder.string() + " is in use by a running designer"};
    auto replay = readJournal(locked.fd.get(), folder);
    if (!replay)
        return replay.error();
    const JournalState& state = replay->state;

    // If the store file is missing, the handle stays at -1 and the size at 0; each slide is then
    // counted as unrestored and the call itself still succeeds.
    FileHandle store;
    std::uint64_t storeSize = 0;
    if (!state.slides.empty()) {
        auto fd = openPrivateFile(locked.fd.get(), folder, state.storeFile);
        if (!fd)
            return fd.error();
        store = FileHandle(*fd);
        struct stat info {};
        if (store.get() >= 0 && ::fstat(store.get(), &info) == 0)
            storeSize = static_cast<std::uint64_t>(info.st_size);
    }

    RestoredWork work;
    work.damaged = replay->damaged;
    work.settings = state.settings;
    work.lastChange = state.lastChange;
    const int count = static_cast<int>(state.slides.size());
    Status status;
    // The first function only reads what the workers share and builds its result in a local; work
    // and status are changed in the second one alone.
    runInOrder<RestoredSlide>(
        count, DefaultSlideWorkers,
        [&](int, int index) -> Result<RestoredSlide> {
            const JournalSlide& slide = state.slides[std::size_t(index)];
            const JournalPicture& named = state.pictures.at(slide.picture);
            // Subtracting after the offset test cannot wrap, while offset plus size could. In a
            // store of 1000 bytes, offset 900 leaves 100, so a picture of 200 bytes is missing.
            if (store.get() < 0 || named.offset > storeSize ||
                storeSize - named.offset < named.size)
                return Error{"missing"};
            RestoredSlide restored;
            restored.full.reset(named.width, named.height, named.format);
            restored.full.setDpi(named.dpiX, named.dpiY);
            const auto bytes = restored.full.bytes();
            // The journal's size must equal what the picture's shape takes before anything is read
            // into it; the checksum then tells whether the store still holds the same bytes.
            if (bytes.size() != named.size ||
                !readAt(store.get(), bytes.data(), bytes.size(), named.offset) ||
                checksumOf(bytes.data(), bytes.size()) != named.crc)
                return Error{"damaged"};
            if (thumbnails.thumbnailWidth > 0)
                restored.thumbnail =
                    MakeThumbnail(restored.full, restored.full, thumbnails.thumbnailWidth,
                                  thumbnails.thumbnailHeight, thumbnails.background, 1);
            return restored;
        },
        [&](int index, Result<RestoredSlide>&& restored) {
            if (!restored) {
                // The slide is left out and counted, so the caller can say how many were lost; the
                // error's text goes no further.
                ++work.unrestored;
            } else {
                // A failed append, unlike a bad picture, ends the restore: the error is kept in
                // status and returned after the run.
                status = work.presentation.append(state.slides[std::size_t(index)].record,
                                                  std::move(restored->full),
                                                  std::move(restored->thumbnail));
                if (!status)
                    return false;
            }
            if (progress)
                progress(index + 1, count);
            return true;
        });
    if (!status)
        return status.error();
    return work;
}

} // namespace parvello
