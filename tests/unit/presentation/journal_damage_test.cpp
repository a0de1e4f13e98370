// Reading back working copies that a crash, a full disk or a bad sector left damaged: every slide
// up to the last intact change comes back with its own picture, the rest is counted, nothing is
// ever shown under another slide's label.

#include "presentation/checksum.h"
#include "presentation/work_journal.h"
#include "support/temp_dir.h"
#include "working_copy_fixture.h"

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty vector, the same as an empty file, so a caller
// that needs the file to exist has to check that itself.
std::vector<std::uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The inner block closes the stream, and so flushes it, before the mode is narrowed to the owner
// alone.
void writePrivate(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ::chmod(path.c_str(), 0600);
}

// The recorded vectors run in parallel, one entry per step: entry k of `ends`, `states` and
// `storesBefore` belongs to step k + 1. `record` has to run first, because the helpers turn a byte
// position into a number of whole steps and use that number as an index into these vectors.
class JournalDamageTest : public WorkingCopyFixture {
protected:
    // Runs the steps through a working copy, noting after each where the journal ended and
    // what the slides were.
    void record(const std::vector<std::function<void(Presentation&)>>& steps) {
        JournalSettings settings{{"File", "/home/ann/show.pvs"}};
        for (const auto& step : steps) {
            step(presentation);
            // The store as a crash while this step's records are written finds it: the new
            // pictures are in, the space of those it removed still held.
            storesBefore.push_back(copy.folder().empty() ? std::vector<std::uint8_t>{}
                                                         : readAll(copy.folder() / "pictures-1"));
            ASSERT_TRUE(copy.update(presentation, true, settings).ok());
            // This size is later used as a position in the final journal, which holds as long as
            // updates append to the same file. A step's records therefore lie between the previous
            // entry and this one.
            ends.push_back(fs::file_size(copy.folder() / JournalFileName));
            states.push_back(expectedOf(presentation, seeds));
        }
        journal = readAll(copy.folder() / JournalFileName);
        storeName = "pictures-1";
        // The store is looked up under a fixed name, so the steps must not have made the working
        // copy go on to another store file.
        ASSERT_TRUE(fs::exists(copy.folder() / storeName));
    }

    // A copy of the working copy with another journal, and the store file as it is or as given.
    fs::path damagedCopy(const std::vector<std::uint8_t>& bytes,
                         const std::vector<std::uint8_t>* store = nullptr) {
        const fs::path folder = dir / ("damaged-" + std::to_string(++made));
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
        // The link avoids copying the store for each damaged journal, but it shares its contents
        // with the recorded store: a write through it would change both. Store bytes given by the
        // caller go into a file of their own instead.
        if (store)
            writePrivate(folder / storeName, *store);
        else
            fs::create_hard_link(copy.folder() / storeName, folder / storeName);
        writePrivate(folder / JournalFileName, bytes);
        return folder;
    }

    // The number of steps whose records all end at or before `position`.
    std::size_t intactSteps(std::uint64_t position) const {
        std::size_t steps = 0;
        while (steps < ends.size() && ends[steps] <= position)
            ++steps;
        return steps;
    }

    // A journal cut while the step after `steps` was written: exactly the list after `steps`.
    void expectCut(const std::vector<std::uint8_t>& bytes, std::size_t steps,
                   const std::string& context) {
        // `storesBefore[steps]` was taken just before the records of the interrupted step were
        // written, which is the store a crash in that step would leave. Once the journal is whole
        // there is no interrupted step, and the final store is linked in.
        const fs::path folder =
            damagedCopy(bytes, steps < storesBefore.size() ? &storesBefore[steps] : nullptr);
        auto restored = restore(folder);
        ASSERT_TRUE(restored.ok()) << context << ": " << restored.error().message;
        // The store matches the moment of the cut, so no picture of the expected list may be
        // missing. That makes this check stricter than the one in `expectDamaged`.
        EXPECT_EQ(restored->unrestored, 0) << context;
        expectSlides(restored->presentation,
                     steps ? states[steps - 1] : std::vector<ExpectedSlide>{}, context);
        fs::remove_all(folder);
    }

    // A journal damaged in the middle, with the store as the later changes left it: the slides
    // of the list after `steps` whose pictures are still intact, in order, each with its own
    // picture; the others counted.
    void expectDamaged(const std::vector<std::uint8_t>& bytes, std::size_t steps,
                       const std::string& context) {
        const fs::path folder = damagedCopy(bytes);
        auto restored = restore(folder);
        ASSERT_TRUE(restored.ok()) << context << ": " << restored.error().message;
        const std::vector<ExpectedSlide> none;
        // Entry 0 of `states` is the list after the first step, so zero whole steps has no entry
        // and needs the separate empty list.
        const std::vector<ExpectedSlide>& expected = steps ? states[steps - 1] : none;
        Presentation& got = restored->presentation;
        // Later steps may have reused the space of pictures the older list still names, so fewer
        // slides can come back, but each one lost has to be counted.
        EXPECT_EQ(got.count() + restored->unrestored, int(expected.size())) << context;
        // The restored slides must form a subsequence of the expected list, and `next` moves
        // forward only. For an expected A, B, C, a result of A, C passes: A matches at 0, then B
        // is skipped and C matches at 2. A result of C, A fails, because after C nothing is left
        // to match A.
        std::size_t next = 0;
        for (int i = 0; i < got.count(); ++i) {
            Picture picture;
            ASSERT_TRUE(got.loadPicture(i, picture).ok());
            while (next < expected.size() &&
                   !(picture == seededPicture(expected[next].seed) &&
                     sameJournalFields(got.slide(i), expected[next].record)))
                ++next;
            ASSERT_LT(next, expected.size())
                << context << ": slide " << i << " is not one of the list, or not in order";
            ++next;
        }
        fs::remove_all(folder);
    }

    // Steps that move, remove or replace a slide repeat the change on `seeds`, since `expectedOf`
    // pairs the slides with the seeds of their pictures. A step that changes one without the other
    // would make the recorded state wrong rather than the restored one.
    std::vector<std::function<void(Presentation&)>> everyKindOfChange() {
        return {
            [this](Presentation& p) { add(p, 2, "first"); },
            [this](Presentation& p) { add(p, 3, "Ünïcødé ✓ \"<b>&amp;\"\nשלום 漢字 😀"); },
            [this](Presentation& p) { add(p, 4, ""); },
            [](Presentation& p) { p.slide(1).label = std::string(300, 'L'); },
            [this](Presentation& p) {
                p.move(0, 2);
                // Moving slide 0 to place 2 shifts the two after it forward, so the seeds 2, 3, 4
                // become 3, 4, 2. The removal that follows leaves 3, 2.
                std::rotate(seeds.begin(), seeds.begin() + 1, seeds.end());
            },
            [this](Presentation& p) {
                p.remove(1);
                seeds.erase(seeds.begin() + 1);
            },
            [](Presentation& p) {
                p.slide(0).duration = 777;
                p.slide(0).saveAsJpeg = 1;
                p.slide(0).left = -5;
            },
            [this](Presentation& p) {
                // No other step uses seed 6, so the picture replaced here can't be taken for its
                // successor. The seeds go from 3, 2 to 3, 6, and the last step makes them 3, 6, 8.
                ASSERT_TRUE(p.replacePicture(1, seededPicture(6), Picture(4, 3)).ok());
                seeds[1] = 6;
            },
            [this](Presentation& p) { add(p, 8, "last"); },
        };
    }

    Presentation presentation;
    WorkingCopy copy{workingCopyRoot()};
    std::vector<std::uint64_t> ends;
    std::vector<std::vector<ExpectedSlide>> states;
    std::vector<std::uint8_t> journal;
    std::vector<std::vector<std::uint8_t>> storesBefore;
    std::string storeName;
    // Counts up over the whole test and is part of each folder name, so no two damaged copies
    // share a folder.
    int made = 0;
};

TEST_F(JournalDamageTest, AJournalCutAtAnyByteGivesTheListOfTheLastWholeChange) {
    record(everyKindOfChange());
    // Ties the bytes read back to the recorded positions; if they disagreed, `intactSteps` would
    // pick the wrong state for the cuts below.
    ASSERT_EQ(journal.size(), ends.back());
    // Both limits are included: a cut at 0 leaves an empty journal and must give an empty list,
    // and a cut at the full size leaves the journal whole and must give the final list.
    for (std::size_t cut = 0; cut <= journal.size(); ++cut) {
        expectCut({journal.begin(), journal.begin() + std::ptrdiff_t(cut)}, intactSteps(cut),
                  "cut at " + std::to_string(cut));
        // An ASSERT in a helper leaves just that helper. Without this check the loop would go on
        // and report the same fault for the remaining positions.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(JournalDamageTest, AFlippedBitEndsTheJournalAtTheRecordBeforeIt) {
    record(everyKindOfChange());
    for (std::size_t at = 0; at < journal.size(); ++at) {
        std::vector<std::uint8_t> flipped = journal;
        // The bit moves along with the byte, so the different bits of a byte all get their turn:
        // byte 0 has bit 0 flipped, byte 9 has bit 1.
        flipped[at] ^= std::uint8_t(1u << (at % 8));
        expectDamaged(flipped, intactSteps(at), "bit flipped at " + std::to_string(at));
        if (HasFatalFailure())
            return;
    }
}

TEST_F(JournalDamageTest, PicturesMissingShortOrChangedAreCountedNeverShownWrong) {
    record(everyKindOfChange());
    const std::vector<ExpectedSlide>& final = states.back();
    // Replaying the undamaged journal tells where each picture lies in the store, which the cases
    // below need to aim their damage. The equal sizes let slide i of the replay stand for
    // `final[i]`.
    const JournalReplay replay = ReplayJournal(journal);
    ASSERT_FALSE(replay.damaged);
    ASSERT_EQ(replay.state.slides.size(), final.size());
    const fs::path store = copy.folder() / storeName;
    const std::uint64_t storeSize = fs::file_size(store);

    // `damage` changes a fresh copy of the store, and `survives` predicts from a picture's journal
    // entry alone whether it can still be read afterwards.
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> damage;
        // Whether slide i survives.
        std::function<bool(const JournalPicture&)> survives;
    };
    std::vector<Case> cases = {
        {"store file missing", [](const fs::path& file) { fs::remove(file); },
         [](const JournalPicture&) { return false; }},
        {"store file empty", [](const fs::path& file) { fs::resize_file(file, 0); },
         [](const JournalPicture&) { return false; }},
    };
    for (const JournalSlide& slide : replay.state.slides) {
        const std::uint64_t id = slide.picture;
        const JournalPicture& picture = replay.state.pictures.at(id);
        const std::uint64_t end = picture.offset + picture.size;
        // Cutting at `end - 1` takes just the last byte of this picture. If pictures end at 100
        // and 250, a cut for the second leaves 249 bytes: the first still lies wholly inside,
        // while the second and whatever ends after it are lost.
        cases.push_back({"store cut inside picture " + std::to_string(id),
                         [end](const fs::path& file) { fs::resize_file(file, end - 1); },
                         [end](const JournalPicture& p) { return p.offset + p.size < end; }});
        // The offset is the middle of the picture, for example 130 for one of 60 bytes at 100.
        // Flipping a bit changes the byte whatever its value was, and the file keeps its length,
        // so just this picture should be lost.
        cases.push_back({"a byte changed in picture " + std::to_string(id),
                         [at = picture.offset + picture.size / 2](const fs::path& file) {
                             std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
                             io.seekg(std::streamoff(at));
                             const char byte = char(io.get() ^ 0x40);
                             // Reading the byte moved the position past it, and a file stream
                             // needs a seek between reading and writing anyway.
                             io.seekp(std::streamoff(at));
                             io.put(byte);
                         },
                         [id](const JournalPicture& p) { return p.id != id; }});
    }
    ASSERT_GT(storeSize, 0u);
    for (const Case& c : cases) {
        const fs::path folder = dir / ("store-" + std::to_string(++made));
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
        // A real copy, not a link as in `damagedCopy`: the damage is done in place and would
        // otherwise reach the recorded store and the cases after this one.
        fs::copy_file(store, folder / storeName);
        ::chmod((folder / storeName).c_str(), 0600);
        writePrivate(folder / JournalFileName, journal);
        c.damage(folder / storeName);

        std::vector<ExpectedSlide> expected;
        for (std::size_t i = 0; i < final.size(); ++i)
            if (c.survives(replay.state.pictures.at(replay.state.slides[i].picture)))
                expected.push_back(final[i]);
        auto restored = restore(folder);
        // Losing pictures is no error, even when the store file is gone altogether: restoring
        // succeeds and counts the slides it had to leave out.
        ASSERT_TRUE(restored.ok()) << c.name;
        EXPECT_EQ(restored->unrestored, int(final.size() - expected.size())) << c.name;
        expectSlides(restored->presentation, expected, c.name);
    }
}

TEST_F(JournalDamageTest, AJournalThatLostItsLastRecordsNeverShowsAPictureWrittenOverTheOld) {
    // A slide removed and its space taken by a new picture, and then the journal loses the
    // removal (a disk that lied about syncing): the old slide's place holds another picture.
    record({[this](Presentation& p) { add(p, 2, "kept"); },
            [this](Presentation& p) { add(p, 4, "removed"); },
            [this](Presentation& p) { add(p, 6, "after"); },
            [this](Presentation& p) {
                p.remove(1);
                seeds.erase(seeds.begin() + 1);
            },
            [this](Presentation& p) {
                // The removed picture's shape, other pixels: only the checksum tells them apart.
                Picture other = seededPicture(4);
                other.fill({1, 2, 3});
                trslide record;
                record.label = "reuses the space";
                ASSERT_TRUE(p.append(record, std::move(other), Picture(4, 3)).ok());
                // The new picture comes from no seed, so -1 merely keeps `seeds` as long as the
                // list. This test checks the pictures by label and never by the recorded states.
                seeds.push_back(-1);
            }});
    // Four pictures were added but the store is as large as three, which proves that the space was
    // reused. Without that the old picture would still be there and the test would show nothing.
    ASSERT_EQ(fs::file_size(copy.folder() / storeName), seededPicture(2).bytes().size() +
                                                            seededPicture(4).bytes().size() +
                                                            seededPicture(6).bytes().size())
        << "the new picture took the removed one's space";
    // `ends[2]` is where the third step stops, so the journal keeps the three additions and loses
    // both the removal and the addition that followed.
    const std::vector<std::uint8_t> beforeRemoval(journal.begin(),
                                                  journal.begin() + std::ptrdiff_t(ends[2]));
    const fs::path folder = damagedCopy(beforeRemoval);
    const JournalReplay replay = ReplayJournal(beforeRemoval);
    ASSERT_EQ(replay.state.slides.size(), 3u);
    auto restored = restore(folder);
    ASSERT_TRUE(restored.ok());
    for (int i = 0; i < restored->presentation.count(); ++i) {
        Picture picture;
        ASSERT_TRUE(restored->presentation.loadPicture(i, picture).ok());
        const std::string& label = restored->presentation.slide(i).label;
        // A label other than the first two is compared with seed 6, so a slide shown under an
        // unexpected label fails on its pixels.
        const int seed = label == "kept" ? 2 : label == "removed" ? 4 : 6;
        EXPECT_TRUE(picture == seededPicture(seed)) << label;
    }
    // The journal names three slides, but the place of "removed" now holds other pixels, so that
    // slide is counted and the other two are shown.
    EXPECT_EQ(restored->unrestored, 1);
    EXPECT_EQ(restored->presentation.count(), 2);
}

// The inputs are no bytes at all, two bytes, the opening mark with no record after it, and a block
// of one repeated value. None may yield a slide or count as a record.
TEST_F(JournalDamageTest, GarbageIsNoJournal) {
    const std::vector<std::vector<std::uint8_t>> garbage = {
        {},
        {'P', 'V'},
        std::vector<std::uint8_t>(JournalMagic.begin(), JournalMagic.end()),
        std::vector<std::uint8_t>(4096, 0xFF),
    };
    for (const auto& bytes : garbage) {
        const JournalReplay replay = ReplayJournal(bytes);
        EXPECT_TRUE(replay.state.slides.empty());
        EXPECT_EQ(replay.records, 0);
    }
}

} // namespace
} // namespace parvello::test

namespace parvello::test {
namespace {

TEST(JournalChecksum, IsCrc32cInOneGoOrInPieces) {
    const std::string check = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(check.data());
    // This is the well-known check value of CRC-32C for the digits 1 to 9. The next check reaches
    // it again from 4 bytes and then 5, so a running checksum can be continued without any closing
    // step.
    EXPECT_EQ(checksumOf(bytes, check.size()), 0xE3069283u);
    EXPECT_EQ(continueChecksum(checksumOf(bytes, 4), bytes + 4, 5), 0xE3069283u);
    // The length is odd and the split uneven, 13 bytes and then 988, so neither the whole nor its
    // pieces fit a multiple of a machine word.
    std::vector<std::uint8_t> odd(1001);
    for (std::size_t i = 0; i < odd.size(); ++i)
        odd[i] = std::uint8_t(i * 7);
    EXPECT_EQ(checksumOf(odd.data(), odd.size()),
              continueChecksum(checksumOf(odd.data(), 13), odd.data() + 13, odd.size() - 13));
}

} // namespace
} // namespace parvello::test
