// parvello-tool pdf as scripts run it: a separate process with files and an exit status.

#include "presentation/presentation_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "unit/presentation/test_pictures.h"

#include <fstream>
#include <gtest/gtest.h>

namespace parvello {
namespace {

using test::runProgram;

// Each test gets a fresh temporary folder with one show of five slides saved twice, as a plain
// presentation and as a self-running one. The tests then run the real tool on those files and look
// at its exit status, its messages and the PDF, which qpdf and pdftotext read back.
class ToolPdf : public testing::Test {
protected:
    void SetUp() override {
        Presentation show;
        for (int i = 0; i < 5; ++i) {
            trslide record;
            record.label = "slide " + std::to_string(i);
            // Slides 1 and 3 have the flag set, slides 0, 2 and 4 don't, so one show holds both
            // kinds.
            record.saveAsJpeg = i % 2;
            ASSERT_TRUE(show.append(record, test::fewColours(80 + 10 * i, 60), Picture(2, 2)).ok());
        }
        ASSERT_TRUE(SavePresentationFile(show, presentation, {}).ok());
        // One line of text is enough for a player, as the tests only read the packed file and
        // don't run it. The temporary stream closes at the end of the statement, so the bytes are
        // on disk before the next line uses the path.
        std::ofstream(dir / "player", std::ios::binary) << "#!a player program\n";
        ASSERT_TRUE(SavePresentationFile(show, selfRunning, {dir / "player"}).ok());
    }

    test::ProgramRun tool(std::vector<std::string> args) {
        args.insert(args.begin(), {PARVELLO_TOOL, "pdf"});
        return runProgram(args);
    }

    // Gives -1 when qpdf fails, so a missing or broken PDF shows up as a wrong count; std::stoi
    // would throw on output without a number.
    int pageCount(const std::filesystem::path& pdf) {
        const test::ProgramRun pages = runProgram({"qpdf", "--show-npages", pdf.string()});
        return pages.exitCode == 0 ? std::stoi(pages.out) : -1;
    }

    // The paths below are built from dir in their initialisers, so it must stay declared before
    // them.
    test::TempDir dir;
    std::filesystem::path presentation = dir / "show.pvs";
    std::filesystem::path selfRunning = dir / "show.exe";
    std::filesystem::path out = dir / "show.pdf";
};

// Five slides in a grid of 2 by 2 put four on the first page and one on the second, hence two
// pages. The options are given once as two arguments and once with an equals sign, so both forms
// are covered.
TEST_F(ToolPdf, WritesTheBrochureInTheGridAsked) {
    const test::ProgramRun run =
        tool({presentation.string(), out.string(), "--columns", "2", "--rows=2", "--proportional"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(runProgram({"qpdf", "--check", out.string()}).exitCode, 0);
    EXPECT_EQ(pageCount(out), 2);
    const std::string text = runProgram({"pdftotext", out.string(), "-"}).out;
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(text.find("slide " + std::to_string(i)), std::string::npos) << i;
}

TEST_F(ToolPdf, ReadsSelfRunningPresentations) {
    const test::ProgramRun run = tool({selfRunning.string(), out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without options each slide has a page of its own, so five slides give five pages.
    EXPECT_EQ(pageCount(out), 5);
}

TEST_F(ToolPdf, HelpDescribesTheOptions) {
    const test::ProgramRun run = tool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"PRESENTATION OUT.pdf", "--columns C", "--rows R", "--proportional"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST_F(ToolPdf, BadInputFailsWithAMessageAndNoFile) {
    std::ofstream(dir / "notes.txt") << "not a presentation";
    // The values 0 and x are refused as numbers, while 30 rows is an accepted number that fails
    // later because the page can't hold them.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{presentation.string()}, "needs a presentation file and the PDF file"},
        {{presentation.string(), out.string(), "--columns", "0"}, "columns"},
        {{presentation.string(), out.string(), "--rows", "x"}, "rows"},
        {{presentation.string(), out.string(), "--rows", "30"}, "no room"},
        {{(dir / "notes.txt").string(), out.string()}, "The file isn't PVS"},
        {{(dir / "missing.pvs").string(), out.string()}, "missing.pvs"},
        {{presentation.string(), (dir / "no" / "folder.pdf").string()}, "folder.pdf"},
    };
    for (const auto& c : cases) {
        const test::ProgramRun run = tool(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The cases share one folder, so a PDF left behind by one of them would make the later
        // ones fail here too.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.message;
    }
}

TEST_F(ToolPdf, MessagesGiveRangesAndNameTheFileTheyAreAbout) {
    // A folder already has the name that the first extracted picture would take, so the extract
    // case below can't create its file.
    std::filesystem::create_directories(dir / "taken" / "slide-001.png");
    const struct {
        std::vector<std::string> args;
        const char* says;
        const char* never;
    } cases[] = {
        {{"pdf", presentation.string(), out.string(), "--columns", "0"},
         "--columns needs a whole number from 1 to 100, not \"0\"",
         ""},
        {{"pdf", presentation.string(), out.string(), "--rows", "99999999999999999999"},
         "--rows needs a whole number from 1 to 100",
         "needs a whole number, not"},
        {{"pdf", presentation.string(), out.string(), "--rows", "30"},
         "1 column and 30 rows",
         "1 columns"},
        {{"make", (dir / "x.pvs").string(), "--max-width", "2001", presentation.string()},
         "--max-width needs a whole number from 1 to 2000",
         ""},
        // Failures to write name the output alone, not the presentation read.
        {{"pdf", presentation.string(), (dir / "no" / "folder.pdf").string()},
         "parvello-tool: Cannot create file",
         "show.pvs"},
        {{"extract", presentation.string(), (dir / "taken").string()},
         "parvello-tool: Cannot create file",
         "show.pvs"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // The cases run pdf, make and extract, so they carry the command themselves and go round
        // tool(), which puts in pdf.
        args.insert(args.begin(), PARVELLO_TOOL);
        const test::ProgramRun run = runProgram(args);
        EXPECT_EQ(run.exitCode, 1) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // An empty string means there is nothing to rule out. It has to be skipped, because
        // find("") gives 0 rather than npos and the check would fail.
        if (*c.never) {
            EXPECT_EQ(run.err.find(c.never), std::string::npos) << run.err;
        }
    }
}

} // namespace
} // namespace parvello
