// Saving over a file changes its content and nothing else, whichever output writes it.

#include "editor/core/picture_files.h"
#include "imaging/atomic_file_writer.h"
#include "output/pdf_brochure.h"
#include "playback/video/show_export.h"
#include "playback/web/web_show.h"
#include "presentation/add_slide.h"
#include "presentation/presentation_file.h"
#include "settings/ini_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {
namespace {

namespace fs = std::filesystem;

// stat follows symbolic links, so for a link this is the mode of its target. The mask keeps the
// set-id and sticky bits besides the permissions.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Binary mode and reading through the buffer keep zero bytes and line ends as they are.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary and closes with this statement, so the content is on file before a
// test changes mode or owner. A file that exists is emptied and keeps its mode.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Names in a folder that the writer could have left behind.
std::vector<std::string> leftovers(const fs::path& folder) {
    // A leading dot is taken as the mark of a writer's temporary file. Only the folder itself is
    // searched, not those below it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().filename().string());
    return names;
}

// Sets the file-creation mask for one test.
class Umask {
public:
    // umask sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so the destructor puts it back even when a failed assertion leaves the test
    // early.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

Presentation twoSlides() {
    Presentation presentation;
    AddSlideSettings settings;
    // The seed fills the red channel, so the two slides differ and an animation has a change to
    // show.
    for (std::uint8_t seed : {40, 200}) {
        Picture picture(32, 24);
        // The largest values are 31 * 8 = 248 and 23 * 10 = 230, so none wraps around in eight
        // bits.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                picture.setPixel(x, y, {seed, std::uint8_t(x * 8), std::uint8_t(y * 10)});
        EXPECT_TRUE(AddSlideFromView(presentation, std::move(picture), settings).ok());
    }
    return presentation;
}

// One way to write a file. `file` is relative to the test's folder, while `write` gets the full
// path. `name` appears in failure messages, and "settings" is also compared to pick the expected
// error text.
struct Output {
    const char* name;
    const char* file;
    std::function<Status(const fs::path&)> write;
};

// Each entry builds its content anew when called, so the entries do not depend on their order or
// on an earlier test.
std::vector<Output> everyOutput() {
    return {
        {"presentation", "show.pvs",
         [](const fs::path& path) {
             Presentation presentation = twoSlides();
             return SavePresentationFile(presentation, path, {});
         }},
        {"web show", "show.html",
         [](const fs::path& path) { return WriteWebShow(twoSlides(), path, {}); }},
        {"PDF brochure", "show.pdf",
         [](const fs::path& path) {
             Presentation presentation = twoSlides();
             return WritePdfBrochure(presentation, path, {});
         }},
        {"MP4 video", "show.mp4",
         [](const fs::path& path) {
             return WriteShowExport(twoSlides(), path, ShowExportKind::Mp4, {});
         }},
        {"WebM video", "show.webm",
         [](const fs::path& path) {
             return WriteShowExport(twoSlides(), path, ShowExportKind::WebM, {});
         }},
        {"animated GIF", "show.gif",
         [](const fs::path& path) {
             return WriteShowExport(twoSlides(), path, ShowExportKind::Gif, {});
         }},
        {"picture", "slide.png",
         [](const fs::path& path) { return writePictureFile(path, Picture(5, 4)); }},
        {"settings", "parvello.ini",
         [](const fs::path& path) {
             IniFile settings(path);
             return settings.writeString("Presentation", "Duration", "250");
         }},
    };
}

class FileReplacing : public testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(FileReplacing, EveryOutputKeepsTheModeOfTheFileItReplaces) {
    for (const Output& output : everyOutput()) {
        const fs::path path = dir / output.file;
        writeText(path, "old content\n");
        // 0600 is stricter than what a new file gets under a usual mask, so a writer that makes a
        // new file without copying the mode is noticed.
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        const Status written = output.write(path);
        ASSERT_TRUE(written.ok()) << output.name << ": " << written.error().message;
        // Shows that something was written at all; a writer that did nothing would pass the mode
        // check.
        EXPECT_NE(readText(path), "old content\n") << output.name;
        EXPECT_EQ(modeOf(path), 0600u) << output.name << " made a private file readable";
        EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{}) << output.name;
    }
}

TEST_F(FileReplacing, EveryOutputWritesThroughASymbolicLink) {
    fs::create_directory(dir / "kept");
    fs::create_directory(dir / "links");
    for (const Output& output : everyOutput()) {
        const fs::path real = dir / "kept" / output.file;
        const fs::path link = dir / "links" / output.file;
        writeText(real, "old content\n");
        ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
        // The target of a relative link counts from the folder of the link, not from the working
        // directory, so a writer has to resolve it from there.
        fs::create_symlink(fs::path("..") / "kept" / output.file, link);

        const Status written = output.write(link);
        ASSERT_TRUE(written.ok()) << output.name << ": " << written.error().message;
        EXPECT_TRUE(fs::is_symlink(link)) << output.name << " replaced the link by a file";
        EXPECT_NE(readText(real), "old content\n") << output.name;
        EXPECT_EQ(modeOf(real), 0640u) << output.name;
        // Both folders are searched, since a temporary file could have been made beside the link
        // or beside its target.
        EXPECT_EQ(leftovers(dir / "links"), std::vector<std::string>{}) << output.name;
        EXPECT_EQ(leftovers(dir / "kept"), std::vector<std::string>{}) << output.name;
    }
}

TEST_F(FileReplacing, AReplacedFileKeepsItsOwnerWhereTheWriterMayGiveIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file to someone else";
    for (const Output& output : everyOutput()) {
        const fs::path path = dir / output.file;
        writeText(path, "old content\n");
        // Owner and group get different numbers, so mixing them up would show.
        ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        const Status written = output.write(path);
        ASSERT_TRUE(written.ok()) << output.name << ": " << written.error().message;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 4321u) << output.name;
        EXPECT_EQ(info.st_gid, 4322u) << output.name;
        EXPECT_EQ(info.st_mode & 07777, 0640u) << output.name;
    }
}

TEST_F(FileReplacing, ANewFileGetsTheModeOfItsKind) {
    // The mask 027 takes write from the group and everything from others: 0666 becomes 0640 and
    // 0777 becomes 0750. 0600 has no bits that it could take.
    const Umask mask(027);
    const struct {
        const char* file;
        FileMode mode;
        mode_t expected;
    } cases[] = {
        {"plain", FileMode::Regular, 0640},
        {"program", FileMode::Executable, 0750},
        {"settings", FileMode::Private, 0600},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(AtomicFileWriter::writeFile(dir / c.file, bytesOf("x"), c.mode).ok());
        EXPECT_EQ(modeOf(dir / c.file), c.expected) << c.file;
    }
}

TEST_F(FileReplacing, AProgramSavedOverAFileRunsForWhoeverCouldReadIt) {
    writeText(dir / "show.exe", "old");
    ASSERT_EQ(::chmod((dir / "show.exe").c_str(), 0640), 0);
    ASSERT_TRUE(
        AtomicFileWriter::writeFile(dir / "show.exe", bytesOf("new"), FileMode::Executable).ok());
    // Execute is added where read was allowed: the owner goes from 6 to 7 and the group from 4 to
    // 5, while others stay at 0.
    EXPECT_EQ(modeOf(dir / "show.exe"), 0750u);
}

TEST_F(FileReplacing, LinksAreFollowedToTheEndEvenWhenNothingIsThereYet) {
    fs::create_directory(dir / "elsewhere");
    // chain.pvs leads to dangling.pvs, which leads to a file that does not exist yet. Writing to
    // the first must create that last file and leave both links in place.
    fs::create_symlink(dir / "elsewhere" / "target.pvs", dir / "dangling.pvs");
    fs::create_symlink("dangling.pvs", dir / "chain.pvs");
    ASSERT_TRUE(AtomicFileWriter::writeFile(dir / "chain.pvs", bytesOf("through")).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "chain.pvs"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.pvs"));
    EXPECT_EQ(readText(dir / "elsewhere" / "target.pvs"), "through");

    // The two links point at each other, so following them never ends. The writer has to give up
    // with an error that names the path it was given.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const Status looped = AtomicFileWriter::writeFile(dir / "loop-a", bytesOf("x"));
    ASSERT_FALSE(looped.ok());
    EXPECT_NE(looped.error().message.find("loop-a"), std::string::npos);
}

TEST_F(FileReplacing, WhatIsNotARegularFileIsLeftAlone) {
    // Opening a pipe for writing blocks until somebody reads from it, and renaming a file over it
    // would destroy it, so the kind of file must be checked beforehand.
    ASSERT_EQ(::mkfifo((dir / "pipe.pvs").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.pvs");
    for (const char* name : {"pipe.pvs", "folder.pvs"}) {
        const Status written = AtomicFileWriter::writeFile(dir / name, bytesOf("x"));
        ASSERT_FALSE(written.ok()) << name;
        EXPECT_NE(written.error().message.find("not a regular file"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.pvs"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.pvs"));
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
}

// Each writer the user meets, in the program and the tool, over a file nobody may write.
std::vector<Output> everyWriter(const fs::path& dir) {
    // Starts from the plain outputs and adds the editor, the self-running presentation and the
    // command-line tool. The added functions are called after this one has returned, so they
    // capture `dir` and the helpers below by value.
    std::vector<Output> writers = everyOutput();
    writers.push_back({"editor save", "edited.jpg", [](const fs::path& path) {
                           return writeEditorPicture(path, Picture(6, 5));
                       }});
    // A one-line script serves as the player program that is passed along for the self-running
    // file.
    writers.push_back({"self-running presentation", "show.exe", [dir](const fs::path& path) {
                           writeText(dir / "player", "#!/bin/sh\n");
                           Presentation presentation = twoSlides();
                           return SavePresentationFile(presentation, path, {dir / "player"});
                       }});
    // Runs the tool as a separate process and turns a non-zero exit code into an error with its
    // standard error text, so that the same message check covers library and tool.
    const auto tool = [](std::vector<std::string> arguments) -> Status {
        arguments.insert(arguments.begin(), PARVELLO_TOOL);
        const test::ProgramRun run = test::runProgram(arguments);
        if (run.exitCode == 0)
            return {};
        return Error{run.err};
    };
    // Makes the tool's input files just before each run. Their names have no leading dot, so
    // leftovers() does not count them.
    const auto sample = [dir] {
        EXPECT_TRUE(writePictureFile(dir / "in.png", Picture(8, 6)).ok());
        Presentation presentation = twoSlides();
        EXPECT_TRUE(SavePresentationFile(presentation, dir / "in.pvs", {}).ok());
    };
    // The three runs differ only in the ending of the output name.
    for (const char* file : {"tool.pvs", "tool.html", "tool.exe"})
        writers.push_back({"parvello-tool make", file, [=](const fs::path& path) {
                               sample();
                               return tool({"make", path.string(), (dir / "in.png").string()});
                           }});
    writers.push_back({"parvello-tool pdf", "tool.pdf", [=](const fs::path& path) {
                           sample();
                           return tool({"pdf", (dir / "in.pvs").string(), path.string()});
                       }});
    // extract is given a folder and chooses the file names itself. The name here has to be the one
    // it gives the first slide, or the protected file would not be in its way.
    writers.push_back(
        {"parvello-tool extract", "slides/slide-001.png", [=](const fs::path& path) {
             sample();
             return tool({"extract", (dir / "in.pvs").string(), path.parent_path().string()});
         }});
    return writers;
}

TEST_F(FileReplacing, EveryWriterRefusesAFileNobodyMayWrite) {
    for (const Output& output : everyWriter(dir.path())) {
        const fs::path path = dir / output.file;
        // Needed for the "slides" folder of the extract entry; for the others the folder is
        // already there.
        fs::create_directories(path.parent_path());
        writeText(path, "protected\n");
        // Renaming a new file over this one needs write permission for the folder only, so the
        // mode 0444 protects nothing unless the writer looks at it.
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const Status written = output.write(path);
        ASSERT_FALSE(written.ok()) << output.name << " replaced a write-protected file";
        // The settings say only that they could not be written, as they always have.
        const std::string said = std::string(output.name) == "settings"
                                     ? "Unable to write to " + path.string()
                                     : "No permission to write " + path.string();
        // The text is searched for rather than compared whole, because a writer or the tool may
        // put more around it.
        EXPECT_NE(written.error().message.find(said), std::string::npos)
            << output.name << ": " << written.error().message;
        EXPECT_EQ(readText(path), "protected\n") << output.name;
        EXPECT_EQ(modeOf(path), 0444u) << output.name;
        EXPECT_EQ(leftovers(path.parent_path()), std::vector<std::string>{}) << output.name;
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        fs::remove(path);
    }
}

TEST_F(FileReplacing, AFileTheOwnerMayWriteIsReplacedEvenIfOthersMayNot) {
    writeText(dir / "mine.pvs", "old");
    // The counterpart of the refusal above: missing write permission for group and others is no
    // reason to refuse the owner.
    ASSERT_EQ(::chmod((dir / "mine.pvs").c_str(), 0600), 0);
    ASSERT_TRUE(AtomicFileWriter::writeFile(dir / "mine.pvs", bytesOf("new")).ok());
    EXPECT_EQ(readText(dir / "mine.pvs"), "new");
}

TEST_F(FileReplacing, AnAbandonedWriteKeepsTheOldFile) {
    writeText(dir / "show.pvs", "old");
    {
        // The writer goes out of scope without a commit, which must drop the half-written data
        // together with its temporary file.
        auto writer = AtomicFileWriter::create(dir / "show.pvs");
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer->write(bytesOf("half")).ok());
    }
    EXPECT_EQ(readText(dir / "show.pvs"), "old");
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
}

TEST_F(FileReplacing, AWriterGoesBackToFillInAndReadsBackWhatItWrote) {
    const fs::path path = dir / "indexed.bin";
    writeText(path, "old");
    auto file = AtomicFileWriter::create(path);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->write(bytesOf("0123456789")).ok());
    // Past the end, as a muxer does that leaves room for an index: the gap reads as zeros.
    ASSERT_TRUE(file->seek(12).ok());
    ASSERT_TRUE(file->write(bytesOf("ab")).ok());
    // Ten bytes, a gap of two and two more make 14. Writing in the middle afterwards moves the
    // position to 4 and leaves the size alone.
    EXPECT_EQ(file->size(), 14u);
    ASSERT_TRUE(file->seek(2).ok());
    ASSERT_TRUE(file->write(bytesOf("XY")).ok());
    EXPECT_EQ(file->position(), 4u);
    std::uint8_t back[16] = {};
    auto read = file->readAt(1, back);
    // Reading from offset 1 can give 14 - 1 = 13 bytes, fewer than the buffer holds; that is a
    // success, and the count tells how much was filled.
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, 13u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back), 5), "1XY45");
    EXPECT_EQ(readText(path), "old") << "nothing replaced before the commit";
    ASSERT_TRUE(file->commit().ok());
    // The length is given because the string holds two zero bytes, where a plain literal would
    // end.
    EXPECT_EQ(readText(path), std::string("01XY456789\0\0ab", 14));
}

} // namespace
} // namespace parvello
