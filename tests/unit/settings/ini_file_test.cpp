/*
 * Exercises IniFile on a real folder: what a read returns when the file is missing, unreadable,
 * too large or not a file at all, and what a write leaves on disk. Writes are judged from outside
 * by the text, the permission bits, the inode number and the number of folder entries, which would
 * reveal a leftover temporary file. A refused write has to leave the old content in place. The
 * permission tests hand the file and folder to ordinaryUser and do the access inside
 * runAsOrdinaryUser.
 */
#include "settings/ini_file.h"
#include "as_other_user.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text is in the file when this
// returns.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Drops the file type and keeps the permission, set-id and sticky bits. If stat fails, the zeroed
// struct gives 0, which none of the tests expects.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Counts direct children, dot files included, without descending into subfolders.
std::size_t entryCount(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Comments and Windows line endings make any rewriting beyond the one key visible. Presentation is
// last, so a key added to it lands at the end of the text.
const char* const kHandWritten = "; kept by hand\r\n"
                                 "[TfrmDesign]\r\n"
                                 "spcol_Value=3\r\n"
                                 "\r\n"
                                 "[Presentation]\r\n"
                                 "Duration=100\r\n"
                                 "; JPEG for everything\r\n"
                                 "Saveasjpeg=1\r\n";

class IniFileTest : public testing::Test {
protected:
    test::TempDir dir;
    fs::path path = dir / "parvello.ini";
    // Built from path, so it must be declared after it.
    std::string failure = "Unable to write to " + path.string();
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreated) {
    const IniFile file(path);
    EXPECT_EQ(file.readString("Files", "Opendir", "/default"), "/default");
    // A read must not create missing parent folders either.
    const IniFile deeper(dir / "no" / "such" / "parvello.ini");
    EXPECT_EQ(deeper.readString("Files", "Opendir", ""), "");
    EXPECT_EQ(entryCount(dir.path()), 0u);
}

TEST_F(IniFileTest, FirstWriteCreatesPrivateFoldersAndFile) {
    const fs::path nested = dir / "config" / "parvello" / "parvello.ini";
    IniFile file(nested);
    ASSERT_TRUE(file.writeString("Files", "Opendir", "/home/ann").ok());
    EXPECT_EQ(readFile(nested), "[Files]\nOpendir=/home/ann\n");
    // Both folder levels are created by the write, and they are open to their owner alone, as is
    // the file.
    EXPECT_EQ(modeOf(dir / "config"), 0700u);
    EXPECT_EQ(modeOf(dir / "config" / "parvello"), 0700u);
    EXPECT_EQ(modeOf(nested), 0600u);
    EXPECT_EQ(file.readString("files", "opendir", ""), "/home/ann");
}

TEST_F(IniFileTest, WriteKeepsEverythingElseAndLeavesNoTemporaryFile) {
    writeFile(path, kHandWritten);
    ::chmod(path.c_str(), 0644);
    IniFile file(path);
    ASSERT_TRUE(file.writeString("PRESENTATION", "duration", "250").ok());
    ASSERT_TRUE(file.writeString("Presentation", "Shrink", "1").ok());
    ASSERT_TRUE(file.writeString("Capture", "Tool", "3").ok());

    std::string expected = kHandWritten;
    // The old line is 12 characters long without its break.
    expected.replace(expected.find("Duration=100"), 12, "Duration=250");
    expected += "Shrink=1\r\n\r\n[Capture]\r\nTool=3\r\n";
    EXPECT_EQ(readFile(path), expected);
    // A new file would get 0600, so 0644 shows that a rewrite carries over the mode of the file it
    // replaces.
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(entryCount(dir.path()), 1u);
    EXPECT_EQ(file.readString("tfrmdesign", "SPCOL_VALUE", ""), "3");
}

TEST_F(IniFileTest, WriteOfTheSameValueLeavesTheFileAlone) {
    writeFile(path, kHandWritten);
    // A write puts a new file in place of the old one, which changes the inode number. The same
    // number therefore proves that nothing was replaced, and the later write of 101 shows that the
    // probe does notice a replacement.
    const auto inode = [&] {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_ino;
    };
    const ino_t before = inode();
    IniFile file(path);
    ASSERT_TRUE(file.writeString("presentation", "DURATION", "100").ok());
    EXPECT_EQ(inode(), before);
    ASSERT_TRUE(file.writeString("Presentation", "Duration", "101").ok());
    EXPECT_NE(inode(), before);
}

TEST_F(IniFileTest, EachReadSeesTheFileAsItIsNow) {
    // Made before the file exists and kept across two outside changes, so content cached at
    // construction or at the first read would fail here.
    const IniFile file(path);
    writeFile(path, "[a]\nk=1\n");
    EXPECT_EQ(file.readString("a", "k", ""), "1");
    writeFile(path, "[a]\nk=2\n");
    EXPECT_EQ(file.readString("a", "k", ""), "2");
}

TEST_F(IniFileTest, LongValueReadsBackAs2048Characters) {
    IniFile file(path);
    const std::string value(3000, 'x');
    ASSERT_TRUE(file.writeString("Files", "Opendir", value).ok());
    EXPECT_NE(readFile(path).find(value), std::string::npos);
    EXPECT_EQ(file.readString("Files", "Opendir", ""), std::string(2048, 'x'));
}

TEST_F(IniFileTest, ReadOnlyFolderFailsAndKeepsTheOldFile) {
    writeFile(path, kHandWritten);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    // A group of -1 leaves the group as it is. Without root this gives the file to its present
    // owner, which changes nothing.
    ASSERT_EQ(::chown(path.c_str(), test::ordinaryUser(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chown(dir.path().c_str(), test::ordinaryUser(), static_cast<gid_t>(-1)), 0);
    ::chmod(dir.path().c_str(), 0555);

    // For root the lambda runs in a forked child, where a failed EXPECT would be lost to this
    // process. It therefore uses none and reports through its result alone.
    const bool failedAsExpected = test::runAsOrdinaryUser([&] {
        IniFile file(path);
        const Status status = file.writeString("Presentation", "Duration", "999");
        return !status.ok() && status.error().message == failure;
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(failedAsExpected);
    EXPECT_EQ(readFile(path), kHandWritten);
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

// Mode 0200 lets the owner write but not read, and the folder stays writable, so a replacement
// would succeed. Treating the unreadable file as empty would then lose everything written by hand.
TEST_F(IniFileTest, UnreadableFileIsNotReplaced) {
    writeFile(path, kHandWritten);
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(::chown(path.c_str(), test::ordinaryUser(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chown(dir.path().c_str(), test::ordinaryUser(), static_cast<gid_t>(-1)), 0);
    ::chmod(path.c_str(), 0200);

    const bool failedAsExpected = test::runAsOrdinaryUser([&] {
        IniFile file(path);
        const Status status = file.writeString("Presentation", "Duration", "999");
        return file.readString("Presentation", "Duration", "none") == "none" && !status.ok() &&
               status.error().message == failure;
    });
    ::chmod(path.c_str(), 0600);
    EXPECT_TRUE(failedAsExpected);
    EXPECT_EQ(readFile(path), kHandWritten);
}

// A folder at the path reads as no settings, and a write must fail without removing it or leaving
// a temporary file beside it.
TEST_F(IniFileTest, FolderInPlaceOfTheFile) {
    fs::create_directory(path);
    IniFile file(path);
    EXPECT_EQ(file.readString("Files", "Opendir", "/default"), "/default");
    const Status status = file.writeString("Files", "Opendir", "/x");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, failure);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

// An ordinary open of a pipe waits for the other end, so a mistake here would hang the test
// instead of failing it.
TEST_F(IniFileTest, PipeInPlaceOfTheFileDoesNotBlock) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    IniFile file(path);
    EXPECT_EQ(file.readString("Files", "Opendir", "/default"), "/default");
    EXPECT_FALSE(file.writeString("Files", "Opendir", "/x").ok());
}

TEST_F(IniFileTest, OversizedFileIsNeitherReadNorReplaced) {
    // The text is 19 bytes over the limit, and Opendir stands at the front, so reading only the
    // permitted part would find /x and fail the test.
    const std::string huge = "[Files]\nOpendir=/x\n" + std::string(IniFile::MaxFileSize, ';');
    writeFile(path, huge);
    IniFile file(path);
    EXPECT_EQ(file.readString("Files", "Opendir", "/default"), "/default");
    EXPECT_FALSE(file.writeString("Files", "Opendir", "/y").ok());
    EXPECT_EQ(fs::file_size(path), huge.size());
}

// Replacing the link itself would leave an ordinary file at path and the old text in the linked
// one.
TEST_F(IniFileTest, LinkedFileIsWrittenThrough) {
    fs::create_directory(dir / "dotfiles");
    const fs::path real = dir / "dotfiles" / "parvello.ini";
    writeFile(real, "[Files]\nOpendir=/a\n");
    fs::create_symlink(real, path);
    IniFile file(path);
    ASSERT_TRUE(file.writeString("Files", "Opendir", "/b").ok());
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readFile(real), "[Files]\nOpendir=/b\n");
}

TEST_F(IniFileTest, ValueWithALineBreakIsRefusedAndChangesNothing) {
    writeFile(path, kHandWritten);
    IniFile file(path);
    // Stored as it is, this value would add a Capture section with Tool=0 to the file.
    const Status status = file.writeString("Files", "Opendir", "/a\n[Capture]\nTool=0");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, failure);
    EXPECT_EQ(readFile(path), kHandWritten);
}

} // namespace
} // namespace parvello
