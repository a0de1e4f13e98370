// Associations in a private set of XDG folders, read back with xdg-mime as the desktop reads them.

#include "platform/freedesktop/desktop_entry.h"
#include "platform/freedesktop/freedesktop_associations.h"
#include "platform/freedesktop/text_file.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace parvello {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders as needed. The stream is a temporary that closes before the mode is
// set, and the mode replaces whatever the umask had left.
void writeFile(const fs::path& path, const std::string& text, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

// A file that can't be read comes back as a marker text, so a failed comparison prints it instead
// of the test ending on an empty result.
std::string fileText(const fs::path& path) {
    auto text = readTextFile(path);
    return text ? *text : std::string("<missing>");
}

// Sets up a small desktop in a temporary folder: user and system folders for settings and data, a
// program file and a rival viewer. Tests change associations through the store, then compare the
// raw list file with what xdg-mime answers, so that both the exact text and its meaning are
// checked.
class FileAssociations : public testing::Test {
protected:
    FileAssociations() {
        folders.configHome = dir / "config";
        folders.configDirs = {dir / "etc"};
        folders.dataHome = dir / "data";
        folders.dataDirs = {dir / "share"};
        // The program's own folder is not on this path, so a bare command name doesn't lead to it
        // unless a test changes the path.
        folders.searchPath = {"/usr/bin", "/bin"};
        writeFile(program, "#!/bin/sh\n", fs::perms(0755));
        // Another installed viewer, the system's default for PNG.
        writeFile(dir / "share/applications/viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
                  "MimeType=image/png;image/gif;\n");
        writeFile(dir / "etc/mimeapps.list", "[Default Applications]\nimage/png=viewer.desktop;\n");
    }

    FreedesktopAssociations associations() {
        // The callback only notes which folders were to be refreshed. It holds a pointer to the
        // fixture, so the store must not outlive the test.
        return FreedesktopAssociations(
            folders, program, [this](const fs::path& folder) { refreshed.push_back(folder); });
    }

    // What `xdg-mime query default` answers in these folders, outside any desktop session.
    std::string xdgMimeDefault(const std::string& mimeType) {
        // This is the child's whole environment. Nothing is inherited, so the desktop session and
        // the real settings of whoever runs the tests can't change the answer.
        const std::vector<std::string> environment = {
            "PATH=/usr/bin:/bin",
            "HOME=" + (dir / "home").string(),
            "XDG_CONFIG_HOME=" + folders.configHome.string(),
            "XDG_CONFIG_DIRS=" + (dir / "etc").string(),
            "XDG_DATA_HOME=" + folders.dataHome.string(),
            "XDG_DATA_DIRS=" + (dir / "share").string(),
        };
        // The child takes a list of pointers that ends in null. They point into the strings above,
        // which must stay alive and unchanged until it has started.
        std::vector<char*> envp;
        for (const auto& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        // The arguments must be writable, so they are local strings and not literals. The local
        // program hides the fixture's member of that name.
        std::string program = "xdg-mime", query = "query", what = "default", type = mimeType;
        char* argv[] = {program.data(), query.data(), what.data(), type.data(), nullptr};

        int pipeEnds[2];
        // Both ends close by themselves when the child starts its program. Only the copy made on
        // descriptor 1 below stays open there, and it becomes the standard output.
        EXPECT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        pid_t pid = 0;
        const int spawned = ::posix_spawnp(&pid, "xdg-mime", &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        std::string output;
        char buffer[256];
        // Reading ends when no write end is left open, so the parent has to close its own first or
        // this would wait forever. The output is read before waiting for the child, which could
        // otherwise block on a full pipe.
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(got));
        ::close(pipeEnds[0]);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        return output;
    }

    // The program path below is built from dir, so dir has to be declared first.
    test::TempDir dir;
    XdgFolders folders;
    fs::path program = dir / "bin/parvello";
    std::vector<fs::path> refreshed;
};

// The system list gives PNG to the other viewer and BMP to nobody, and neither may count as ours.
TEST_F(FileAssociations, NothingIsOursOnAFreshSystem) {
    auto store = associations();
    EXPECT_FALSE(store.isAssociated("image/png"));
    EXPECT_FALSE(store.isAssociated("image/bmp"));
    EXPECT_EQ(xdgMimeDefault("image/png"), "viewer.desktop");
}

TEST_F(FileAssociations, TickingTakesTheTypeOverAndUntickingGivesItBack) {
    auto store = associations();
    ASSERT_TRUE(store.apply({{"image/png", AssociationChange::Associate}}));
    EXPECT_TRUE(store.isAssociated("image/png"));
    EXPECT_FALSE(store.isAssociated("image/gif"));
    EXPECT_EQ(xdgMimeDefault("image/png"), copyDesktopId(program));
    // Not installed, the program wrote an entry of its own, which starts this very file and
    // claims the ticked type alone.
    const auto entry = fileText(folders.userApplications() / copyDesktopId(program));
    EXPECT_EQ(execProgram(desktopEntryValue(entry, "Exec").value_or("")), program.string());
    EXPECT_EQ(desktopEntryValue(entry, "MimeType"), "image/png;");
    // Writing one entry asks for one refresh, of the user's applications folder.
    EXPECT_EQ(refreshed, std::vector<fs::path>{folders.userApplications()});

    ASSERT_TRUE(store.apply({{"image/png", AssociationChange::Remove}}));
    EXPECT_FALSE(store.isAssociated("image/png"));
    EXPECT_EQ(xdgMimeDefault("image/png"), "viewer.desktop");
    // Removing takes out our lines but leaves the empty groups and the list file. The entry we
    // wrote goes too, since no type uses it any more.
    EXPECT_EQ(fileText(folders.userMimeAppsList()), "[Default Applications]\n\n"
                                                    "[Added Associations]\n");
    EXPECT_FALSE(fs::exists(folders.userApplications() / copyDesktopId(program)));
}

TEST_F(FileAssociations, OtherProgramsChoicesStay) {
    // PNG appears in all three groups, and our own id is among the removed associations, as if the
    // user had once turned us down.
    writeFile(folders.userMimeAppsList(),
              "[Default Applications]\nimage/gif=viewer.desktop;\nimage/png=viewer.desktop;\n"
              "[Added Associations]\nimage/png=viewer.desktop;\n"
              "[Removed Associations]\nimage/png=" +
                  copyDesktopId(program) + ";other;\n");
    auto store = associations();
    ASSERT_TRUE(store.apply({{"image/png", AssociationChange::Associate},
                             {"image/bmp", AssociationChange::Associate}}));
    const std::string ours = copyDesktopId(program);
    // We replace the viewer as the default, go ahead of it in the added list and leave the removed
    // list, where our id would contradict the new choice. The GIF line and the entry called other
    // are kept as they were.
    EXPECT_EQ(fileText(folders.userMimeAppsList()),
              "[Default Applications]\nimage/gif=viewer.desktop;\nimage/png=" + ours +
                  ";\nimage/bmp=" + ours + ";\n[Added Associations]\nimage/png=" + ours +
                  ";viewer.desktop;\nimage/bmp=" + ours +
                  ";\n[Removed Associations]\n"
                  "image/png=other;\n");
    EXPECT_EQ(xdgMimeDefault("image/gif"), "viewer.desktop");
    EXPECT_EQ(xdgMimeDefault("image/bmp"), ours);

    ASSERT_TRUE(store.apply({{"image/png", AssociationChange::Remove}}));
    // Only our id goes for PNG. Its default line had nothing else in it and disappears, while the
    // viewer keeps its added line and BMP stays ours.
    EXPECT_EQ(fileText(folders.userMimeAppsList()),
              "[Default Applications]\nimage/gif=viewer.desktop;\nimage/bmp=" + ours +
                  ";\n[Added Associations]\nimage/png=viewer.desktop;\nimage/bmp=" + ours +
                  ";\n[Removed Associations]\nimage/png=other;\n");
    // With no default left in the user's list, the system's choice counts again.
    EXPECT_EQ(xdgMimeDefault("image/png"), "viewer.desktop");
    EXPECT_TRUE(store.isAssociated("image/bmp"));
}

TEST_F(FileAssociations, ADamagedListStaysReadable) {
    // The length is given because the text has a zero byte in it, where a plain C string would
    // end. It is 2 bytes, 21 characters of the unclosed heading, the zero and the line break, 25
    // in all. The last line has neither a closing semicolon nor a line break.
    const std::string damaged = std::string("\xff\xfe[Default Applications\0\n", 25) +
                                "image/gif=viewer.desktop;\n[Default Applications]\nbroken line\n"
                                "image/png=viewer.desktop;other.desktop";
    writeFile(folders.userMimeAppsList(), damaged);
    auto store = associations();
    EXPECT_FALSE(store.isAssociated("image/png"));
    ASSERT_TRUE(store.apply({{"image/png", AssociationChange::Associate}}));
    EXPECT_TRUE(store.isAssociated("image/png"));
    EXPECT_EQ(xdgMimeDefault("image/png"), copyDesktopId(program));
    // The damaged start and the broken line come through byte for byte. Only the PNG line is
    // changed, and the missing group is added at the end.
    EXPECT_EQ(fileText(folders.userMimeAppsList()),
              std::string("\xff\xfe[Default Applications\0\n", 25) +
                  "image/gif=viewer.desktop;\n[Default Applications]\nbroken line\n"
                  "image/png=" +
                  copyDesktopId(program) +
                  ";\n\n[Added Associations]\n"
                  "image/png=" +
                  copyDesktopId(program) + ";\n");
}

// The id alone doesn't make an entry ours: what counts is the file its Exec line starts, and here
// that is another copy.
TEST_F(FileAssociations, AnInstalledEntryOfAnotherCopyIsNotOurs) {
    // An installed entry that starts another file with the same name.
    writeFile(dir / "other/parvello", "#!/bin/sh\n", fs::perms(0755));
    writeFile(dir / "share/applications" / ProgramDesktopId,
              "[Desktop Entry]\nType=Application\nName=Parvello\nExec=" +
                  (dir / "other/parvello").string() + " %F\n");
    writeFile(folders.userMimeAppsList(),
              "[Default Applications]\nimage/png=" + std::string(ProgramDesktopId) + ";\n");
    auto store = associations();
    EXPECT_FALSE(store.isAssociated("image/png"));
    // Associating makes this copy's own entry beside the installed one, which stays visible.
    ASSERT_TRUE(store.apply({{"image/png", AssociationChange::Associate}}));
    EXPECT_TRUE(store.isAssociated("image/png"));
    EXPECT_TRUE(fs::exists(folders.userApplications() / copyDesktopId(program)));
    EXPECT_FALSE(fs::exists(folders.userApplications() / ProgramDesktopId));
    EXPECT_EQ(xdgMimeDefault("image/png"), copyDesktopId(program));
}

TEST_F(FileAssociations, AnInstalledEntryFoundThroughThePathCountsAndIsNotCopied) {
    // The installed entry below has the bare command parvello, which this path leads to the
    // fixture's own program. The entry therefore starts this very file and no second one is
    // needed.
    folders.searchPath = {dir / "bin"};
    writeFile(dir / "share/applications" / ProgramDesktopId,
              "[Desktop Entry]\nType=Application\nName=Parvello\nExec=parvello %F\n");
    auto store = associations();
    ASSERT_TRUE(store.apply({{"image/gif", AssociationChange::Associate}}));
    EXPECT_TRUE(store.isAssociated("image/gif"));
    EXPECT_FALSE(fs::exists(folders.userApplications() / ProgramDesktopId));
    EXPECT_FALSE(fs::exists(folders.userApplications() / copyDesktopId(program)));
}

TEST_F(FileAssociations, AListThatCannotBeReadFailsAndNothingIsWritten) {
    // A folder in the place of the list can't be read as a file. That must not be taken for a
    // missing list, which is a normal start and may be written afresh.
    fs::create_directories(folders.userMimeAppsList());
    auto store = associations();
    const Status applied = store.apply({{"image/png", AssociationChange::Associate}});
    ASSERT_FALSE(applied);
    EXPECT_NE(applied.error().message.find("mimeapps.list"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(folders.userMimeAppsList()));
    // The failure comes before any entry is written, so there is no folder to refresh.
    EXPECT_TRUE(refreshed.empty());
}

TEST_F(FileAssociations, NothingIsWrittenWithoutTheUsersFolders) {
    // All folders are empty here. Joined to an empty folder, the names would be relative paths, so
    // the checks below look in the working folder for files written by mistake.
    FreedesktopAssociations store(XdgFolders{}, program, nullptr);
    EXPECT_FALSE(store.apply({{"image/png", AssociationChange::Associate}}));
    EXPECT_FALSE(fs::exists("applications"));
    EXPECT_FALSE(fs::exists("mimeapps.list"));
}

} // namespace
} // namespace parvello
