// Every command that writes a file, given as its output the file it reads, a picture, or a link to
// either: it refuses and changes nothing, or it writes a sound file of its own kind and leaves
// every other file alone.

#include "designer_fixture.h"
#include "editor/editor_window.h"
#include "editor_fakes.h"
#include "presentation/presentation_reader.h"
#include "settings/ini_file.h"
#include "support/run_program.h"

#include <QAction>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;

// One test runs a table of cases, each pairing a writer with the kind of output path it is given.
// For each case it makes the path, takes a snapshot of the folder, runs the writer and takes a
// second snapshot. A refusal must report failure, name the path and leave both snapshots equal; a
// write must leave a readable file and the others as they were. The files are made once and
// carried from case to case, so a later case starts from what earlier ones wrote.
enum class Outcome { Refused, Written };

// A file that cannot be opened reads as an empty string, which the PDF and HTML checks then turn
// down.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Whether the file is a sound one of the kind its name asks for.
bool isSoundOutput(const fs::path& file) {
    // The ending decides which check is made, so callers pass the real file and not a link to it.
    // An ending not listed here counts as unsound.
    const std::string ext = file.extension().string();
    const std::string bytes = readBytes(file);
    if (ext == ".pvs")
        return ReadPresentationIndex(file).ok();
    // The header is tested first, so qpdf is started only for a file that at least begins like a
    // PDF.
    if (ext == ".pdf")
        return bytes.starts_with("%PDF-") &&
               runProgram({"qpdf", "--check", file.string()}).exitCode == 0;
    if (ext == ".html")
        return bytes.starts_with("<!DOCTYPE html>");
    if (ext == ".png")
        return readPictureFile(file).ok();
    return false;
}

class OutputRefusal : public DesignerTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(writePictureFile(dir / "shot.png", colouredPicture(40, 30, 90)).ok());
        ASSERT_TRUE(writePictureFile(dir / "other.png", colouredPicture(30, 20, 150)).ok());
        // Makes a show of a single picture, which is why designerSave expects a count of 1.
        ASSERT_EQ(runProgram({PARVELLO_TOOL, "make", (dir / "show.pvs").string(),
                              (dir / "shot.png").string()})
                      .exitCode,
                  0);
    }

    // The files a run may touch, by name, with their bytes.
    std::map<fs::path, std::string> snapshot() {
        std::map<fs::path, std::string> files;
        // is_regular_file follows links, so links need a test of their own to stay out; a linked
        // file inside the folder is still listed under its own path. Settings files are passed
        // over in whatever subfolder they lie, so saving settings does not count as a change.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file() && !entry.is_symlink() &&
                entry.path().filename() != "parvello.ini")
                files[entry.path()] = readBytes(entry.path());
        return files;
    }

    // Runs the tool; false with its message when it fails.
    static bool tool(std::vector<std::string> args, std::string& message) {
        // The arguments were taken by value, so the program can be put in front without touching
        // the caller's list.
        args.insert(args.begin(), PARVELLO_TOOL);
        const ProgramRun run = runProgram(args);
        message = run.err;
        return run.exitCode == 0;
    }

    // The ending of the output name is all that sets the designer's three writers apart. Success
    // means that no error was recorded during the save.
    bool designerSave(const fs::path& out, std::string& message) {
        closeDesigner();
        designer().openPresentationFile(QString::fromStdString((dir / "show.pvs").string()));
        // Without this, a show that failed to open could pass for a refused save. The message
        // lacks the output path, so even a case that expects a refusal fails on it.
        if (model().count() != 1) {
            message = "the designer did not open show.pvs";
            return false;
        }
        // Drops errors left by opening or by an earlier case, so that only those of this save are
        // counted.
        dialogs.errors.clear();
        dialogs.saveName = QString::fromStdString(out.string());
        designer().savePresentation();
        message = dialogs.errors.join('\n').toStdString();
        return dialogs.errors.isEmpty();
    }

    // Each call gets its own fakes and window, so the error list starts empty. The window is
    // declared last and therefore destroyed before the settings and fakes it was handed.
    bool editorSave(const fs::path& out, std::string& message) {
        FakeEditorDialogs editorDialogs;
        FakePeripherals peripherals;
        // A folder of its own keeps these settings apart, and the file name is one that snapshot
        // leaves out.
        IniFile editorSettings(dir / "editor" / "parvello.ini");
        EditorWindow editor(EditorServices{editorSettings, editorDialogs, peripherals});
        editor.openStartupFile(QString::fromStdString((dir / "shot.png").string()));
        editorDialogs.saveName = QString::fromStdString(out.string());
        // The action is found by its object name; findChild gives null for an unknown one, so
        // renaming the action means changing this line too.
        editor.findChild<QAction*>(QStringLiteral("FileSaveAsItem"))->trigger();
        message = editorDialogs.errors.join('\n').toStdString();
        return editorDialogs.errors.isEmpty();
    }
};

// The write function returns true when it reports success and puts any complaint into message. The
// extension is used only to name a link.
struct Writer {
    const char* name;
    const char* input; // the file it reads: "shot.png" or "show.pvs"
    const char* extension;
    std::function<bool(const fs::path& out, std::string& message)> write;
};

// The writer must match the name of a Writer exactly, as the two tables are joined by that text.
struct Case {
    const char* writer;
    const char* out; // "input", "picture", "link to input", "link to picture"
    Outcome expected;
};

TEST_F(OutputRefusal, EveryWriterRefusesToDestroyWhatItReadsOrAFileOfAnotherKind) {
    const std::string shot = (dir / "shot.png").string();
    const std::string show = (dir / "show.pvs").string();
    const std::vector<Writer> writers = {
        {"tool make", "shot.png", ".pvs",
         [&](const fs::path& out, std::string& message) {
             // The same command as for "tool web" below; only the ending of the output differs,
             // and that only through a link, since "input" and "picture" are the same PNG paths
             // for both.
             return tool({"make", out.string(), shot}, message);
         }},
        {"tool web", "shot.png", ".html",
         [&](const fs::path& out, std::string& message) {
             return tool({"make", out.string(), shot}, message);
         }},
        {"tool pdf", "show.pvs", ".pdf",
         [&](const fs::path& out, std::string& message) {
             return tool({"pdf", show, out.string()}, message);
         }},
        // extract writes slide-001.png into the folder it is given; a link of that name is its
        // output.
        {"tool extract", "show.pvs", ".png",
         [&](const fs::path& out, std::string& message) {
             // A path not named slide-001.png is handed over as if it were the folder, so "input"
             // passes show.pvs itself. For links/slide-001.png the folder passed is links.
             const bool folder = out.filename() != "slide-001.png";
             return tool({"extract", show, (folder ? out : out.parent_path()).string()}, message);
         }},
        {"designer save", "show.pvs", ".pvs",
         [this](const fs::path& out, std::string& message) { return designerSave(out, message); }},
        {"designer PDF", "show.pvs", ".pdf",
         [this](const fs::path& out, std::string& message) { return designerSave(out, message); }},
        {"designer web show", "show.pvs", ".html",
         [this](const fs::path& out, std::string& message) { return designerSave(out, message); }},
        {"editor save", "shot.png", ".png",
         [this](const fs::path& out, std::string& message) { return editorSave(out, message); }},
    };
    using enum Outcome;
    // The designer's PDF and web show have only link cases: given the input or the picture
    // directly, they would make the same call as "designer save".
    const Case cases[] = {
        {"tool make", "input", Refused},
        {"tool make", "picture", Refused},
        {"tool make", "link to input", Refused},
        {"tool make", "link to picture", Refused},
        {"tool web", "input", Refused},
        {"tool web", "picture", Refused},
        {"tool web", "link to input", Refused},
        {"tool web", "link to picture", Refused},
        {"tool pdf", "input", Refused},
        {"tool pdf", "picture", Refused},
        {"tool pdf", "link to input", Refused},
        {"tool pdf", "link to picture", Refused},
        {"tool extract", "input", Refused},
        {"tool extract", "picture", Refused},
        {"tool extract", "link to input", Refused},
        // A link to a picture of the same kind is followed, as every writer follows links.
        {"tool extract", "link to picture", Written},
        // Saving the open presentation again is an ordinary save.
        {"designer save", "input", Written},
        {"designer save", "picture", Refused},
        {"designer save", "link to input", Written},
        {"designer save", "link to picture", Refused},
        {"designer PDF", "link to input", Refused},
        {"designer PDF", "link to picture", Refused},
        {"designer web show", "link to input", Refused},
        {"designer web show", "link to picture", Refused},
        // Saving the open picture again, or over another picture, is what the editor is for.
        {"editor save", "input", Written},
        {"editor save", "picture", Written},
        {"editor save", "link to input", Written},
        {"editor save", "link to picture", Written},
    };
    // Lies inside the folder that snapshot walks, so a real file left there by a refused write is
    // noticed.
    const fs::path links = dir / "links";
    for (const Case& c : cases) {
        const auto writer = std::find_if(writers.begin(), writers.end(), [&](const Writer& w) {
            return w.name == std::string(c.writer);
        });
        // Stops at a misspelt writer name before the end iterator is used.
        ASSERT_NE(writer, writers.end()) << c.writer;
        SCOPED_TRACE(std::string(c.writer) + ", output " + c.out);
        // Starts each case with an empty folder, since create_symlink fails when the name is
        // already taken.
        fs::remove_all(links);
        fs::create_directory(links);
        const std::string out = c.out;
        const fs::path input = dir / writer->input;
        fs::path target;
        fs::path given;
        // The writer is handed given, while target is the file behind it. For "designer save" with
        // "link to input" these are links/link.pvs and show.pvs; without a link they are the same
        // path.
        if (out == "input") {
            given = target = input;
        } else if (out == "picture") {
            given = target = dir / "other.png";
        } else {
            target = out == "link to input" ? input : dir / "other.png";
            // extract's output is the file it makes in its folder.
            given = links / (std::string(writer->name) == "tool extract"
                                 ? std::string("slide-001.png")
                                 : std::string("link") + writer->extension);
            fs::create_symlink(target, given);
        }
        const auto before = snapshot();
        std::string message;
        const bool wrote = writer->write(given, message);
        const auto after = snapshot();
        if (c.expected == Refused) {
            EXPECT_FALSE(wrote) << "it wrote";
            // The message must hold the path as it was given, so for a link the link's own path
            // and not that of its target.
            EXPECT_NE(message.find(given.string()), std::string::npos)
                << "the message does not name the output: " << message;
            // Comparing the whole maps also catches a file that was added or removed.
            EXPECT_EQ(after, before) << "a refused write changed a file";
            continue;
        }
        EXPECT_TRUE(wrote) << message;
        // Judged by the target's own ending: an extracted slide written through a link to
        // other.png must read as a picture.
        EXPECT_TRUE(isSoundOutput(target)) << target;
        // The target may change, and files found in just one snapshot are passed over, which also
        // keeps at() from throwing.
        for (const auto& [file, bytes] : before)
            if (file != target && after.count(file)) {
                EXPECT_EQ(after.at(file), bytes) << file << " changed";
            }
    }
}

} // namespace
} // namespace parvello::test
