// parvello-tool as its users run it: a separate process with files and an exit status.

#include "damaged_files.h"
#include "presentation/presentation_file.h"
#include "presentation/working_copy.h"
#include "settings/version.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace parvello {
namespace {

using test::fewColours;
using test::photoLike;

// Quotes a word for the shell. Nothing is special within single quotes except the quote itself, so
// that one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An
// empty argument stays an argument, as ''.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Reads the bytes unchanged, so it also serves for binary output. A file that cannot be opened
// reads as an empty string.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The status stays -1 unless the command exits normally, so it cannot be mistaken for one of the
// tool's exit codes.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class Tool : public testing::Test {
protected:
    // Builds a shell command from quoted words, runs it to its end and collects exit status and
    // output. The tool argument lets a test run a copy from another folder.
    ToolRun run(const std::vector<std::string>& args, const std::string& tool = PARVELLO_TOOL) {
        std::string command = quoted(tool);
        for (const std::string& arg : args)
            command += " " + quoted(arg);
        // Both files are overwritten by the next run, which is why their text is copied into the
        // result.
        const auto out = dir / "stdout.txt";
        const auto err = dir / "stderr.txt";
        // Input comes from /dev/null, so a tool that tried to read would get end of file instead
        // of blocking the test.
        command += " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
        const int raw = std::system(command.c_str());
        ToolRun result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readText(out);
        result.err = readText(err);
        return result;
    }

    // Writes a picture into the test's folder and returns its path, ready to be used as an
    // argument. A failed write is only recorded, since a function with a return value cannot use
    // ASSERT.
    std::string picture(const std::string& name, const Picture& picture) {
        const auto path = dir / name;
        EXPECT_TRUE(writePictureFile(path, picture).ok()) << name;
        return path.string();
    }

    // Reads the index in this process, so what the tool wrote is checked without relying on its
    // own info command. A file that cannot be read is reported and gives a default index.
    PresentationIndex indexOf(const std::string& name) {
        auto index = ReadPresentationIndex(dir / name);
        EXPECT_TRUE(index.ok()) << (index.ok() ? "" : index.error().message);
        return index.ok() ? *index : PresentationIndex{};
    }

    // GoogleTest builds a new fixture object for each test, so no test sees another's files.
    test::TempDir dir;
};

TEST_F(Tool, MakeGivesTheSlidesTheDesignerWouldMake) {
    const ToolRun made =
        run({"make", (dir / "show.pvs").string(), picture("big.png", photoLike(1024, 768)),
             picture("tall.bmp", fewColours(100, 1000)), picture("photo.JPG", photoLike(640, 480)),
             picture("photo.jpeg", photoLike(64, 48))});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    const PresentationIndex index = indexOf("show.pvs");
    ASSERT_EQ(index.count, 4);
    // The largest slide is the 1024 x 768 picture, shrunk by 0.78125 to the default limit of 800 x
    // 600.
    EXPECT_EQ(index.maxWidth, 800);
    EXPECT_EQ(index.maxHeight, 600);
    // The height limits tall.bmp. Plain arithmetic gives 100 * 600 / 1000 = 60, while the expected
    // width is 61, so a change in rounding shows up here. The two small photos keep their size,
    // but only photo.JPG is marked to be saved as JPEG.
    const struct {
        const char* label;
        int width, height, jpeg;
    } expected[] = {{"big.png", 800, 600, 0},
                    {"tall.bmp", 61, 600, 0},
                    {"photo.JPG", 640, 480, 1},
                    {"photo.jpeg", 64, 48, 0}};
    for (int i = 0; i < 4; ++i) {
        const trslide& slide = index.slides[static_cast<std::size_t>(i)];
        EXPECT_EQ(slide.label, expected[i].label);
        EXPECT_EQ(slide.width, expected[i].width) << expected[i].label;
        EXPECT_EQ(slide.height, expected[i].height) << expected[i].label;
        EXPECT_EQ(slide.saveAsJpeg, expected[i].jpeg) << expected[i].label;
        // Without --duration each slide gets 100, which is one second: the web show test below
        // turns 30 into 300 ms.
        EXPECT_EQ(slide.duration, 100);
        EXPECT_EQ(slide.centred, 1);
    }
}

TEST_F(Tool, MakeOptionsChangeWhatTheDesignerSettingsChange) {
    const std::string huge = picture("huge.png", fewColours(3000, 2000));
    const std::string jpg = picture("p.jpg", photoLike(900, 300));
    ASSERT_EQ(run({"make", (dir / "a.pvs").string(), "--no-shrink", huge}).status, 0);
    EXPECT_EQ(indexOf("a.pvs").slides[0].width, 3000);

    // Gives one option its value as a separate word and the other after an equals sign; both forms
    // must work.
    ASSERT_EQ(run({"make", (dir / "b.pvs").string(), "--max-width", "400", "--max-height=300",
                   "--duration", "250", "--jpeg", huge, jpg})
                  .status,
              0);
    const PresentationIndex b = indexOf("b.pvs");
    ASSERT_EQ(b.count, 2);
    EXPECT_EQ(b.slides[0].width, 400);
    // 2000 * 400 / 3000 is 266.67, rounded to 267.
    EXPECT_EQ(b.slides[0].height, 267);
    EXPECT_EQ(b.slides[1].width, 400);
    EXPECT_EQ(b.slides[0].duration, 250);
    // --jpeg marks even a PNG source for JPEG, and --compressed below clears the mark for a .jpg
    // source.
    EXPECT_EQ(b.slides[0].saveAsJpeg, 1);

    ASSERT_EQ(run({"make", (dir / "c.pvs").string(), "--compressed", jpg}).status, 0);
    EXPECT_EQ(indexOf("c.pvs").slides[0].saveAsJpeg, 0);
}

TEST_F(Tool, MakeWritesAWebShowForHtmlNames) {
    const ToolRun made =
        run({"make", (dir / "show.html").string(), "--duration", "30",
             picture("a.png", fewColours(50, 40)), picture("b.jpg", photoLike(64, 48))});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string html = readText(dir / "show.html");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    // A duration of 30 hundredths of a second is written as 300 milliseconds.
    EXPECT_NE(html.find("data-ms=\"300\" data-label=\"a.png\""), std::string::npos);
    // Both pictures are embedded in the page, each in its own format, so the show is a single
    // file.
    EXPECT_NE(html.find("src=\"data:image/png;base64,"), std::string::npos);
    EXPECT_NE(html.find("src=\"data:image/jpeg;base64,"), std::string::npos);
}

TEST_F(Tool, MakeWritesVideosAndAnimatedGifsForTheirNames) {
    const std::string a = picture("a.png", fewColours(50, 40));
    const std::string b = picture("b.png", fewColours(30, 60));
    // Each format is recognised by its signature. In MP4 the four bytes before ftyp hold the size
    // of the box, hence offset 4. The upper-case GIF name checks that the extension's case is
    // ignored.
    const struct {
        const char* name;
        std::string magic;
        std::size_t at;
    } outputs[] = {
        {"show.mp4", "ftyp", 4}, {"show.webm", "\x1a\x45\xdf\xa3", 0}, {"show.GIF", "GIF89a", 0}};
    for (const auto& output : outputs) {
        const ToolRun made = run({"make", (dir / output.name).string(), "--duration", "30", a, b});
        ASSERT_EQ(made.status, 0) << output.name << ": " << made.err;
        EXPECT_EQ(readText(dir / output.name).substr(output.at, output.magic.size()), output.magic)
            << output.name;
    }
    // The GIF's screen is the largest slide, with the caption bar unless it is left out.
    const auto screenHeight = [&] {
        // Bytes 8 and 9 of a GIF hold the screen height, low byte first. The casts to unsigned
        // char keep values above 127 from turning negative.
        const std::string gif = readText(dir / "show.GIF");
        return static_cast<unsigned char>(gif[8]) | static_cast<unsigned char>(gif[9]) << 8;
    };
    // The taller picture has 60 rows, and the caption bar adds 37.
    EXPECT_EQ(screenHeight(), 60 + 37);
    ASSERT_EQ(run({"make", (dir / "show.GIF").string(), "--no-labels", a, b}).status, 0);
    EXPECT_EQ(screenHeight(), 60);

    // A GIF is a picture to add and now also an output: it is never written over.
    const std::string gif = (dir / "show.GIF").string();
    const std::string before = readText(gif);
    // The same GIF is both output and input here, so writing would destroy a source picture.
    const ToolRun refused = run({"make", gif, a, gif});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("would destroy that file"), std::string::npos) << refused.err;
    EXPECT_EQ(readText(gif), before);
}

TEST_F(Tool, MakeRefusesBadArguments) {
    const std::string png = picture("p.png", fewColours(10, 10));
    // In turn: options that exclude each other, a limit of zero, a limit too large, a duration
    // that is no number, an unknown option, no pictures at all, and an option without its value.
    const std::vector<std::vector<std::string>> bad = {
        {"make", (dir / "x.pvs").string(), "--jpeg", "--compressed", png},
        {"make", (dir / "x.pvs").string(), "--max-width", "0", png},
        {"make", (dir / "x.pvs").string(), "--max-height", "2001", png},
        {"make", (dir / "x.pvs").string(), "--duration", "ten", png},
        {"make", (dir / "x.pvs").string(), "--frobnicate", png},
        {"make", (dir / "x.pvs").string()},
        {"make", (dir / "x.pvs").string(), "--duration"},
    };
    for (const auto& args : bad) {
        const ToolRun result = run(args);
        EXPECT_EQ(result.status, 1) << args[2];
        EXPECT_NE(result.err, "") << args[2];
        // Bad arguments must be found before the output file is created.
        EXPECT_FALSE(std::filesystem::exists(dir / "x.pvs"));
    }
}

TEST_F(Tool, MakeNeverWritesOverAPictureOrToAnUnknownKindOfFile) {
    const std::string shot = picture("shot.jpg", photoLike(64, 48));
    const std::string other = picture("a.png", fewColours(10, 10));
    // Both links lead to the picture under a .pvs name, so neither the extension nor a comparison
    // of names shows that writing there would destroy it.
    std::filesystem::create_hard_link(shot, dir / "hard.pvs");
    std::filesystem::create_symlink(shot, dir / "link.pvs");
    std::filesystem::create_directory(dir / "sub");
    const std::string before = readText(shot);
    // Besides the links, the list covers outputs named like pictures, an unknown extension, no
    // extension, and a path that reaches the link through a parent folder.
    const std::vector<std::vector<std::string>> refused = {
        {"make", shot, other},
        {"make", other, shot},
        {"make", (dir / "notes.txt").string(), shot},
        {"make", (dir / "noextension").string(), shot},
        {"make", (dir / "hard.pvs").string(), other, shot},
        {"make", (dir / "link.pvs").string(), shot},
        {"make", (dir / "sub" / ".." / "link.pvs").string(), other, shot},
    };
    for (const auto& args : refused) {
        const ToolRun result = run(args);
        EXPECT_EQ(result.status, 1) << args[1];
        // The message must name the output just as it was typed, including the unresolved sub/..
        // path.
        EXPECT_NE(result.err.find(args[1]), std::string::npos) << result.err;
        EXPECT_EQ(readText(shot), before) << args[1];
        EXPECT_FALSE(std::filesystem::exists(dir / "notes.txt"));
        EXPECT_FALSE(std::filesystem::exists(dir / "noextension"));
    }
    // The link must still be a link: replacing it with a new file would spare the picture but lose
    // the link.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pvs"));

    // The extension is matched without regard to case, so an upper-case name is accepted.
    const ToolRun upper = run({"make", (dir / "SHOW.PVS").string(), shot});
    EXPECT_EQ(upper.status, 0) << upper.err;
    EXPECT_EQ(indexOf("SHOW.PVS").count, 1);
}

TEST_F(Tool, MakeSavesWhatItCanAndReportsSkippedFiles) {
    const auto broken = dir / "broken.png";
    test::writeBytes(broken, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    const ToolRun made = run(
        {"make", (dir / "s.pvs").string(), picture("ok.png", fewColours(20, 20)), broken.string()});
    // Status 2 means that a file was saved but some pictures were left out; the saved file holds
    // the one readable picture.
    EXPECT_EQ(made.status, 2);
    EXPECT_NE(made.err.find(broken.string()), std::string::npos) << made.err;
    EXPECT_EQ(indexOf("s.pvs").count, 1);

    // With no readable picture there is nothing to save, so the status is 1 and no file appears.
    const ToolRun none = run({"make", (dir / "n.pvs").string(), broken.string()});
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "n.pvs"));
}

TEST_F(Tool, SelfRunningNeedsThePlayerBesideTheTool) {
    const std::string png = picture("p.png", fewColours(20, 20));
    const auto folder = std::filesystem::path(PARVELLO_TOOL).parent_path();
    // The error can only be provoked while no player lies beside the tool under test, so this part
    // is skipped if one does.
    if (!std::filesystem::exists(folder / "parvello-play")) {
        const ToolRun missing = run({"make", (dir / "show.exe").string(), png});
        EXPECT_EQ(missing.status, 1);
        EXPECT_NE(missing.err.find("Cannot open file " + (folder / "parvello-play").string()),
                  std::string::npos)
            << missing.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "show.exe"));
    }

    // A copy of the tool with a player beside it.
    const auto bin = dir / "bin";
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file(PARVELLO_TOOL, bin / "parvello-tool");
    // Only the player's size matters here, since it is never started: the tool puts these 512
    // bytes in front of the presentation.
    const Bytes player(512, 0x7F);
    test::writeBytes(bin / "parvello-play", player);
    const ToolRun made =
        run({"make", (dir / "show.exe").string(), png}, (bin / "parvello-tool").string());
    ASSERT_EQ(made.status, 0) << made.err;
    const PresentationIndex index = indexOf("show.exe");
    // The presentation starts right after the player. Data offsets count from the start of the
    // whole file, so the first slide's data lies 12 bytes further on, at 524.
    EXPECT_EQ(index.start, 512);
    EXPECT_EQ(index.slides[0].dataOffset, 512 + 12);
}

TEST_F(Tool, InfoPrintsTheRecordsAsStored) {
    std::vector<test::RawSlide> slides = test::validSlides();
    // These values test that info prints fields as they are: a negative position, a zero duration,
    // and a label whose quotes, backslash and newline all need escaping in JSON.
    slides[0].record.left = -3;
    slides[0].record.duration = 0;
    slides[0].labelBytes = "say \"hi\"\\\n";
    slides[1].record.width = 9999; // stored values, not the picture's
    // The label is stored with one byte per character: FC and DF must come out as the UTF-8 pairs
    // C3 BC and C3 9F. The literal is split because a following e would be read as part of the hex
    // escape.
    slides[1].labelBytes = "Gr\xFC\xDF"
                           "e";
    const Bytes file = test::composePresentation(std::move(slides));
    test::writeBytes(dir / "f.pvs", file);
    const test::Positions at = test::positionsOf(file);

    const ToolRun json = run({"info", (dir / "f.pvs").string(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    // Sizes, and with them the second offset, depend on how the pictures were encoded, so they are
    // read from the composed file rather than written down here.
    const std::int32_t size0 = test::le32At(file, at.entry(0, file) + test::DataSizeField);
    const std::int32_t offset1 = test::le32At(file, at.entry(1, file) + test::DataOffsetField);
    const std::int32_t size1 = test::le32At(file, at.entry(1, file) + test::DataSizeField);
    // The whole output is compared, so the order of keys, the spacing and the final newline are
    // fixed too. maxWidth is 9999 because it follows the stored widths.
    const std::string expected =
        "{\"count\": 2, \"maxWidth\": 9999, \"maxHeight\": 30, \"slides\": ["
        "{\"index\": 0, \"label\": \"say \\\"hi\\\"\\\\\\n\", \"left\": -3, \"top\": 0, "
        "\"centred\": 1, \"duration\": 0, \"width\": 40, \"height\": 30, \"dataOffset\": 12, "
        "\"dataSize\": " +
        std::to_string(size0) +
        ", \"saveAsJpeg\": 1}, "
        "{\"index\": 1, \"label\": \"Gr\xC3\xBC\xC3\x9F"
        "e\", \"left\": 0, \"top\": 0, "
        "\"centred\": 1, \"duration\": 100, \"width\": 9999, \"height\": 20, "
        "\"dataOffset\": " +
        std::to_string(offset1) + ", \"dataSize\": " + std::to_string(size1) +
        ", \"saveAsJpeg\": 0}]}\n";
    EXPECT_EQ(json.out, expected);

    const ToolRun text = run({"info", (dir / "f.pvs").string()});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Slides: 2\n"), std::string::npos) << text.out;
    // The text output counts slides from 1, while the JSON index starts at 0.
    EXPECT_NE(text.out.find("Slide 2: left 0, top 0, centred 1, duration 100, width 9999"),
              std::string::npos)
        << text.out;
}

TEST_F(Tool, ExtractWritesEverySlideAsPng) {
    const Picture drawing = fewColours(120, 80);
    ASSERT_EQ(run({"make", (dir / "e.pvs").string(), picture("a.jpg", photoLike(200, 100)),
                   picture("b.png", drawing)})
                  .status,
              0);
    // Neither folder exists yet, so extract has to create both levels.
    const auto out = dir / "out" / "deeper";
    const ToolRun extracted = run({"extract", (dir / "e.pvs").string(), out.string()});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    auto first = readPictureFile(out / "slide-001.png");
    auto second = readPictureFile(out / "slide-002.png");
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    // The first slide went through JPEG, which alters pixels, so only its size is compared.
    EXPECT_EQ(first->width(), 200);
    EXPECT_EQ(first->height(), 100);
    EXPECT_EQ(*second, drawing); // the compressed block is lossless
    EXPECT_FALSE(std::filesystem::exists(out / "slide-003.png"));
}

TEST_F(Tool, DamagedFilesFailWithAMessage) {
    for (const test::DamagedFile& file : test::damagedFiles()) {
        const auto path = dir / (file.name + ".pvs");
        test::writeBytes(path, file.bytes);
        const ToolRun info = run({"info", path.string()});
        const ToolRun extract = run({"extract", path.string(), (dir / "x").string()});
        // Damage to the index stops both commands. Other damage lies in the slide data, which info
        // does not reject, so only extract fails.
        if (file.indexFails) {
            EXPECT_NE(info.status, 0) << file.name;
            EXPECT_NE(info.err.find(file.message), std::string::npos) << file.name << info.err;
        } else {
            EXPECT_EQ(info.status, 0) << file.name << info.err;
        }
        EXPECT_NE(extract.status, 0) << file.name;
        EXPECT_NE(extract.err.find(file.message), std::string::npos) << file.name << extract.err;
        // The message must also name the file, so that a user running several can tell which one
        // is damaged.
        EXPECT_NE(extract.err.find(path.string()), std::string::npos) << file.name << extract.err;
    }
}

TEST_F(Tool, HelpVersionAndUnknownCommands) {
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("parvello-tool make OUT"), std::string::npos);
    EXPECT_NE(help.out.find("parvello-tool extract FILE DIR"), std::string::npos);
    const ToolRun makeHelp = run({"make", "--help"});
    EXPECT_EQ(makeHelp.status, 0);
    EXPECT_NE(makeHelp.out.find("--no-shrink"), std::string::npos);
    const ToolRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compared with the version linked into the test, so the number needs no update here.
    EXPECT_EQ(version.out, "parvello-tool " + std::string(versionString()) + "\n");
    EXPECT_EQ(run({"frobnicate"}).status, 1);
    EXPECT_EQ(run({}).status, 1);
    const ToolRun missing = run({"info", (dir / "nothing.pvs").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nothing.pvs"), std::string::npos);
}

TEST_F(Tool, AddFromClipboardSaysWhenNoDesignerListens) {
    // A new, empty runtime folder keeps the tool from reaching a designer that happens to be
    // running for the user. Access is limited to the owner, as the XDG rules demand for this
    // folder.
    const auto runtime = dir / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards saved only tells
    // whether the variable was set at all, so that an unset one is removed again rather than left
    // empty.
    const std::string previous = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const ToolRun alone = run({"add-from-clipboard"});
    const ToolRun extra = run({"add-from-clipboard", "picture.png"});
    if (saved)
        setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.err.find("Parvello is not running"), std::string::npos) << alone.err;
    EXPECT_EQ(extra.status, 1);
    EXPECT_NE(extra.err.find("takes no arguments"), std::string::npos) << extra.err;
}

TEST_F(Tool, RecoverWritesTheWorkADesignerLeftUnsaved) {
    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string previous = saved ? saved : "";
    // Child processes inherit the variable, so the tool and the WorkingCopy made below share a
    // cache folder within the test's own directory.
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    // Runs before any working copy exists, to get the answer for an empty cache.
    ToolRun empty = run({"recover", "--list"});
    {
        Presentation presentation;
        trslide record;
        record.label = "left behind";
        record.saveAsJpeg = 0;
        ASSERT_TRUE(presentation.append(record, photoLike(64, 48), Picture(4, 3)).ok());
        // The copy lives only until the end of this block. While it exists the work counts as in
        // use; once it is destroyed, what it wrote stays behind as unsaved work for the runs
        // below.
        WorkingCopy copy(workingCopyRoot());
        ASSERT_TRUE(copy.update(presentation, true, {}).ok());
        // While its designer runs, the copy is not the tool's to write.
        const ToolRun busy = run({"recover", (dir / "busy.pvs").string()});
        EXPECT_EQ(busy.status, 1);
        EXPECT_NE(busy.err.find("no unsaved work left"), std::string::npos) << busy.err;
    }
    const ToolRun listed = run({"recover", "--list"});
    const ToolRun written = run({"recover", (dir / "recovered.pvs").string()});
    const ToolRun wrongName = run({"recover", (dir / "recovered.png").string()});
    if (saved)
        setenv("XDG_CACHE_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");

    // The results are checked only now, with the environment already restored.
    EXPECT_EQ(empty.status, 0);
    EXPECT_NE(empty.out.find("No unsaved work"), std::string::npos) << empty.out;
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("work-"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("1 slide, last change"), std::string::npos) << listed.out;
    EXPECT_EQ(written.status, 0) << written.err;
    // The recovered file must hold the label and size of the slide appended above, not merely
    // exist.
    const PresentationIndex index = indexOf("recovered.pvs");
    ASSERT_EQ(index.count, 1);
    EXPECT_EQ(index.slides[0].label, "left behind");
    EXPECT_EQ(index.slides[0].width, 64);
    EXPECT_EQ(wrongName.status, 1);
}

} // namespace
} // namespace parvello
