/*
 * Checks how desktop entries are read, written, named and found. The reading functions also serve
 * to check the written entry: its Exec value must lead back to the path it was made from. Unusable
 * input, such as an unclosed quote or a relative path, gives no value instead of a guess.
 */
#include "platform/freedesktop/desktop_entry.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace parvello {
namespace {

struct ExecCase {
    const char* exec;
    std::optional<std::string> program;
};

class ExecProgram : public testing::TestWithParam<ExecCase> {};

TEST_P(ExecProgram, TakesTheFirstArgumentUnquoted) {
    EXPECT_EQ(execProgram(GetParam().exec), GetParam().program);
}

// Quotes and the backslashes inside them are undone, and %% becomes a single percent sign. A blank
// command or a quote that is never closed names no program.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecProgram,
    testing::Values(ExecCase{"parvello %F", "parvello"},
                    ExecCase{"/usr/bin/parvello", "/usr/bin/parvello"},
                    ExecCase{"\"/opt/my apps/parvello\" %F", "/opt/my apps/parvello"},
                    ExecCase{R"("/a\"b\$c\\d" %f)", R"(/a"b$c\d)"},
                    ExecCase{"\"/x/100%%\" %U", "/x/100%"}, ExecCase{"  ", std::nullopt},
                    ExecCase{"\"/never/closed %F", std::nullopt}));

TEST(DesktopEntry, ValueComesFromTheDesktopEntryGroupWithEscapesUndone) {
    // The Exec of the action group comes first and must be passed over. Of the four backslashes in
    // the file two are left, and \s becomes a space: only the escapes of the file format are
    // undone here, and the quoting of the command stays for execProgram.
    const char* text = "[Desktop Action x]\nExec=other\n[Desktop Entry]\nName=A\n"
                       "Exec = \"/a\\\\\\\\b\\sc\" %F\n";
    EXPECT_EQ(desktopEntryValue(text, "Exec"), "\"/a\\\\b c\" %F");
    EXPECT_EQ(desktopEntryValue(text, "Icon"), std::nullopt);
}

TEST(DesktopEntry, OwnEntryStartsThisPathWhateverItHolds) {
    // The second path has a space, dollar sign, backquote, quote, backslash and percent sign, each
    // of which needs care in an Exec line.
    for (const std::string path : {"/usr/bin/parvello", "/home/a b/$x`y\"z\\w/100%/parvello"}) {
        const auto entry = programDesktopEntry(path, {"image/gif", "image/png"});
        ASSERT_TRUE(entry) << path;
        const auto exec = desktopEntryValue(*entry, "Exec");
        ASSERT_TRUE(exec);
        EXPECT_EQ(execProgram(*exec), path);
        EXPECT_TRUE(exec->ends_with(" %f"));
        EXPECT_EQ(desktopEntryValue(*entry, "TryExec"), path);
        EXPECT_EQ(desktopEntryValue(*entry, "Name"), "Parvello");
        // It claims the types it is given and stays out of the menus.
        EXPECT_EQ(desktopEntryValue(*entry, "MimeType"), "image/gif;image/png;");
        EXPECT_EQ(desktopEntryValue(*entry, "NoDisplay"), "true");
    }
    // A line break can't stand in a one-line value, and a relative path would depend on the folder
    // it is started from.
    EXPECT_FALSE(programDesktopEntry("/bin/new\nline", {"image/gif"}));
    EXPECT_FALSE(programDesktopEntry("relative/parvello", {"image/gif"}));
}

TEST(DesktopEntry, EachCopyHasAnIdOfItsOwnBesideTheInstalledOne) {
    // The id depends on the path alone, so the same copy finds its entry again later. It serves as
    // a file name too, hence no slash.
    const std::string a = copyDesktopId("/home/a/build/parvello");
    EXPECT_EQ(a, copyDesktopId("/home/a/build/parvello"));
    EXPECT_NE(a, copyDesktopId("/home/b/build/parvello"));
    EXPECT_NE(a, ProgramDesktopId);
    EXPECT_TRUE(a.starts_with("io.github.parvello.Parvello.Copy"));
    EXPECT_TRUE(a.ends_with(".desktop"));
    EXPECT_EQ(a.find('/'), std::string::npos);
}

TEST(DesktopEntry, FoundInTheUsersFolderFirstAndThroughDashes) {
    test::TempDir dir;
    XdgFolders folders;
    folders.dataHome = dir / "home";
    folders.dataDirs = {dir / "system"};
    for (const auto& file :
         {dir / "home/applications/kde/foo.desktop", dir / "system/applications/a.desktop",
          dir / "home/applications/a.desktop"}) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "[Desktop Entry]\n";
    }
    EXPECT_EQ(findDesktopEntry(folders, "a.desktop"), dir / "home/applications/a.desktop");
    // The dash in the id stands for a subfolder, so kde-foo.desktop is found as kde/foo.desktop.
    EXPECT_EQ(findDesktopEntry(folders, "kde-foo.desktop"),
              dir / "home/applications/kde/foo.desktop");
    EXPECT_EQ(findDesktopEntry(folders, "none.desktop"), std::nullopt);
    // Joined to the applications folder, this would reach a file that exists, so it is the id
    // itself that is refused.
    EXPECT_EQ(findDesktopEntry(folders, "../applications/a.desktop"), std::nullopt);
}

} // namespace
} // namespace parvello
