// Reading and writing picture files: errors name the file, and a failed write leaves the old
// file as it was.

#include "patterns.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;

// Writes and reads real files in a temporary folder and checks both the outcome and what is left
// on disk. Broken or misnamed input is placed with writeFileAtomically, which takes raw bytes,
// while writePictureFile is the path under test for encoding and saving. Error texts are searched
// for the path and a key word with this helper, so their exact wording may change.
bool mentions(const std::string& message, const std::string& words) {
    return message.find(words) != std::string::npos;
}

TEST(PictureFileTest, ReadErrorsNameTheFileAndTheReason) {
    TempDir dir;
    const auto broken = dir / "broken.bmp";
    // The first two bytes are the BMP signature, so the format is recognised and the failure comes
    // from the missing header.
    ASSERT_TRUE(writeFileAtomically(broken, Bytes{'B', 'M', 1, 2, 3}));
    auto read = readPictureFile(broken);
    ASSERT_FALSE(read);
    EXPECT_TRUE(mentions(read.error().message, broken.string())) << read.error().message;
    EXPECT_TRUE(mentions(read.error().message, "truncated")) << read.error().message;

    const auto missing = dir / "missing.png";
    read = readPictureFile(missing);
    ASSERT_FALSE(read);
    EXPECT_TRUE(mentions(read.error().message, missing.string())) << read.error().message;

    const auto unknown = dir / "notes.txt";
    ASSERT_TRUE(writeFileAtomically(unknown, Bytes{'h', 'e', 'l', 'l', 'o'}));
    read = readPictureFile(unknown);
    ASSERT_FALSE(read);
    EXPECT_TRUE(mentions(read.error().message, "not recognised")) << read.error().message;
}

TEST(PictureFileTest, ContentDecidesOverTheExtension) {
    TempDir dir;
    auto png = encodePicture(colourPattern(), ImageFormat::Png);
    ASSERT_TRUE(png);
    const auto misnamed = dir / "really_a_png.bmp";
    ASSERT_TRUE(writeFileAtomically(misnamed, *png));
    auto read = readPictureFile(misnamed);
    ASSERT_TRUE(read) << read.error().message;
    // PNG is lossless, so the pixels can be compared exactly.
    EXPECT_EQ(*read, colourPattern());
}

TEST(PictureFileTest, FormatsWithoutWriterAreRefusedByName) {
    TempDir dir;
    for (const char* name : {"icon.ico", "cursor.cur", "picture.xyz"}) {
        const auto path = dir / name;
        const Status written = writePictureFile(path, colourPattern());
        ASSERT_FALSE(written) << name;
        EXPECT_TRUE(mentions(written.error().message, path.string())) << written.error().message;
        // A refused format must not leave even an empty file at the path.
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST(PictureFileTest, FailedWriteKeepsTheOldFileAndLeavesNoScraps) {
    TempDir dir;
    const auto path = dir / "slide.png";
    ASSERT_TRUE(writePictureFile(path, colourPattern()));
    const Bytes before = readData(path);
    // An empty picture cannot be encoded, which makes the write fail while a good file already
    // exists.
    const Status failed = writePictureFile(path, Picture());
    ASSERT_FALSE(failed);
    EXPECT_EQ(readData(path), before);
    // The one entry is the old picture; a forgotten temporary file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // The parent folder does not exist, and the message has to name the path the caller gave.
    const auto nowhere = dir / "no such folder" / "slide.png";
    const Status unwritable = writePictureFile(nowhere, colourPattern());
    ASSERT_FALSE(unwritable);
    EXPECT_TRUE(mentions(unwritable.error().message, nowhere.string()))
        << unwritable.error().message;
}

TEST(PictureFileTest, WrittenFilesGetTheUsualPermissions) {
    TempDir dir;
    const auto path = dir / "shared.bmp";
    // The mask belongs to the whole process, so it is put back right after the write, before an
    // assertion can leave the test. With 022 the usual 0666 becomes 0644.
    const mode_t mask = ::umask(022);
    const Status written = writePictureFile(path, colourPattern());
    ::umask(mask);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mode also carries the file type, which the mask 0777 removes.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

} // namespace
} // namespace parvello::test
