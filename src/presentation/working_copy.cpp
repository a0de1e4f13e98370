/*
 * Keeps unsaved work on disk by comparing the presentation with m_mirror, the list as the journal
 * last had it, and writing the difference. update() picks one of three paths: drop the files,
 * write a whole journal with snapshot(), or append records with appendChanges(), which itself
 * falls back to snapshot() for changes it cannot express or when the journal has grown long.
 * m_broken links the calls: it is raised before writing and lowered after success, so a failure on
 * any path leads to a fresh journal next time. With a syncer, appended records go to its thread,
 * and collect() later frees the picture space they made unneeded.
 */
#include "presentation/working_copy.h"

#include "presentation/working_copy_folder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {

namespace fs = std::filesystem;

namespace {

constexpr const char* NewJournalFileName = "journal.new";
constexpr const char* StoreNamePrefix = "pictures-";
// Compacting when the journal is this many times a fresh one keeps its length in proportion.
constexpr std::uint64_t CompactionFactor = 4;

// Wall-clock time, because the stamp is compared with those of other runs after a restart. One
// encoder gives the same time to all its records.
std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Takes the reason from errno, so it has to be called before anything else can change errno.
Error failure(const std::string& what) {
    return Error{"Unsaved work cannot be kept safe: " + what + ": " + std::strerror(errno)};
}

Status writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes: of 10 bytes it may take 6, then done is 6 and
        // the next turn offers the remaining 4.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failure("cannot write the journal");
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace

fs::path workingCopyRoot() {
    const fs::path cache = pictureStoreFolder();
    // An empty path is passed on as it is; ensureFolder() turns it into an error once there is
    // work to keep.
    return cache.empty() ? fs::path() : cache / "unsaved";
}

WorkingCopy::WorkingCopy(fs::path root) : m_root(std::move(root)) {}

WorkingCopy::~WorkingCopy() {
    // The syncer goes first, so its last syncs finish while m_folderFd still holds the lock and
    // other designers still see the copy as in use.
    m_syncer.reset();
    if (m_journalFd >= 0)
        ::close(m_journalFd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

Status WorkingCopy::ensureFolder() {
    // An open descriptor means the folder is made and locked already, so snapshot() can call this
    // each time. After discard() the descriptor is -1 and a new folder is made.
    if (m_folderFd >= 0)
        return {};
    if (m_root.empty())
        return Error{"Unsaved work cannot be kept safe: there is no cache folder"};
    auto made = CreateWorkingCopyFolder(m_root);
    if (!made)
        return made.error();
    m_folder = made->folder;
    m_folderFd = made->fd;
    return {};
}

Status WorkingCopy::syncFolder() {
    ++m_counters.fsyncs;
    // Syncing a file does not make its name durable; the rename of the journal and the new name of
    // the store file need the folder itself synced.
    if (::fsync(m_folderFd) != 0)
        return failure("cannot write the folder " + m_folder.string());
    return {};
}

Result<JournalPicture> WorkingCopy::describe(const PictureStore& store, int index) {
    const StoredPicture stored = store.stored(index);
    // A picture already in the journal is answered from m_pictures by its serial, so its checksum
    // is worked out once and not at every update.
    if (auto known = m_pictures.find(stored.serial); known != m_pictures.end())
        return known->second;
    auto crc = store.checksum(index);
    if (!crc)
        return crc.error();
    return JournalPicture{stored.serial, stored.offset, stored.size, stored.width, stored.height,
                          stored.format, stored.dpiX,   stored.dpiY, *crc};
}

void WorkingCopy::syncInBackground(std::function<void()> finished) {
    m_syncer = std::make_unique<JournalSyncer>(std::move(finished));
}

Status WorkingCopy::collect(Presentation& presentation) {
    if (!m_syncer)
        return {};
    const std::uint64_t done = m_syncer->done();
    std::size_t releasable = 0;
    while (!m_pendingReleases.empty() && m_pendingReleases.front().first <= done) {
        // Each count covers everything held when its sync was queued, so the counts overlap and
        // the largest finished one is taken, not the sum. With (5,2), (6,3), (7,6) pending and
        // sync 6 done, releasable is 3.
        releasable = std::max(releasable, m_pendingReleases.front().second);
        m_pendingReleases.pop_front();
    }
    PictureStore& store = presentation.fullSizeStore();
    // The counts belong to the store they were taken from; when the presentation has another store
    // by now, they are dropped unused.
    if (releasable > 0 && store.fileId() == m_storeId) {
        store.releaseHeld(releasable);
        // The releases just made are no longer among the held ones, so the waiting counts shrink
        // by as many: (7,6) becomes (7,3) after 3 were released.
        for (auto& pending : m_pendingReleases)
            pending.second -= std::min(pending.second, releasable);
    }
    if (std::optional<Error> failed = m_syncer->takeFailure()) {
        m_broken = true;
        return *failed;
    }
    return {};
}

void WorkingCopy::settle() {
    // Only waits: failures and releasable space stay with the syncer until collect() is called.
    if (m_syncer)
        m_syncer->wait();
}

void WorkingCopy::drainSyncs() {
    if (!m_syncer)
        return;
    // The failure is taken and dropped after the wait; left in place, it would make a later
    // collect() mark the journal that replaces this one as broken.
    m_syncer->wait();
    (void)m_syncer->takeFailure();
    m_pendingReleases.clear();
}

Status WorkingCopy::update(Presentation& presentation, bool modified,
                           const JournalSettings& settings) {
    // A background sync that failed left the journal short: a fresh one follows (the failure
    // itself reaches the owner through its own collect()).
    (void)collect(presentation);
    PictureStore& store = presentation.fullSizeStore();
    // Worked out after collect(), which may just have set m_broken. A store file other than the
    // one the journal names also makes the journal useless for appending.
    const bool current = m_journalFd >= 0 && !m_broken && store.fileId() == m_storeId;
    // Unmodified work with a current journal does not end here: it goes on to appendChanges(),
    // which marks the list as saved.
    if (presentation.isEmpty() || (!modified && !current)) {
        // A store file keeps its name while it is in use: a file that had a name once cannot be
        // given one again.
        dropJournal(store.fileId() == m_storeId);
        // Done after the journal is gone, as nothing on the disk names the held pictures any more
        // and their space can be used again.
        store.holdReleases(false);
        store.releaseHeld();
        return {};
    }
    if (!current)
        return snapshot(presentation, modified, settings);
    return appendChanges(presentation, modified, settings);
}

Status WorkingCopy::snapshot(Presentation& presentation, bool modified,
                             const JournalSettings& settings) {
    drainSyncs();
    // Stays set through every early return below, so that a snapshot that stops halfway is
    // followed by another one and not by an append.
    m_broken = true;
    if (Status made = ensureFolder(); !made)
        return made;
    PictureStore& store = presentation.fullSizeStore();
    // From here on, the space of removed pictures is held back until the journal that no longer
    // names them is written.
    store.holdReleases(true);
    // The store file is named once and keeps that name for later snapshots. Another store gets the
    // next number, and the cached picture descriptions go with the old one.
    if (store.fileId() != m_storeId || m_storeName.empty()) {
        const std::string name = StoreNamePrefix + std::to_string(m_nextStoreName++);
        (void)::unlinkat(m_folderFd, name.c_str(), 0);
        if (Status kept = store.keepFileAs(m_folder / name); !kept)
            return Error{"Unsaved work cannot be kept safe: " + kept.error().message};
        m_storeName = name;
        m_storeId = store.fileId();
        m_pictures.clear();
    }
    // The pictures and their file have to be on the disk before a journal that names them takes
    // the place of the old one.
    ++m_counters.fsyncs;
    if (Status synced = store.sync(); !synced)
        return Error{"Unsaved work cannot be kept safe: " + synced.error().message};

    JournalEncoder records(now());
    records.magic();
    records.begin(m_storeName);
    records.settings(settings);
    // The new mirror and picture map are built aside and moved into the members only after the
    // journal is in place, so a failure leaves the members matching the old journal.
    std::vector<JournalSlide> mirror;
    std::map<std::uint64_t, JournalPicture> pictures;
    mirror.reserve(std::size_t(presentation.count()));
    for (int i = 0; i < presentation.count(); ++i) {
        auto picture = describe(store, i);
        if (!picture)
            return Error{"Unsaved work cannot be kept safe: " + picture.error().message};
        records.picture(*picture);
        JournalSlide slide{picture->id, presentation.slide(i)};
        records.append(slide);
        pictures.emplace(picture->id, *picture);
        mirror.push_back(std::move(slide));
    }
    // Reached with modified false only by way of appendChanges(), as update() comes straight here
    // only for modified work. The mark has to follow the slides, since a change of the list undoes
    // it.
    if (!modified)
        records.saved();

    const std::vector<std::uint8_t>& bytes = records.bytes();
    // Written under a second name, so a crash before the rename leaves the old journal whole.
    // O_TRUNC clears what an earlier failed attempt may have left.
    const int fd = ::openat(m_folderFd, NewJournalFileName,
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return failure("cannot create the journal");
    Status written = writeAll(fd, bytes);
    ++m_counters.fsyncs;
    if (written && ::fdatasync(fd) != 0)
        written = failure("cannot write the journal to the disk");
    ::close(fd);
    if (!written)
        return written;
    // The rename replaces the journal in one step: a reader finds either the old one or the new
    // one.
    if (::renameat(m_folderFd, NewJournalFileName, m_folderFd, JournalFileName) != 0)
        return failure("cannot replace the journal");
    if (Status synced = syncFolder(); !synced)
        return synced;
    if (m_journalFd >= 0)
        ::close(m_journalFd);
    // Opened anew because the old descriptor still refers to the replaced file. O_APPEND puts
    // later records at the end of the new one.
    m_journalFd =
        ::openat(m_folderFd, JournalFileName, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (m_journalFd < 0)
        return failure("cannot open the journal");
    // Older store files go only now, when the journal that named them has been replaced and the
    // folder synced.
    removeStoreNames(m_storeName);

    m_mirror = std::move(mirror);
    m_pictures = std::move(pictures);
    m_settings = settings;
    m_saved = !modified;
    m_broken = false;
    m_snapshotBytes = bytes.size();
    m_counters.journalBytes = bytes.size();
    ++m_counters.snapshots;
    store.releaseHeld();
    return {};
}

Status WorkingCopy::appendChanges(Presentation& presentation, bool modified,
                                  const JournalSettings& settings) {
    PictureStore& store = presentation.fullSizeStore();
    const int count = presentation.count();
    JournalEncoder records(now());

    std::vector<std::uint64_t> ids(std::size_t(count), 0);
    std::map<std::uint64_t, JournalPicture> pictures;
    bool newPictures = false;
    for (int i = 0; i < count; ++i) {
        auto picture = describe(store, i);
        if (!picture) {
            m_broken = true;
            return Error{"Unsaved work cannot be kept safe: " + picture.error().message};
        }
        ids[std::size_t(i)] = picture->id;
        // New means absent from the current journalled list. A picture that was removed and came
        // back counts as new and is described again.
        if (!m_pictures.contains(picture->id)) {
            records.picture(*picture);
            newPictures = true;
        }
        pictures.emplace(picture->id, *picture);
    }

    // The list the journal will have after the structural record, to compare fields with.
    std::vector<JournalSlide> expected;
    std::vector<std::uint64_t> mirrorIds;
    for (const JournalSlide& slide : m_mirror)
        mirrorIds.push_back(slide.picture);
    const auto isNew = [&](std::uint64_t id) { return !m_pictures.contains(id); };
    std::vector<int> appended;
    // The cheapest record that fits is chosen. With 1, 2, 3 in the mirror, the list 1, 2, 3, 4 is
    // an append, 1, 4, 3 a replace and 3, 1 an order, while 4, 1 needs a snapshot, if 4 is new.
    if (ids == mirrorIds) {
        expected = m_mirror;
    } else if (ids.size() > mirrorIds.size() &&
               std::equal(mirrorIds.begin(), mirrorIds.end(), ids.begin()) &&
               std::all_of(ids.begin() + std::ptrdiff_t(mirrorIds.size()), ids.end(), isNew)) {
        expected = m_mirror;
        for (std::size_t i = mirrorIds.size(); i < ids.size(); ++i)
            appended.push_back(int(i));
    } else {
        bool replacedOnly = ids.size() == mirrorIds.size();
        // Every position must hold its old picture or a new one. Two slides that changed places
        // fail this test and are written as an order.
        for (std::size_t i = 0; replacedOnly && i < ids.size(); ++i)
            replacedOnly = ids[i] == mirrorIds[i] || isNew(ids[i]);
        if (replacedOnly) {
            expected = m_mirror;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] != mirrorIds[i]) {
                    records.replace(int(i), ids[i]);
                    expected[i].picture = ids[i];
                }
        } else {
            std::map<std::uint64_t, const JournalSlide*> byId;
            for (const JournalSlide& slide : m_mirror)
                byId.emplace(slide.picture, &slide);
            const bool reordered = std::all_of(ids.begin(), ids.end(),
                                               [&](std::uint64_t id) { return byId.contains(id); });
            // Removals and moves together with new pictures do not come from one command;
            // a fresh journal says it all.
            if (!reordered)
                return snapshot(presentation, modified, settings);
            records.order(ids);
            for (std::uint64_t id : ids)
                expected.push_back(*byId.at(id));
        }
    }
    // Compared with the list as it is after the record above, so a slide that merely moved or got
    // another picture yields no fields record. Appended slides lie beyond expected and carry their
    // fields themselves.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!sameJournalFields(expected[i].record, presentation.slide(int(i))))
            records.fields(int(i), presentation.slide(int(i)));
    for (int i : appended)
        records.append(JournalSlide{ids[std::size_t(i)], presentation.slide(i)});
    if (settings != m_settings)
        records.settings(settings);
    const bool wasSaved = m_saved;
    // Nothing differs and no mark is due. An unmodified list without the mark goes on and gets a
    // lone saved record.
    if (records.empty() && (modified || wasSaved))
        return {};
    // Any change of the list makes it unsaved again; the mark comes after the changes.
    if (!modified)
        records.saved();

    // A write that fails partway leaves a cut record, and reading stops there, so records appended
    // after it would be lost. The flag makes the next update write a whole journal instead.
    m_broken = true;
    if (Status written = m_syncer ? syncLater(store, records.bytes(), newPictures)
                                  : syncNow(store, records.bytes(), newPictures);
        !written)
        return written;
    m_broken = false;
    m_counters.journalBytes += records.bytes().size();

    // The mirror is rebuilt only after the records were written or handed over, because the next
    // comparison takes it for what the journal says.
    m_mirror.clear();
    m_mirror.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_mirror.push_back(JournalSlide{ids[std::size_t(i)], presentation.slide(i)});
    m_pictures = std::move(pictures);
    m_settings = settings;
    m_saved = !modified;
    // With a syncer the records may not be on the disk yet, so the release is left to collect().
    if (!m_syncer)
        store.releaseHeld();

    // With the default of 1048576 bytes, a fresh journal of 1000 bytes is compacted past 1048576,
    // one of 300000 bytes past 1200000. The floor keeps short journals from being rewritten all
    // the time.
    if (m_counters.journalBytes > std::max(m_compactionSize, CompactionFactor * m_snapshotBytes))
        return snapshot(presentation, modified, settings);
    return {};
}

Status WorkingCopy::syncNow(PictureStore& store, const std::vector<std::uint8_t>& records,
                            bool newPictures) {
    if (newPictures) {
        ++m_counters.fsyncs;
        if (Status synced = store.sync(); !synced)
            return Error{"Unsaved work cannot be kept safe: " + synced.error().message};
    }
    if (Status written = writeAll(m_journalFd, records); !written)
        return written;
    ++m_counters.fsyncs;
    if (::fdatasync(m_journalFd) != 0)
        return failure("cannot write the journal to the disk");
    return {};
}

Status WorkingCopy::syncLater(PictureStore& store, const std::vector<std::uint8_t>& records,
                              bool newPictures) {
    int pictures = -1;
    if (newPictures) {
        ++m_counters.fsyncs;
        // The job works on duplicated descriptors, so closing the originals here does not take the
        // files away from it. The value -1 stands for no pictures to sync.
        pictures = store.duplicateFile();
        if (pictures < 0)
            return failure("cannot open the pictures again");
    }
    const int journal = ::fcntl(m_journalFd, F_DUPFD_CLOEXEC, 0);
    if (journal < 0) {
        if (pictures >= 0)
            ::close(pictures);
        return failure("cannot open the journal again");
    }
    ++m_counters.fsyncs;
    const std::uint64_t number = m_syncer->write(pictures, journal, records);
    // Everything held now was dropped from the list by this change or an earlier one, so all of it
    // can be released once this sync is done.
    m_pendingReleases.emplace_back(number, store.heldCount());
    return {};
}

void WorkingCopy::removeStoreNames(const std::string& keep) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Unlinking removes only the name; a store that still has its file open can go on using
        // it.
        if (name.starts_with(StoreNamePrefix) && name != keep)
            (void)::unlinkat(m_folderFd, name.c_str(), 0);
    }
}

void WorkingCopy::dropJournal(bool keepStore) {
    // Queued syncs finish first, so none is still writing to a journal that is being removed.
    drainSyncs();
    if (m_journalFd >= 0) {
        ::close(m_journalFd);
        m_journalFd = -1;
    }
    if (!keepStore) {
        m_storeName.clear();
        m_storeId = {};
    }
    if (m_folderFd >= 0) {
        (void)::unlinkat(m_folderFd, JournalFileName, 0);
        (void)::unlinkat(m_folderFd, NewJournalFileName, 0);
        // When the store is not kept, m_storeName was cleared above and spares no file.
        removeStoreNames(m_storeName);
    }
    m_mirror.clear();
    m_pictures.clear();
    m_settings.clear();
    m_saved = false;
    m_broken = false;
}

void WorkingCopy::discard() {
    dropJournal(false);
    if (m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
        std::error_code ec;
        // Removes the folder only if it is empty; anything left in it keeps it there, and the
        // error is ignored.
        fs::remove(m_folder, ec);
    }
    m_folder.clear();
}

} // namespace parvello
