/*
 * Checks the folder that holds files for mailing: where it is placed, that it is made private to
 * the user, and which files the clean-up removes. Everything but the choice of the path is tried
 * on real files in a temporary folder.
 */
#include "output/mail/mail_folder.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace parvello {
namespace {

namespace fs = std::filesystem;

TEST(MailFolder, RuntimeFolderFirstThenTheCache) {
    EXPECT_EQ(mailFolderPath("/run/user/1000", "/c", "/home/a"),
              "/run/user/1000/parvello/MySentitems");
    EXPECT_EQ(mailFolderPath("", "/c", "/home/a"), "/c/parvello/MySentitems");
    // A path that is not absolute counts as not set, so both are passed over and the home folder
    // decides. With nothing to go by the result is empty.
    EXPECT_EQ(mailFolderPath("relative", "also", "/home/a"), "/home/a/.cache/parvello/MySentitems");
    EXPECT_EQ(mailFolderPath("", "", ""), fs::path());
}

int mode(const fs::path& path) {
    struct stat info {};
    // lstat does not follow links, so a link in place of the folder would show its own mode.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

TEST(MailFolder, MadePrivateAndLinksRefused) {
    test::TempDir dir;
    // None of the three levels exists yet; the last two must both come out as 0700.
    const fs::path folder = dir / "run" / "parvello" / MailFolderName;
    ASSERT_TRUE(ensurePrivateFolder(folder).ok());
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(folder.parent_path()), 0700);

    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(ensurePrivateFolder(folder).ok());
    EXPECT_EQ(mode(folder), 0700) << "others lose their access";

    // Someone put a link where our folder goes: nothing is written through it.
    const fs::path planted = dir / "other" / "parvello" / MailFolderName;
    fs::create_directories(planted.parent_path());
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", planted);
    const Status refused = ensurePrivateFolder(planted);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("is a link"), std::string::npos);

    // A plain file where a parent folder should be makes creation fail, and a relative path is
    // refused as well.
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(ensurePrivateFolder(dir / "file" / "parvello" / MailFolderName).ok());
    EXPECT_FALSE(ensurePrivateFolder("relative/MySentitems").ok());
}

TEST(MailFolder, OldFilesGoNewOnesStay) {
    test::TempDir dir;
    const fs::path folder = dir.path();
    for (const char* name : {"old.jpg", "new.png", ".hidden"})
        std::ofstream(folder / name) << name;
    fs::create_directory(folder / "sub");
    // Two days are meant to lie beyond MailFileLifetime. The hidden file is made just as old, so
    // it survives for its leading dot and not for its age.
    const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(folder / "old.jpg", twoDaysAgo);
    fs::last_write_time(folder / ".hidden", twoDaysAgo);

    ASSERT_TRUE(deleteMailFilesOlderThan(folder, MailFileLifetime).ok());
    EXPECT_FALSE(fs::exists(folder / "old.jpg"));
    EXPECT_TRUE(fs::exists(folder / "new.png"));
    EXPECT_TRUE(fs::exists(folder / ".hidden"));

    // Without an age limit the new file goes too, but hidden files and subfolders still stay.
    ASSERT_TRUE(deleteMailFiles(folder).ok());
    EXPECT_FALSE(fs::exists(folder / "new.png"));
    EXPECT_TRUE(fs::exists(folder / ".hidden"));
    EXPECT_TRUE(fs::exists(folder / "sub"));
    EXPECT_TRUE(deleteMailFiles(dir / "missing").ok()) << "no folder, nothing to do";
}

} // namespace
} // namespace parvello
