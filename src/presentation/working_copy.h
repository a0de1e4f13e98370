#pragma once

// The working copy of unsaved work: the full-size pictures' store file, given a name, and a
// journal of the slide list beside it, in a folder of the user's own under the cache folder.
// The designer brings it up to date after every change; a designer that ends without being able
// to ask (a crash, a kill, a power cut) leaves it behind, and the next start offers it back.
//
// Order of writing, so the journal never names a picture that is not on the disk: the new
// pictures are written and synced first, then the journal records that name them are appended
// and synced; the space of a removed or replaced picture is used again only once the journal
// that no longer names it is on the disk. A journal grown long is compacted: a fresh one is
// written beside it, synced and renamed over it.

#include "imaging/result.h"
#include "presentation/journal_syncer.h"
#include "presentation/presentation.h"
#include "presentation/work_journal.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace parvello {

// The folder of every working copy: $XDG_CACHE_HOME/parvello/unsaved; empty when there is no
// cache folder.
std::filesystem::path workingCopyRoot();

// File names inside a working copy's folder.
inline constexpr const char* JournalFileName = "journal";

class WorkingCopy {
public:
    struct Counters {
        int fsyncs = 0;    // data and folder syncs
        int snapshots = 0; // fresh journals written
        std::uint64_t journalBytes = 0;
    };

    // Makes nothing until there is unsaved work to keep.
    explicit WorkingCopy(std::filesystem::path root);
    // Leaves the files as they are: closing the program without asking keeps the work.
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // Brings the copy in step with the presentation. `modified` false means the presentation is
    // kept in a file as it stands; a presentation that is empty, or unmodified and never
    // journalled, needs no copy and has its files removed. After a failure (a full disk) the
    // next call writes a whole fresh journal.
    Status update(Presentation& presentation, bool modified, const JournalSettings& settings);
    // Removes the copy: the work was saved or given up.
    void discard();

    // From now on the syncs after a change run on a thread of their own, in order, and update()
    // returns once the change is given to it; `finished` runs on that thread after each one,
    // and the owner then calls collect(). A first journal and a compaction are still written
    // before update() returns.
    void syncInBackground(std::function<void()> finished);
    // Takes what the background syncs finished: the space of pictures that the journal on the
    // disk no longer names is free again. Gives a failure of theirs, after which the next update
    // writes a whole fresh journal.
    Status collect(Presentation& presentation);
    // Waits for the background syncs.
    void settle();

    // The copy's folder; empty before the first unsaved change.
    const std::filesystem::path& folder() const { return m_folder; }
    const Counters& counters() const { return m_counters; }
    // A journal longer than this (and than a few fresh ones) is compacted.
    void setCompactionSize(std::uint64_t bytes) { m_compactionSize = bytes; }

private:
    Status ensureFolder();
    Status snapshot(Presentation& presentation, bool modified, const JournalSettings& settings);
    Status appendChanges(Presentation& presentation, bool modified,
                         const JournalSettings& settings);
    Result<JournalPicture> describe(const PictureStore& store, int index);
    Status syncFolder();
    // Syncs the new pictures, appends the records and syncs them, now or on the syncer's thread.
    Status syncNow(PictureStore& store, const std::vector<std::uint8_t>& records, bool newPictures);
    Status syncLater(PictureStore& store, const std::vector<std::uint8_t>& records,
                     bool newPictures);
    // Removes the journal and the names of store files, but that of the store in use when asked.
    void dropJournal(bool keepStore);
    void removeStoreNames(const std::string& keep);
    // Waits for the background syncs and forgets what they held: what follows replaces it all.
    void drainSyncs();

    std::filesystem::path m_root;
    std::filesystem::path m_folder;
    int m_folderFd = -1; // holds the lock that tells a running designer's copy from a left one
    int m_journalFd = -1;
    bool m_broken = false;
    bool m_saved = false;
    StoreFileId m_storeId;
    std::string m_storeName;
    int m_nextStoreName = 1;
    std::vector<JournalSlide> m_mirror; // the list as the journal has it
    std::map<std::uint64_t, JournalPicture> m_pictures;
    JournalSettings m_settings;
    std::uint64_t m_snapshotBytes = 0;
    std::uint64_t m_compactionSize = 1u << 20;
    Counters m_counters;
    // Background syncs not yet collected: a sync's number, and how many of the store's held
    // releases the journal no longer names once that sync is done.
    std::deque<std::pair<std::uint64_t, std::size_t>> m_pendingReleases;
    // Last, so that it finishes its syncs before the rest goes.
    std::unique_ptr<JournalSyncer> m_syncer;
};

} // namespace parvello
