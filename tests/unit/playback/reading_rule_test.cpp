// One rule for every reader of presentation files: parvello-tool, the designer's open and the
// stand-alone player refuse the same damaged files with the same fault, and accept the same
// sound ones, going by the decoded pictures rather than the sizes the records state.

#include "damaged_files.h"
#include "imaging/codec.h"
#include "playback/standalone/player_session.h"
#include "presentation/presentation_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace parvello::play {
namespace {

using test::runProgram;

// Holds the outcome of the three subcommands run on one file, so a test can set their exit codes
// and error texts side by side.
struct ToolVerdicts {
    test::ProgramRun info, extract, pdf;
};

// The braces run the commands in the order written, info first. Both outputs go below dir under
// fixed names, extracted and brochure.pdf, which the tests look up again, so a name changed here
// must change there too.
ToolVerdicts runTool(const std::filesystem::path& file, const std::filesystem::path& dir) {
    const std::string tool = PARVELLO_TOOL;
    return {runProgram({tool, "info", file.string()}),
            runProgram({tool, "extract", file.string(), (dir / "extracted").string()}),
            runProgram(
                {tool, "pdf", file.string(), (dir / "brochure.pdf").string(), "--proportional"})};
}

// A plain substring search, so wording around the fault, such as a path put before it, does not
// matter. Empty words match any text, so a damaged file needs a non-empty message for these checks
// to mean anything.
bool mentions(const std::string& text, const std::string& words) {
    return text.find(words) != std::string::npos;
}

TEST(ReadingRule, EveryReaderRefusesTheSameDamagedFilesForTheSameFault) {
    for (const test::DamagedFile& file : test::damagedFiles()) {
        SCOPED_TRACE(file.name);
        test::TempDir dir;
        const auto path = dir / (file.name + ".pvs");
        test::writeBytes(path, file.bytes);

        // The ASSERT comes before error() is read. It also ends the whole test, so files later in
        // the list are not tried once the designer opens a damaged one.
        const auto designer = OpenPresentationFile(path, AddSlideSettings{});
        ASSERT_FALSE(designer.ok());
        EXPECT_TRUE(mentions(designer.error().message, file.message)) << designer.error().message;

        const ToolVerdicts tool = runTool(path, dir.path());
        EXPECT_EQ(tool.extract.exitCode, 1);
        EXPECT_TRUE(mentions(tool.extract.err, file.message)) << tool.extract.err;
        EXPECT_EQ(tool.pdf.exitCode, 1);
        EXPECT_TRUE(mentions(tool.pdf.err, file.message)) << tool.pdf.err;
        // A refused file must leave no brochure behind, not even a partly written one.
        EXPECT_FALSE(std::filesystem::exists(dir / "brochure.pdf"));

        auto player = PlayerSession::open(path);
        if (file.indexFails) {
            EXPECT_EQ(tool.info.exitCode, 1);
            EXPECT_TRUE(mentions(tool.info.err, file.message)) << tool.info.err;
            // The player names a file that is no presentation in its own words.
            const auto* error = std::get_if<LoadError>(&player);
            // get_if gives null when the variant holds a session, so this must stay ahead of the
            // reads through error.
            ASSERT_NE(error, nullptr) << "the player opened it";
            const std::string expected = file.message == parvello::NotPresentationMessage
                                             ? play::NotPresentationMessage
                                             : file.message;
            EXPECT_TRUE(mentions(error->message, expected)) << error->message;
            // There is no session to decode, and the checks below expect info to succeed.
            continue;
        }
        // The table is sound, a picture is not: the listing works, and the player shows the
        // fault in place of that slide.
        EXPECT_EQ(tool.info.exitCode, 0) << tool.info.err;
        auto* session = std::get_if<PlayerSession>(&player);
        ASSERT_NE(session, nullptr);
        std::string faults;
        BlockBuffers buffers;
        for (int slide = 0; slide < session->count(); ++slide) {
            SlideFrame frame;
            // Both limits are 32768, far above the test pictures; with the same view the next test
            // expects frames in the pictures' own sizes, such as 40 by 30.
            session->decode(slide, FrameView{false, 1 << 15, 1 << 15}, buffers, frame);
            if (!frame.shown())
                faults += frame.problem + "\n";
        }
        // The faults of all slides are joined, so one slide naming the fault is enough and which
        // one is not checked. Were every slide shown, the text would be empty and the check would
        // fail.
        EXPECT_TRUE(mentions(faults, file.message)) << faults;
    }
}

TEST(ReadingRule, EveryReaderGoesByTheDecodedPicturesNotTheStatedSizes) {
    // Decoded width and height by slide index, the same for every misleading file.
    const std::pair<int, int> sizes[] = {{40, 30}, {30, 20}};
    for (const test::MisleadingFile& file : test::misleadingFiles()) {
        SCOPED_TRACE(file.name);
        test::TempDir dir;
        const auto path = dir / (file.name + ".pvs");
        test::writeBytes(path, file.bytes);

        const auto designer = OpenPresentationFile(path, AddSlideSettings{});
        ASSERT_TRUE(designer.ok()) << designer.error().message;
        for (int slide = 0; slide < 2; ++slide) {
            EXPECT_EQ(designer->slide(slide).width, sizes[slide].first);
            EXPECT_EQ(designer->slide(slide).height, sizes[slide].second);
        }

        const ToolVerdicts tool = runTool(path, dir.path());
        EXPECT_EQ(tool.info.exitCode, 0) << tool.info.err;
        ASSERT_EQ(tool.extract.exitCode, 0) << tool.extract.err;
        // File names count from 1, so slide-001 is index 0, whose decoded width is 40.
        auto extracted = readPictureFile(dir / "extracted" / "slide-001.png");
        ASSERT_TRUE(extracted.ok());
        EXPECT_EQ(extracted->width(), 40);
        ASSERT_EQ(tool.pdf.exitCode, 0) << tool.pdf.err;
        // qpdf returns 0 only when it finds neither errors nor warnings, so a merely repairable
        // brochure fails too.
        EXPECT_EQ(runProgram({"qpdf", "--check", (dir / "brochure.pdf").string()}).exitCode, 0);

        auto player = PlayerSession::open(path);
        auto* session = std::get_if<PlayerSession>(&player);
        ASSERT_NE(session, nullptr);
        BlockBuffers buffers;
        for (int slide = 0; slide < 2; ++slide) {
            SlideFrame frame;
            session->decode(slide, FrameView{false, 1 << 15, 1 << 15}, buffers, frame);
            ASSERT_TRUE(frame.shown()) << frame.problem;
            EXPECT_EQ(frame.width, sizes[slide].first);
            EXPECT_EQ(frame.height, sizes[slide].second);
        }
    }
}

} // namespace
} // namespace parvello::play
