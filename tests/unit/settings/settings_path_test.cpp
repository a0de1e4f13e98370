/*
 * Checks where the settings file is placed: beside the program if a file is already there, else
 * under the config home, else under .config in the home folder, and an error when neither folder
 * is known. The fixture puts all three places under one temporary folder, and each of its tests
 * alters only the part it is about. The last test asks the running process for its real location.
 */
#include "settings/settings_path.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace parvello {
namespace {

namespace fs = std::filesystem;

class SettingsPathTest : public testing::Test {
protected:
    test::TempDir dir;
    SettingsLocation location{dir / "bin" / "parvello", (dir / "xdg").string(),
                              (dir / "home").string()};

    // Only the program's folder is created, so a path is returned even though the config folders
    // do not exist.
    void SetUp() override { fs::create_directories(dir / "bin"); }
};

TEST_F(SettingsPathTest, ConfigHomeWhenNothingBesideTheProgram) {
    const Result<fs::path> path = settingsFilePath(location);
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(*path, dir / "xdg" / "parvello" / "parvello.ini");
}

TEST_F(SettingsPathTest, FileBesideTheProgramWins) {
    std::ofstream(dir / "bin" / "parvello.ini") << "[Startup]\nshow=0\n";
    const Result<fs::path> path = settingsFilePath(location);
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(*path, dir / "bin" / "parvello.ini");
}

TEST_F(SettingsPathTest, FolderBesideTheProgramDoesNotCount) {
    // Existence alone is not enough; a folder of that name could not hold settings, so the search
    // goes on.
    fs::create_directory(dir / "bin" / "parvello.ini");
    const Result<fs::path> path = settingsFilePath(location);
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(*path, dir / "xdg" / "parvello" / "parvello.ini");
}

TEST_F(SettingsPathTest, HomeConfigWhenConfigHomeIsUnsetOrRelative) {
    // A relative config home would depend on the working directory, so it is treated like an unset
    // one.
    for (const char* configHome : {"", "relative/config"}) {
        location.xdgConfigHome = configHome;
        const Result<fs::path> path = settingsFilePath(location);
        ASSERT_TRUE(path.ok());
        EXPECT_EQ(*path, dir / "home" / ".config" / "parvello" / "parvello.ini");
    }
}

TEST_F(SettingsPathTest, UnknownProgramUsesTheConfigFolder) {
    // Without a program path there is no folder to look beside, so that step is passed over and is
    // no error.
    location.executable.clear();
    const Result<fs::path> path = settingsFilePath(location);
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(*path, dir / "xdg" / "parvello" / "parvello.ini");
}

TEST_F(SettingsPathTest, NoFolderAtAllIsAnError) {
    location.xdgConfigHome.clear();
    location.home.clear();
    EXPECT_FALSE(settingsFilePath(location).ok());
}

TEST(CurrentSettingsLocation, FindsThisProgram) {
    const SettingsLocation location = currentSettingsLocation();
    EXPECT_TRUE(location.executable.is_absolute());
    // Tied to the name of the test binary; renaming that means changing this line.
    EXPECT_EQ(location.executable.filename(), "parvello_unit_settings");
    EXPECT_FALSE(location.home.empty());
}

} // namespace
} // namespace parvello
