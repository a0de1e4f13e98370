/*
 * Saves presentations to a temporary folder and checks both the raw bytes and what opening them
 * gives back. The bytes are read in file order: a 12-byte header, the picture blocks, the table of
 * slide entries and a 14-byte trailer that says where the table is. Saving also changes the
 * presentation in memory, with new data positions and reduced colours, so several tests compare
 * against it after the save and not before. The last group makes saving fail in different ways and
 * checks that the file already there keeps its contents and nothing else is left beside it.
 */
#include "imaging/ops/colour_count.h"
#include "presentation/picture_block.h"
#include "presentation/presentation_file.h"
#include "support/temp_dir.h"
#include "test_pictures.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {
namespace {

using test::fileBytes;
using test::le32At;
using test::photoLike;

// Eight 32-bit fields and two single-byte flags: 8 * 4 + 2 = 34. Written out here so that the
// layout is checked against a number of its own.
constexpr std::size_t RecordSize = 34;

Presentation oneSlide(const Picture& picture, bool jpeg, const std::string& label) {
    AddSlideSettings settings;
    settings.saveAsJpeg = jpeg;
    Presentation presentation;
    EXPECT_TRUE(AddSlideFromView(presentation, picture, settings).ok());
    presentation.slide(0).label = label;
    return presentation;
}

// The range is not checked, so the caller has to know that `at + count` lies within the bytes.
std::string textAt(const Bytes& bytes, std::size_t at, std::size_t count) {
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

class PresentationFile : public testing::Test {
protected:
    // Takes the presentation by non-const reference because saving writes back into its slides. A
    // failed save is reported but does not stop the test, and the path is returned either way.
    std::filesystem::path save(Presentation& presentation, const std::string& name,
                               const SaveOptions& options = {}) {
        const auto path = dir / name;
        const Status saved = SavePresentationFile(presentation, path, options);
        EXPECT_TRUE(saved.ok()) << (saved.ok() ? "" : saved.error().message);
        return path;
    }
    test::TempDir dir;
};

TEST_F(PresentationFile, OneJpegSlideHasTheDocumentedLayout) {
    Presentation presentation = oneSlide(photoLike(800, 600), true, "A");
    const Bytes bytes = fileBytes(save(presentation, "x.pvs"));
    // Makes sure the fixed positions read below exist: 12 bytes of header, 34 of record, 5 for the
    // length and text of a one-letter label and 14 of trailer come to 65, and the picture needs
    // some more.
    ASSERT_GT(bytes.size(), 12u + RecordSize + 5 + 14);
    EXPECT_EQ(le32At(bytes, 0), 1);
    EXPECT_EQ(le32At(bytes, 4), 800);
    EXPECT_EQ(le32At(bytes, 8), 600);
    EXPECT_EQ(bytes[12], 0xFF); // a JPEG file begins at 12
    EXPECT_EQ(bytes[13], 0xD8);

    const std::size_t end = bytes.size();
    // The trailer is read from the end of the file: the start of the presentation at -14, the
    // table position at -10 and six letters at -6.
    const std::int32_t table = le32At(bytes, end - 10);
    EXPECT_EQ(le32At(bytes, end - 14), 0);
    EXPECT_EQ(textAt(bytes, end - 6, 6), "KVTRSL");
    // The table position plus one entry (34 + 4 + 1) and the trailer must reach the end exactly,
    // so there are no stray bytes between them.
    ASSERT_EQ(static_cast<std::size_t>(table) + RecordSize + 4 + 1 + 14, end);
    const auto t = static_cast<std::size_t>(table);
    // With a single slide its block fills everything between the header and the table, so its size
    // follows from the table position.
    const std::int32_t dataSize = table - 12;
    EXPECT_EQ(le32At(bytes, t + 0), 0);         // label slot
    EXPECT_EQ(le32At(bytes, t + 4), 0);         // left
    EXPECT_EQ(le32At(bytes, t + 8), 0);         // top
    EXPECT_EQ(bytes[t + 12], 1);                // centred
    EXPECT_EQ(le32At(bytes, t + 13), 100);      // duration
    EXPECT_EQ(le32At(bytes, t + 17), 800);      // width
    EXPECT_EQ(le32At(bytes, t + 21), 600);      // height
    EXPECT_EQ(le32At(bytes, t + 25), 12);       // dataOffset
    EXPECT_EQ(le32At(bytes, t + 29), dataSize); // dataSize
    EXPECT_EQ(bytes[t + 33], 1);                // saveAsJpeg
    EXPECT_EQ(le32At(bytes, t + 34), 1);
    EXPECT_EQ(bytes[t + 38], 'A');
    // The block is the JPEG file whole, ending with its end marker just before the table.
    EXPECT_EQ(bytes[t - 2], 0xFF);
    EXPECT_EQ(bytes[t - 1], 0xD9);

    EXPECT_EQ(presentation.slide(0).dataOffset, 12);
    EXPECT_EQ(presentation.slide(0).dataSize, dataSize);
}

TEST_F(PresentationFile, SelfRunningCopyIsThePlayerWithEveryPositionShifted) {
    Bytes player(300);
    for (std::size_t i = 0; i < player.size(); ++i)
        player[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const auto playerPath = dir / "parvello-play";
    test::writeBytes(playerPath, player);

    Presentation presentation = oneSlide(photoLike(800, 600), true, "A");
    const Bytes plain = fileBytes(save(presentation, "x.pvs"));
    const auto exe = save(presentation, "x.EXE", SaveOptions{playerPath});
    const Bytes selfRunning = fileBytes(exe);

    ASSERT_EQ(selfRunning.size(), plain.size() + player.size());
    EXPECT_TRUE(std::equal(player.begin(), player.end(), selfRunning.begin()));
    // The expected bytes are the plain file with three numbers raised by the player's 300 bytes:
    // the slide's data position from 12 to 312, the start from 0 to 300, and the table position.
    // Everything else must be identical, so a further position that forgot the shift, or shifted
    // wrongly, would show here.
    Bytes expected = plain;
    const std::size_t end = expected.size();
    const auto table = static_cast<std::size_t>(le32At(plain, end - 10));
    test::putLe32At(expected, table + 25, 12 + 300);
    test::putLe32At(expected, end - 14, 300);
    test::putLe32At(expected, end - 10, static_cast<std::int32_t>(table + 300));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), selfRunning.begin() + 300));
    EXPECT_EQ(presentation.slide(0).dataOffset, 312);

    struct stat info {};
    ASSERT_EQ(::stat(exe.c_str(), &info), 0);
    // A self-running file has to be executable by its owner, which an ordinary newly written file
    // is not.
    EXPECT_TRUE(info.st_mode & S_IXUSR);

    auto opened = OpenPresentationFile(exe, AddSlideSettings{});
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    ASSERT_EQ(opened->count(), 1);
    EXPECT_EQ(opened->slide(0).label, "A");
    EXPECT_EQ(opened->slide(0).width, 800);
}

TEST_F(PresentationFile, CompressedBlockIsAZlibStreamOfABmpFile) {
    Presentation presentation = oneSlide(photoLike(64, 48), false, "");
    const Bytes bytes = fileBytes(save(presentation, "c.pvs"));
    // A zlib header: deflate with a 32 KiB window, no preset dictionary, a valid check value.
    EXPECT_EQ(bytes[12], 0x78);
    EXPECT_EQ(bytes[13] & 0x20, 0);
    EXPECT_EQ((bytes[12] * 256 + bytes[13]) % 31, 0);
    // `dataSize` is valid here because the save above filled it in. The block begins right after
    // the header, as the first one in the file.
    const ByteView block(bytes.data() + 12,
                         static_cast<std::size_t>(presentation.slide(0).dataSize));
    Bytes bmp;
    ASSERT_TRUE(inflateBmpBlock(block, bmp).ok()); // zlib's inflate, as every reader has it
    // A BMP file has 14 bytes of file header and 40 of information header, so more than 54 bytes
    // means there are pixels too, and byte 28 can be read.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(bmp[28], 24); // bits per pixel
    auto stored = decodePicture(bmp);
    ASSERT_TRUE(stored.ok());
    // Compared with the slide as it is after saving, since saving may have reduced its colours.
    EXPECT_EQ(*stored, **presentation.picture(0));
}

TEST_F(PresentationFile, BlackAndWhiteSlidesAreStoredAsOneBitBmp) {
    // A row of 40 one-bit pixels takes 5 bytes, which BMP pads to 8, so a reader that mixes up row
    // length and padding would garble the diagonal pattern.
    Picture mono(40, 30, PixelFormat::Mono1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            mono.setBit(x, y, (x + y) % 3 == 0);
    Presentation presentation = oneSlide(mono, false, "bw");
    const auto path = save(presentation, "bw.pvs");
    const Bytes bytes = fileBytes(path);
    Bytes bmp;
    ASSERT_TRUE(inflateBmpBlock(ByteView(bytes.data() + 12,
                                         static_cast<std::size_t>(presentation.slide(0).dataSize)),
                                bmp)
                    .ok());
    EXPECT_EQ(bmp[28], 1);
    auto opened = OpenPresentationFile(path, AddSlideSettings{});
    ASSERT_TRUE(opened.ok());
    auto picture = opened->picture(0);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(**picture, mono);
}

TEST_F(PresentationFile, LabelLengthsAreWrittenAndReadWhole) {
    // 300 does not fit in one byte, so a length cut to its lowest byte would come back as 44.
    const std::string longLabel(300, 'x');
    Presentation presentation = oneSlide(photoLike(20, 10), true, longLabel);
    ASSERT_TRUE(AddSlideFromView(presentation, photoLike(20, 10), AddSlideSettings{}).ok());
    const auto path = save(presentation, "labels.pvs");
    const Bytes bytes = fileBytes(path);
    auto index = ReadPresentationIndex(path);
    ASSERT_TRUE(index.ok()) << index.error().message;
    const auto t = static_cast<std::size_t>(index->table);
    EXPECT_EQ(le32At(bytes, t + RecordSize), 300);
    // The second entry starts after the first record, its length field and the label: 34 + 4 + 300
    // = 338 bytes behind the table's start.
    const std::size_t second = t + RecordSize + 4 + 300;
    EXPECT_EQ(le32At(bytes, second + RecordSize), 0);
    // No label bytes follow an empty label: the trailer comes next.
    EXPECT_EQ(second + RecordSize + 4 + 14, bytes.size());
    EXPECT_EQ(index->slides[0].label, longLabel);
    EXPECT_EQ(index->slides[1].label, "");
}

TEST_F(PresentationFile, LabelsUseTheCodePageWhenTheyFitAndUtf8Otherwise) {
    Presentation presentation = oneSlide(photoLike(20, 10), true,
                                         "Gr\xC3\xBC\xC3\x9F"
                                         "e");
    ASSERT_TRUE(AddSlideFromView(presentation, photoLike(20, 10), AddSlideSettings{}).ok());
    presentation.slide(1).label = "\xE6\x97\xA5\xE6\x9C\xAC";
    const auto path = save(presentation, "text.pvs");
    const Bytes bytes = fileBytes(path);
    auto index = ReadPresentationIndex(path);
    ASSERT_TRUE(index.ok());
    const auto t = static_cast<std::size_t>(index->table);
    // The stored length counts bytes in the file, not characters or bytes in memory: the first
    // label has 7 bytes as UTF-8 but 5 in the code page. The second stays UTF-8, where its two
    // characters take 6 bytes.
    EXPECT_EQ(le32At(bytes, t + RecordSize), 5);
    EXPECT_EQ(textAt(bytes, t + RecordSize + 4, 5), "Gr\xFC\xDF"
                                                    "e");
    const std::size_t second = t + RecordSize + 4 + 5;
    EXPECT_EQ(le32At(bytes, second + RecordSize), 6);
    EXPECT_EQ(textAt(bytes, second + RecordSize + 4, 6), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(index->slides[0].label, "Gr\xC3\xBC\xC3\x9F"
                                      "e");
    EXPECT_EQ(index->slides[1].label, "\xE6\x97\xA5\xE6\x9C\xAC");
}

TEST_F(PresentationFile, OpenRestoresEverySlideAsSaved) {
    Presentation presentation;
    const Picture pictures[] = {photoLike(800, 600), test::fewColours(333, 222), photoLike(90, 70)};
    for (const Picture& picture : pictures)
        ASSERT_TRUE(AddSlideFromView(presentation, picture, AddSlideSettings{}).ok());
    presentation.slide(0).saveAsJpeg = 1;
    presentation.slide(0).label = "first";
    presentation.slide(1).left = -5;
    presentation.slide(1).top = 17;
    presentation.slide(1).centred = 0;
    presentation.slide(1).duration = 2500;
    presentation.slide(2).label = "third";
    presentation.slide(2).duration = 0;
    const auto path = save(presentation, "trip.pvs");

    std::vector<int> progress;
    auto opened = OpenPresentationFile(path, AddSlideSettings{},
                                       [&](int done, int) { progress.push_back(done); });
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    ASSERT_EQ(opened->count(), 3);
    // Progress is reported once per slide, in rising order, with the number done so far and not an
    // index from 0.
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(opened->slide(i), presentation.slide(i)) << "slide " << i;
    // The thumbnail keeps the proportions of the slide: 800 by 600 scaled by 0.26 gives 208 by
    // 156.
    EXPECT_EQ(opened->thumbnail(0).width(), 208);
    EXPECT_EQ(opened->thumbnail(0).height(), 156);
    // The drawing had few colours and went through the lossless block unchanged.
    auto drawing = opened->picture(1);
    ASSERT_TRUE(drawing.ok());
    EXPECT_EQ(**drawing, pictures[1]);
}

TEST_F(PresentationFile, CompressedSlidesHoldAtMost256Colours) {
    Presentation presentation;
    ASSERT_TRUE(AddSlideFromView(presentation, photoLike(400, 300), AddSlideSettings{}).ok());
    // Shows that there is something to reduce; with a picture of few colours the checks after the
    // save would pass without any reduction.
    ASSERT_GT(countColours(**presentation.picture(0)), 256u);
    const auto path = save(presentation, "photo.pvs");
    // The reduction happened in the slide too, so what is shown is what was saved.
    EXPECT_LE(countColours(**presentation.picture(0)), 256u);
    auto opened = OpenPresentationFile(path, AddSlideSettings{});
    ASSERT_TRUE(opened.ok());
    auto picture = opened->picture(0);
    ASSERT_TRUE(picture.ok());
    EXPECT_LE(countColours(**picture), 256u);
    EXPECT_EQ(**picture, **presentation.picture(0));
}

// Even slides are stored compressed and odd ones as JPEG, so both kinds are covered. The first
// save may reduce the compressed slides in memory, and the second then starts from the reduced
// pictures, so reducing them again must change nothing.
TEST_F(PresentationFile, SavingTwiceGivesTheSameBytes) {
    Presentation presentation;
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(
            AddSlideFromView(presentation, photoLike(120 + i, 90), AddSlideSettings{}).ok());
        presentation.slide(i).saveAsJpeg = i % 2;
        presentation.slide(i).label = "s" + std::to_string(i);
    }
    const Bytes first = fileBytes(save(presentation, "a.pvs"));
    const Bytes second = fileBytes(save(presentation, "b.pvs"));
    EXPECT_EQ(first, second);
}

// A slide saved alone and the same slide saved beside others (reduced on a worker of their own,
// as a restored list of unsaved slides is) give the same picture: the saved bytes depend on the
// slides, not on how their reduction was shared out.
TEST_F(PresentationFile, ASlideReducesAlikeAloneAndAmongOthers) {
    const Picture photo = photoLike(300, 200);
    Presentation alone = oneSlide(photo, false, "");
    (void)save(alone, "alone.pvs");
    Presentation together;
    for (const Picture& picture : {photo, photoLike(410, 240)})
        ASSERT_TRUE(AddSlideFromView(together, picture, AddSlideSettings{}).ok());
    (void)save(together, "together.pvs");
    EXPECT_EQ(**alone.picture(0), **together.picture(0));
}

TEST_F(PresentationFile, AnEmptyPresentationWritesNothing) {
    Presentation presentation;
    // Success here does not mean that a file exists: with no slides the save returns ok and
    // creates none.
    EXPECT_TRUE(SavePresentationFile(presentation, dir / "none.pvs", {}).ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "none.pvs"));
}

// Sets up a file with known contents at the target path before each test. A test that puts other
// files into the folder has to remove them before `expectOldFileKept`, which allows exactly one.
class FailedSave : public PresentationFile {
protected:
    void SetUp() override {
        old = dir / "show.exe";
        test::writeBytes(old, Bytes{'o', 'l', 'd'});
    }
    void expectOldFileKept() {
        EXPECT_EQ(fileBytes(old), (Bytes{'o', 'l', 'd'}));
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
            ++files;
        EXPECT_EQ(files, 1) << "a temporary file was left behind";
    }
    std::filesystem::path old;
};

TEST_F(FailedSave, AMissingPlayerKeepsTheOldFile) {
    Presentation presentation = oneSlide(photoLike(30, 20), true, "A");
    const auto player = dir / "no-such-player";
    const Status saved = SavePresentationFile(presentation, old, SaveOptions{player});
    ASSERT_FALSE(saved.ok());
    // The message names the player that could not be opened, not the target of the save.
    EXPECT_EQ(saved.error().message, "Cannot open file " + player.string());
    expectOldFileKept();
}

TEST_F(FailedSave, AFullDiskKeepsTheOldFile) {
    // A file size limit fails the writes the way a full disk does, even for root.
    const auto player = dir / "player";
    test::writeBytes(player, Bytes(2000, 0x90));
    Presentation presentation = oneSlide(photoLike(300, 200), false, "big");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write returns an error instead, which is what the save has to handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Just the soft limit is lowered, so that it can be raised again afterwards. The player's 2000
    // bytes fit within 4096, which leaves 2096 for the presentation, so the failure comes after
    // the player has been copied.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status result = SavePresentationFile(presentation, old, SaveOptions{player});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal handling are put back before the first check, because a failed
    // ASSERT returns at once and would leave later tests with the small limit. The player is
    // removed as well, so that it isn't counted as a leftover.
    std::signal(SIGXFSZ, previous);
    std::filesystem::remove(player);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find(old.string()), std::string::npos)
        << result.error().message;
    expectOldFileKept();
}

TEST_F(FailedSave, AReadOnlyFolderKeepsTheOldFile) {
    // Root is not held back by the folder's permissions, so the save would succeed and the test
    // could not show anything.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    Presentation presentation = oneSlide(photoLike(30, 20), true, "A");
    const auto pvs = dir / "show.pvs";
    test::writeBytes(pvs, Bytes{'o', 'l', 'd'});
    // The file made by the setup has to go before the folder becomes read-only, or the count of
    // files would be two.
    std::filesystem::remove(old);
    old = pvs;
    // Reading and entering the folder stay allowed, so the old file can still be found; creating a
    // new one beside it cannot succeed.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    const Status saved = SavePresentationFile(presentation, pvs, {});
    // Given back before the checks, since a failed ASSERT would return and leave a folder whose
    // files can't be deleted.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    ASSERT_FALSE(saved.ok());
    // Finding the text at position 0 makes this a test for the beginning of the message; what
    // follows the path is left open.
    EXPECT_EQ(saved.error().message.rfind("Cannot create file " + pvs.string(), 0), 0u);
    expectOldFileKept();
}

} // namespace
} // namespace parvello
