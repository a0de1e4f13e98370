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
#include "presentation/presentation.h"
#include "presentation/work_journal.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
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
    // Removes the journal and the names of store files, but that of the store in use when asked.
    void dropJournal(bool keepStore);
    void removeStoreNames(const std::string& keep);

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
};

} // namespace parvello
