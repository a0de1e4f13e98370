// The working copy of unsaved work: what it writes, when it goes, which copies are offered back,
// and a full disk.

#include "presentation/work_journal.h"
#include "working_copy_fixture.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;

// Each update in these tests passes these same settings, so a journal write comes from changed
// slides or a changed unsaved flag, never from new settings.
const JournalSettings Settings{{"Background", "clBtnFace"}, {"File", "show.pvs"}};

// GoogleTest builds a new fixture object for each test, so each starts with its own cache folder
// and empty seeds. That is why the tests can expect exact numbers of copies under root().
class WorkingCopyTest : public WorkingCopyFixture {};

// The zeroed struct makes a failed stat come out as mode 0, which matches none of the modes
// expected below.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // The mask drops the file type bits, so a directory with st_mode 040700 compares equal to
    // 0700.
    return info.st_mode & 0777;
}

TEST_F(WorkingCopyTest, UnsavedSlidesComeBackExactlyFromAPrivateFolder) {
    // The presentation outlives the inner scope on purpose: the working copy ends there, while the
    // slides stay readable as the expected values for the restore.
    Presentation presentation;
    {
        WorkingCopy copy(root());
        add(presentation, 2, "one");
        add(presentation, 3, "two");
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        // The fixture points XDG_CACHE_HOME at dir / "cache" before the test body runs, so the
        // copy must land there and not in the cache of the user running the tests.
        EXPECT_EQ(copy.folder().parent_path(), dir / "cache" / "parvello" / "unsaved");
        EXPECT_EQ(modeOf(root()), 0700u);
        EXPECT_EQ(modeOf(copy.folder()), 0700u);
        for (const auto& entry : fs::directory_iterator(copy.folder()))
            EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
        // A running designer's copy is never offered.
        const auto copies = FindWorkingCopies(root());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(copies[0].inUse);
        EXPECT_FALSE(copies[0].offered());
        // This has to be checked while the copy object is alive, because the refusal to remove
        // comes from the folder being in use.
        EXPECT_FALSE(RemoveWorkingCopy(copy.folder()).ok());
    } // the designer ends without asking

    const auto copies = FindWorkingCopies(root());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].offered());
    EXPECT_EQ(copies[0].slides, 2);
    auto restored = restore(copies[0].folder);
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    EXPECT_EQ(restored->unrestored, 0);
    EXPECT_EQ(restored->settings, Settings);
    expectSlides(restored->presentation, expectedOf(presentation, seeds), "restored");
    // add() stored 4 by 3 thumbnails and restore() asks for 20 by 15, so a width of 20 cannot come
    // from the thumbnail given to append.
    EXPECT_EQ(restored->presentation.thumbnail(0).width(), 20) << "thumbnails are made anew";
}

TEST_F(WorkingCopyTest, AddingASlideSyncsThePictureThenTheJournal) {
    Presentation presentation;
    WorkingCopy copy(root());
    add(presentation, 2, "first");
    ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
    // Counting starts after the first update, which keeps the cost of setting up the copy out of
    // the differences below.
    const int before = copy.counters().fsyncs;
    add(presentation, 4, "second");
    ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
    // One sync is for the picture store and one for the journal. The later checks use the same
    // starting count, so they add up: 2, then 3 after the rename, then still 3.
    EXPECT_EQ(copy.counters().fsyncs - before, 2);
    presentation.slide(0).label = "renamed";
    ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
    EXPECT_EQ(copy.counters().fsyncs - before, 3) << "a new label needs the journal only";
    ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
    EXPECT_EQ(copy.counters().fsyncs - before, 3) << "nothing changed, nothing written";
}

// With the syncs on their own thread, every change given to it is in the copy once they are
// done, and a removed picture's space is used again only after that: until then, a picture added
// next goes elsewhere in the store, so the journal on the disk still finds the removed one intact.
TEST_F(WorkingCopyTest, BackgroundSyncsKeepEveryChangeAndHoldRemovedSpaceUntilDone) {
    Presentation presentation;
    std::optional<ExpectedSlide> removed;
    {
        WorkingCopy copy(root());
        copy.syncInBackground({});
        add(presentation, 2, "one");
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        add(presentation, 4, "two");
        add(presentation, 6, "three");
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        copy.settle();
        // settle() waits for the background syncs and collect() then takes in their outcome, so
        // the removal below starts with nothing pending.
        ASSERT_TRUE(copy.collect(presentation).ok());

        // Taken before the removal, because afterwards index 1 means the slide with seed 6.
        const StoredPicture gone = presentation.fullSizeStore().stored(1);
        presentation.remove(1);
        seeds.erase(seeds.begin() + 1);
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        // Seed 4 again gives a picture of exactly the removed one's size, so the freed gap would
        // fit it perfectly. There is no settle() between the removal and this append, so that gap
        // must still be held.
        add(presentation, 4, "two again");
        EXPECT_NE(presentation.fullSizeStore().stored(2).offset, gone.offset)
            << "the removed picture's space was used before the journal stopped naming it";
        presentation.move(2, 0);
        // Mirrors move(2, 0) in the expected order by bringing the last seed to the front: {2, 6,
        // 4} becomes {4, 2, 6}.
        std::rotate(seeds.rbegin(), seeds.rbegin() + 1, seeds.rend());
        presentation.slide(1).label = "renamed";
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        copy.settle();
        ASSERT_TRUE(copy.collect(presentation).ok());
        // After settling and collecting, the journal on the disk no longer names the removed
        // picture, so no space may stay held.
        EXPECT_EQ(presentation.fullSizeStore().heldCount(), 0u);
    } // the designer ends without asking

    const auto copies = FindWorkingCopies(root());
    ASSERT_EQ(copies.size(), 1u);
    auto restored = restore(copies[0].folder);
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    EXPECT_EQ(restored->unrestored, 0);
    expectSlides(restored->presentation, expectedOf(presentation, seeds), "restored");
}

TEST_F(WorkingCopyTest, SavedWorkIsNotOfferedAndChangesAfterTheSaveAre) {
    Presentation presentation;
    fs::path folder;
    {
        WorkingCopy copy(root());
        add(presentation, 2, "one");
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        // Passing false says that nothing is unsaved any more. The copy is marked as saved but its
        // folder stays, as the checks after the scope show.
        ASSERT_TRUE(copy.update(presentation, false, Settings).ok());
        folder = copy.folder();
    }
    auto copies = FindWorkingCopies(root());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].saved);
    EXPECT_FALSE(copies[0].offered());
    // Removal works here because the copy object has ended. It also clears root(), so the second
    // half again expects exactly one copy.
    ASSERT_TRUE(RemoveWorkingCopy(folder).ok());
    EXPECT_FALSE(fs::exists(folder));

    {
        // Saved, then changed again.
        Presentation next;
        WorkingCopy copy(root());
        add(next, 4, "two");
        ASSERT_TRUE(copy.update(next, true, Settings).ok());
        ASSERT_TRUE(copy.update(next, false, Settings).ok());
        // add() gave this slide a duration of 104, so 5 is a real change, and the update with true
        // must take back the saved mark.
        next.slide(0).duration = 5;
        ASSERT_TRUE(copy.update(next, true, Settings).ok());
    }
    copies = FindWorkingCopies(root());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].offered());
}

TEST_F(WorkingCopyTest, DiscardingRemovesEverything) {
    Presentation presentation;
    WorkingCopy copy(root());
    add(presentation, 2, "one");
    ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
    const fs::path folder = copy.folder();
    copy.discard();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(FindWorkingCopies(root()).empty());
    // The store keeps working on its unnamed file.
    add(presentation, 4, "two");
    // Picture 0 went into the store file before its name was removed. An open file keeps its data
    // after losing its name, so the picture must still load.
    Picture picture;
    ASSERT_TRUE(presentation.loadPicture(0, picture).ok());
    EXPECT_TRUE(picture == seededPicture(2));
}

TEST_F(WorkingCopyTest, AnOpenedPresentationNeedsNoCopyUntilItChanges) {
    Presentation presentation;
    WorkingCopy copy(root());
    add(presentation, 2, "one");
    ASSERT_TRUE(copy.update(presentation, false, Settings).ok());
    EXPECT_TRUE(copy.folder().empty()) << "nothing unsaved, nothing written";
    presentation.slide(0).label = "changed";
    ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
    ASSERT_FALSE(copy.folder().empty());
    EXPECT_TRUE(fs::exists(copy.folder() / JournalFileName));

    // Another presentation takes its place (an open): the old store's name goes with it.
    Presentation opened;
    // Appended directly and not through add(), so seeds does not follow this slide; this test
    // compares no slides against it.
    trslide record;
    record.label = "opened";
    ASSERT_TRUE(opened.append(record, seededPicture(6), Picture(4, 3)).ok());
    // The working copy is still handed the same object, but that object now holds the other
    // presentation's store.
    presentation.swap(opened);
    ASSERT_TRUE(copy.update(presentation, false, Settings).ok());
    // The folder itself stays and is used again; only the journal of the replaced presentation
    // must be gone.
    EXPECT_FALSE(fs::exists(copy.folder() / JournalFileName));
    ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(copy.folder()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before comparing. The list
    // also proves that the first store's file, pictures-1, has gone.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"journal", "pictures-2"}));
}

TEST_F(WorkingCopyTest, RemovingEverySlideAndAddingAgainKeepsTheSameStoreFile) {
    Presentation presentation;
    // Held by pointer so the test can end the copy midway and try restoring both before and after
    // that.
    auto copy = std::make_unique<WorkingCopy>(root());
    add(presentation, 2, "one");
    ASSERT_TRUE(copy->update(presentation, true, Settings).ok());
    presentation.remove(0);
    // expectedOf() pairs seeds with slides by index, so a leftover 2 would be matched with the
    // slide that has seed 4.
    seeds.clear();
    ASSERT_TRUE(copy->update(presentation, true, Settings).ok());
    add(presentation, 4, "again");
    ASSERT_TRUE(copy->update(presentation, true, Settings).ok());
    const fs::path folder = copy->folder();
    EXPECT_FALSE(restore(folder).ok()) << "in use";
    copy.reset();
    auto restored = restore(folder);
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    expectSlides(restored->presentation, expectedOf(presentation, seeds), "after emptying");
}

TEST_F(WorkingCopyTest, ALongJournalIsCompactedAndStillGivesTheLastChange) {
    Presentation presentation;
    fs::path folder;
    {
        WorkingCopy copy(root());
        // A small limit lets 200 short label changes cross it several times.
        copy.setCompactionSize(2048);
        add(presentation, 2, "one");
        add(presentation, 4, "two");
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        for (int i = 0; i < 200; ++i) {
            // The slides take turns, so the last values are "label 198" on slide 0 and "label 199"
            // on slide 1. Both must survive compaction.
            presentation.slide(i % 2).label = "label " + std::to_string(i);
            ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        }
        EXPECT_GT(copy.counters().snapshots, 1);
        // The extra 200 bytes leave room for a last record that takes the journal past the limit.
        EXPECT_LT(fs::file_size(copy.folder() / JournalFileName), 2048u + 200u);
        folder = copy.folder();
        EXPECT_FALSE(fs::exists(folder / "journal.new"));
    }
    auto restored = restore(folder);
    ASSERT_TRUE(restored.ok());
    expectSlides(restored->presentation, expectedOf(presentation, seeds), "compacted");
}

TEST_F(WorkingCopyTest, CopiesThatAreNotPrivateAreRefused) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& folder)> loosen;
        bool folder; // the folder itself: not even removed
    };
    const std::vector<Case> cases = {
        {"folder open to others", [](const fs::path& f) { ::chmod(f.c_str(), 0755); }, true},
        {"journal readable by others",
         [](const fs::path& f) { ::chmod((f / JournalFileName).c_str(), 0644); }, false},
        {"pictures writable by the group",
         [](const fs::path& f) { ::chmod((f / "pictures-1").c_str(), 0660); }, false},
        {"journal is a link",
         [](const fs::path& f) {
             // The link leads to the real, intact journal, so being a link is the only ground for
             // refusal. The file now lies outside the copy's folder and needs its own cleanup
             // below.
             fs::rename(f / JournalFileName, f.parent_path() / "elsewhere");
             fs::create_symlink(f.parent_path() / "elsewhere", f / JournalFileName);
         },
         false},
        {"another user's folder",
         [](const fs::path& f) {
             // Only root can give a folder away. Then the mode stays 0700 and the owner alone must
             // cause the refusal; for other users this repeats the first case.
             if (::geteuid() == 0)
                 (void)::chown(f.c_str(), 65534, 65534);
             else
                 ::chmod(f.c_str(), 0755); // cannot give it away; stands in for it
         },
         true},
    };
    for (const Case& c : cases) {
        Presentation presentation;
        fs::path folder;
        {
            WorkingCopy copy(root());
            add(presentation, 2, "one");
            ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
            folder = copy.folder();
        }
        // Loosened after the copy has ended, so a refusal cannot be put down to the folder being
        // in use.
        c.loosen(folder);
        const auto copies = FindWorkingCopies(root());
        // A refused copy is still listed, together with the reason in refusal.
        ASSERT_EQ(copies.size(), 1u) << c.name;
        EXPECT_FALSE(copies[0].offered()) << c.name;
        EXPECT_FALSE(copies[0].refusal.empty()) << c.name;
        EXPECT_FALSE(restore(folder).ok()) << c.name;
        if (c.folder) {
            EXPECT_FALSE(RemoveWorkingCopy(folder).ok()) << c.name;
        }
        // Each case must leave root() empty, as the next one expects exactly one copy. Removing
        // "elsewhere" does nothing in the cases that made no link.
        fs::remove_all(folder);
        fs::remove(root() / "elsewhere");
    }
}

// Lets the file size limit stand for a full disk: writes past it fail with EFBIG.
class FileSizeLimit {
public:
    // The limit covers the whole process, so while this object lives every file the test writes is
    // bound by it.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // SIGXFSZ ends the process by default. It is ignored before the limit drops, so a write
        // that is too long returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise it
        // again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        // Put back after the limit, so the old handler is never in force while the low limit still
        // applies.
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(WorkingCopyTest, AFullDiskFailsTheUpdateAndTheNextOneWritesAWholeCopy) {
    Presentation presentation;
    fs::path folder;
    {
        WorkingCopy copy(root());
        add(presentation, 2, "one");
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        folder = copy.folder();
        {
            // Leaves 100 bytes beyond the present journal, too few for a record with a label of
            // 5000 characters.
            const FileSizeLimit full(fs::file_size(folder / JournalFileName) + 100);
            presentation.slide(0).label = std::string(5000, 'x');
            const Status failed = copy.update(presentation, true, Settings);
            ASSERT_FALSE(failed.ok());
            EXPECT_NE(failed.error().message.find("Unsaved work cannot be kept safe"),
                      std::string::npos);
            // A second failure in a row must be reported too, and its label must not be lost: it
            // is what the restore has to bring back.
            presentation.slide(0).label = std::string(6000, 'y');
            EXPECT_FALSE(copy.update(presentation, true, Settings).ok());
        }
        // Only the duration changes after the last failure, yet the copy must hold both 42 and the
        // 6000 character label, so writing just this latest change would not be enough.
        presentation.slide(0).duration = 42;
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
    }
    // Replays the raw journal, because a restore that succeeds would not by itself show that the
    // cut record is gone.
    const JournalReplay replay = [&] {
        std::ifstream in(folder / JournalFileName, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return ReplayJournal(bytes);
    }();
    EXPECT_FALSE(replay.damaged) << "the cut record went with a fresh journal";
    auto restored = restore(folder);
    ASSERT_TRUE(restored.ok());
    expectSlides(restored->presentation, expectedOf(presentation, seeds), "after a full disk");
}

TEST_F(WorkingCopyTest, CopiesAreListedNewestFirstAndEmptyOnesAreNotOffered) {
    std::vector<fs::path> folders;
    for (int i = 0; i < 3; ++i) {
        Presentation presentation;
        WorkingCopy copy(root());
        // Gives the even seeds 2, 4 and 6, so the three copies hold different colour pictures.
        add(presentation, 2 * (i + 1), "copy " + std::to_string(i));
        ASSERT_TRUE(copy.update(presentation, true, Settings).ok());
        // The short sleep after this keeps the copies' times apart, so newest first has a single
        // right answer.
        folders.push_back(copy.folder());
        ::usleep(5000);
    }
    // A designer killed before its first change leaves an empty folder.
    auto empty = CreateWorkingCopyFolder(root());
    // The result carries an open descriptor that the test has to close; closing it stands for the
    // end of the killed designer.
    ASSERT_TRUE(empty.ok());
    ::close(empty->fd);
    const auto copies = FindWorkingCopies(root());
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0].folder, folders[2]);
    EXPECT_EQ(copies[1].folder, folders[1]);
    EXPECT_EQ(copies[2].folder, folders[0]);
    // The empty folder was made last but is expected after the three copies with slides. It is
    // listed, only not offered.
    EXPECT_FALSE(copies[3].offered());
    EXPECT_EQ(copies[3].slides, 0);
}

} // namespace
} // namespace parvello::test
