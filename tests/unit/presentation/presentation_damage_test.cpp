/*
 * Feeds broken presentation files to the reader and checks that they fail with a message that
 * tells what is wrong and in which file. The files are composed in memory from two valid slides or
 * come from a shared list, where each entry says whether the index already fails or just the full
 * open. The first test opens the undamaged composition, since the failures mean little unless that
 * one opens. The last tests cover unusual input that must still be read: odd flag bytes, a
 * negative label length and a player in front of the slides.
 */
#include "damaged_files.h"
#include "presentation/presentation_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

TEST(DamagedPresentation, TheComposedFileIsSound) {
    const Bytes valid = test::composePresentation(test::validSlides());
    auto reader = PresentationReader::fromBytes(valid, "valid.pvs");
    ASSERT_TRUE(reader.ok()) << reader.error().message;
    auto opened = OpenPresentation(*reader, AddSlideSettings{});
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(opened->count(), 2);
    EXPECT_EQ(opened->slide(1).label, "B");
}

class EachDamagedFile : public testing::TestWithParam<test::DamagedFile> {};

// A file whose index fails must be refused both from disk and from memory, and the test ends
// there. Otherwise the index has to read well, and the failure must come from the full open, with
// the path in its message.
TEST_P(EachDamagedFile, FailsWithAMessageNamingTheProblem) {
    const test::DamagedFile& file = GetParam();
    test::TempDir dir;
    const auto path = dir / (file.name + ".pvs");
    test::writeBytes(path, file.bytes);

    auto reader = PresentationReader::open(path);
    if (file.indexFails) {
        ASSERT_FALSE(reader.ok());
        EXPECT_NE(reader.error().message.find(file.message), std::string::npos)
            << reader.error().message;
        EXPECT_FALSE(ReadPresentationIndex(file.bytes, "memory").ok());
        return;
    }
    ASSERT_TRUE(reader.ok()) << reader.error().message;
    auto opened = OpenPresentationFile(path, AddSlideSettings{});
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().message.find(file.message), std::string::npos)
        << opened.error().message;
    EXPECT_NE(opened.error().message.find(path.string()), std::string::npos)
        << opened.error().message;
}

INSTANTIATE_TEST_SUITE_P(Files, EachDamagedFile, testing::ValuesIn(test::damagedFiles()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest allows just letters, digits and underscores in the names
                             // of parameterised tests, so the hyphens in the file names have to
                             // go.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(DamagedPresentation, DamageMessagesNameTheFile) {
    for (const test::DamagedFile& file : test::damagedFiles()) {
        auto index = ReadPresentationIndex(file.bytes, "named.pvs");
        // These two messages are fixed texts without a file name; the test below compares them
        // whole.
        if (!index.ok() && file.message != "The file isn't PVS" &&
            file.message != "The file is empty") {
            EXPECT_NE(index.error().message.find("named.pvs"), std::string::npos)
                << file.name << ": " << index.error().message;
        }
    }
}

TEST(DamagedPresentation, TheTwoPlainMessagesAreExact) {
    for (const test::DamagedFile& file : test::damagedFiles()) {
        if (file.message != "The file isn't PVS" && file.message != "The file is empty")
            continue;
        auto index = ReadPresentationIndex(file.bytes, "x.pvs");
        ASSERT_FALSE(index.ok()) << file.name;
        EXPECT_EQ(index.error().message, file.message);
    }
}

TEST(DamagedPresentation, AnyNonZeroFlagMeansJpeg) {
    // Older writers stored booleans as any non-zero byte.
    std::vector<test::RawSlide> slides = test::validSlides();
    slides[0].record.saveAsJpeg = 0xFF;
    slides[0].record.centred = 7;
    const Bytes file = test::composePresentation(std::move(slides));
    auto reader = PresentationReader::fromBytes(file, "flags.pvs");
    ASSERT_TRUE(reader.ok()) << reader.error().message;
    // The index keeps the byte as stored, while opening turns any non-zero value into 1: 0xFF and
    // 7 both become 1 below.
    EXPECT_EQ(reader->index().slides[0].saveAsJpeg, 0xFF);
    auto opened = OpenPresentation(*reader, AddSlideSettings{});
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(opened->slide(0).saveAsJpeg, 1);
    EXPECT_EQ(opened->slide(0).centred, 1);
}

TEST(DamagedPresentation, ANegativeLabelLengthIsAnEmptyLabel) {
    std::vector<test::RawSlide> slides = test::validSlides();
    Bytes file = test::composePresentation(std::move(slides));
    const test::Positions at = test::positionsOf(file);
    // The label length follows directly after the fixed-size record of the entry, so this
    // overwrites the length 1 of label "A".
    test::putLe32At(file, at.entry(0, file) + layout::RecordSize, -1);
    // The label "A" that followed is now read as the start of the next entry, so move it away:
    // the first entry's label bytes are dropped from the file.
    const std::size_t labelAt = at.entry(0, file) + layout::MinEntrySize;
    // The dropped byte lies behind the start of the table, so the table position kept in the
    // trailer stays right. The second entry and the trailer just move up by one.
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(labelAt),
               file.begin() + static_cast<std::ptrdiff_t>(labelAt + 1));
    auto index = ReadPresentationIndex(file, "negative.pvs");
    ASSERT_TRUE(index.ok()) << index.error().message;
    EXPECT_EQ(index->slides[0].label, "");
    EXPECT_EQ(index->slides[1].label, "B");
}

TEST(DamagedPresentation, ASelfRunningFileIsReadThroughItsTrailer) {
    const Bytes player(777, 0xCC);
    const Bytes file = test::composePresentation(test::validSlides(), player);
    auto index = ReadPresentationIndex(file, "show.exe");
    ASSERT_TRUE(index.ok()) << index.error().message;
    // The start equals the player's size, and positions count from the beginning of the whole
    // file: the first picture follows the 12-byte header at 777 + 12 = 789.
    EXPECT_EQ(index->start, 777);
    EXPECT_EQ(index->slides[0].dataOffset, 777 + 12);
}

} // namespace
} // namespace parvello
