// The real designer killed (SIGKILL) at random moments while slides are added, pasted, moved,
// relabelled and deleted: started again, it restores the work, and the presentation saved from
// it is byte for byte the one saved at the same point of an undisturbed run.

#include "imaging/codec.h"
#include "presentation/presentation_reader.h"
#include "support/designer_keys.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives the designer from outside with keys, clipboard and window searches, running one scripted
// list of edits twice over. The first pass saves `after-1.pvs` to `after-9.pvs` in the temporary
// home and checks the labels in each. Two further rounds play a random part of the same script,
// kill the designer in the last step, start it again and compare what it restores with those
// files. The kill rounds depend on the first pass having finished, and on the unsaved-slides
// folder in the shared home being emptied between designers.
constexpr const char* kProgram = PARVELLO_BIN_DIR "/parvello";
constexpr const char* kTool = PARVELLO_BIN_DIR "/parvello-tool";

// Reads the whole file unchanged. A file that cannot be opened gives an empty vector and no error,
// so a caller comparing two results must know that the files exist.
std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Red holds the seed, which tells the pictures apart; green changes every 9 columns and blue every
// 7 rows, wrapping at 256. At x = 63 the green is 7 * 40 = 280, stored as 24. Nothing here is
// random, so the slides are the same in each run and the saved files can be compared byte for
// byte.
Picture banded(int width, int height, std::uint8_t seed) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, {seed, std::uint8_t((x / 9) * 40), std::uint8_t((y / 7) * 30)});
    return picture;
}

class RecoveryDesktopTest : public ::testing::Test {
protected:
    RecoveryDesktopTest() : desktop(TestDesktop::Options{1280, 900, true, true}) {
        fs::create_directories(home / "config" / "parvello");
        fs::create_directories(home / "run");
        ::chmod((home / "run").c_str(), 0700);
        fs::create_directories(PARVELLO_SCREENSHOT_DIR);
        std::ofstream(home / "config" / "parvello" / "parvello.ini") << "[Startup]\nshow=0\n";
        // Sizes grow with the seeds: picture1 is 300 x 200, picture2 410 x 240, picture3 520 x
        // 280. The clips below are 500 x 260 and 380 x 260, so a slide can be recognised by its
        // size even where its label is empty.
        const std::uint8_t seeds[] = {30, 90, 150, 210};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(writePictureFile(home / ("picture" + std::to_string(i + 1) + ".png"),
                                         banded(300 + 110 * i, 200 + 40 * i, seeds[i]))
                            .ok());
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(writePictureFile(home / ("clip" + std::to_string(i + 1) + ".png"),
                                         banded(500 - 120 * i, 260, std::uint8_t(60 + 100 * i)))
                            .ok());
    }

    std::vector<std::string> environment() const {
        return {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                "XDG_RUNTIME_DIR=" + (home / "run").string()};
    }

    // Looks for the icon's title and class as xwininfo prints them in the tree of windows below
    // the root. The text must match exactly, so a change of the window's title or class breaks the
    // wait in startDesigner.
    bool trayIconPresent() {
        const std::string tree = desktop.run({"xwininfo", "-root", "-tree"}).output;
        return tree.find("\"Parvello\": (\"parvello\" \"Parvello\")") != std::string::npos;
    }

    // The icon is the sign that the designer is up, since its window may stay hidden. If the icon
    // does not come within 20 s the test is marked failed, but the process id is still returned.
    pid_t startDesigner() {
        const pid_t pid = desktop.start({kProgram}, environment());
        EXPECT_TRUE(waitUntil([&] { return trayIconPresent(); }, 20s));
        return pid;
    }

    unsigned long designerWindow() { return desktop.waitForWindow("^Parvello Designer$", 10s); }

    // Shows the hidden designer with the tool's hand-over: a second start brings it to the front.
    unsigned long showDesigner() {
        desktop.wait(desktop.start({kProgram}, environment()), 10s);
        return designerWindow();
    }

    // The keyboard on the slide column, at slide `row`.
    void focusSlide(unsigned long window, int row) {
        // The click puts the keyboard on the column and Home gives a known starting point,
        // whatever slide was selected before. Rows count from 0, so row 2 is Home, Down, Down: the
        // third slide.
        const WindowGeometry g = desktop.windowGeometry(window);
        desktop.run({"xdotool", "mousemove", "--sync", std::to_string(g.x + 120),
                     std::to_string(g.y + 100), "click", "1"});
        std::vector<std::string> keys = {"Home"};
        for (int i = 0; i < row; ++i)
            keys.push_back("Down");
        pressKeys(desktop, window, keys);
    }

    void paste(const std::string& picture, bool wait) {
        const pid_t owner = desktop.start({"xclip", "-selection", "clipboard", "-t", "image/png",
                                           "-i", (home / picture).string()});
        // xclip must own the clipboard before the tool asks the designer to read it.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(desktop.wait(desktop.start({kTool, "add-from-clipboard"}, environment()), 10s),
                  0);
        // The designer clears the clipboard once the slide is in, which ends xclip.
        if (wait) {
            EXPECT_EQ(desktop.wait(owner, 10s), 0) << "the pasted picture was not taken";
        }
    }

    // The steps, one change of the slide list each; a step that made two could be cut between
    // them and give back a list that no undisturbed run saved. `wait` says whether the step waits
    // for its end (the kill test leaves its last step running).
    std::vector<std::function<void(unsigned long, bool)>> steps() {
        // The ASSERT inside leaves just the inner lambda; the script carries on unless the caller
        // looks at HasFatalFailure.
        const auto add = [this](const std::string& name) {
            return [this, name](unsigned long window, bool) {
                ASSERT_TRUE(addSlidesThroughDialog(desktop, window, home.path(), name));
            };
        };
        return {
            add("picture1.png"),
            add("picture2.png"),
            [this](unsigned long, bool wait) { paste("clip1.png", wait); },
            [this](unsigned long window, bool) {
                // Row 2 is the slide pasted a step earlier; ctrl+Up puts it ahead of picture2.png.
                focusSlide(window, 2);
                pressKeys(desktop, window, {"ctrl+Up"});
            },
            [this](unsigned long window, bool) {
                // From the slide column to the "Slide" page's label.
                focusSlide(window, 0);
                // ctrl+a selects the old label so that the next key replaces it. A single letter
                // does this in one key press, whereas a longer text would pass through several
                // labels on the way.
                pressKeys(desktop, window, {"Tab", "Right", "Tab", "Tab", "Tab", "ctrl+a"});
                typeText(desktop, "Q");
            },
            [this](unsigned long window, bool) {
                // After the move, row 1 is the first pasted slide, so this leaves "Q" and
                // picture2.png.
                focusSlide(window, 1);
                pressKeys(desktop, window, {"Delete"});
            },
            [this](unsigned long, bool wait) { paste("clip2.png", wait); },
            add("picture3.png"),
            [this](unsigned long window, bool) {
                // Row 3 is picture3.png, just added at the end; it changes places with the second
                // pasted slide.
                focusSlide(window, 3);
                pressKeys(desktop, window, {"ctrl+Up"});
            },
        };
    }

    // Saves through the save dialog and waits for the file.
    void save(unsigned long window, const fs::path& file) {
        // The asserts in here return to the caller without stopping the test, which is why both
        // callers check HasFatalFailure straight after.
        pressKeys(desktop, window, {"alt+f", "s"});
        const unsigned long dialog = desktop.waitForWindow("^Save slide Show$");
        ASSERT_NE(dialog, 0u) << "no save dialog";
        // typeText and the Return below name no window, so their keys go wherever the focus is.
        desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(dialog)});
        typeText(desktop, file.string());
        desktop.run({"xdotool", "key", "Return"});
        // The existence test has to come first, because file_size throws for a missing file.
        ASSERT_TRUE(waitUntil([&] { return fs::exists(file) && fs::file_size(file) > 14; }, 20s))
            << file;
        // The dialog must be gone before the next step sends its keys to the designer. Each look
        // waits at most 100 ms for the window, and finding none is the success.
        ASSERT_TRUE(
            waitUntil([&] { return desktop.waitForWindow("^Save slide Show$", 100ms) == 0; }, 5s));
        std::this_thread::sleep_for(300ms);
    }

    TempDir home;
    TestDesktop desktop;
};

TEST_F(RecoveryDesktopTest, KilledAtRandomTheDesignerGivesBackEveryCompletedChange) {
    const auto script = steps();
    const int count = int(script.size());

    // The undisturbed run, saved after every step.
    const pid_t reference = startDesigner();
    const unsigned long window = showDesigner();
    ASSERT_NE(window, 0u);
    // The labels after each step show that the keys did what the steps say.
    const std::vector<std::vector<std::string>> labels = {
        {"picture1.png"},
        {"picture1.png", "picture2.png"},
        {"picture1.png", "picture2.png", ""},
        {"picture1.png", "", "picture2.png"},
        {"Q", "", "picture2.png"},
        {"Q", "picture2.png"},
        {"Q", "picture2.png", ""},
        {"Q", "picture2.png", "", "picture3.png"},
        {"Q", "picture2.png", "picture3.png", ""},
    };
    // One list of labels belongs to each step, so a step added to steps() needs its row here too.
    ASSERT_EQ(labels.size(), script.size());
    for (int step = 0; step < count; ++step) {
        script[std::size_t(step)](window, true);
        std::this_thread::sleep_for(500ms);
        // File numbers count from 1: `after-3.pvs` is the state once three steps are done.
        const fs::path file = home / ("after-" + std::to_string(step + 1) + ".pvs");
        save(window, file);
        if (HasFatalFailure())
            return;
        auto index = ReadPresentationIndex(file);
        ASSERT_TRUE(index.ok());
        std::vector<std::string> got;
        for (const trslide& slide : index->slides)
            got.push_back(slide.label);
        // Stops at the first difference, since each later step selects its slide by position and
        // would act on the wrong one.
        ASSERT_EQ(got, labels[std::size_t(step)]) << "after step " << step + 1;
    }
    EXPECT_TRUE(desktop.screenshot(fs::path(PARVELLO_SCREENSHOT_DIR) / "recovery-reference.png"));
    desktop.stop(reference);
    // Whatever the first designer left here would otherwise be offered for restoring in the first
    // kill round.
    for (const auto& entry : fs::directory_iterator(home / ".cache" / "parvello" / "unsaved"))
        fs::remove_all(entry.path());

    // PARVELLO_KILL_SEED repeats a run whose seed a failure reported.
    const unsigned seed = std::getenv("PARVELLO_KILL_SEED")
                              ? unsigned(std::stoul(std::getenv("PARVELLO_KILL_SEED")))
                              : std::random_device{}();
    SCOPED_TRACE("PARVELLO_KILL_SEED=" + std::to_string(seed));
    // Both rounds draw from this one generator, step first and delay second, so the order of the
    // draws is part of what a seed means. A seed brings back the chosen steps and delays; the
    // exact instant of the kill still depends on the machine.
    std::mt19937 random(seed);
    for (int round = 0; round < 2; ++round) {
        const int last = std::uniform_int_distribution<int>(1, count)(random);
        const int delay = std::uniform_int_distribution<int>(0, 400)(random);
        const std::string context =
            "killed " + std::to_string(delay) + " ms into step " + std::to_string(last);
        SCOPED_TRACE(context);

        const pid_t designer = startDesigner();
        const unsigned long shown = showDesigner();
        ASSERT_NE(shown, 0u);
        for (int step = 0; step < last; ++step) {
            // With `last` = 4, steps 1 to 3 run to their end and get 500 ms each to settle, then
            // step 4 is started and the kill follows after `delay`. The settling matters because
            // the comparison below accepts a loss of the interrupted step and nothing earlier.
            const bool lastStep = step == last - 1;
            script[std::size_t(step)](shown, !lastStep);
            if (!lastStep)
                std::this_thread::sleep_for(500ms);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(designer, SIGKILL);
        EXPECT_NE(desktop.wait(designer, 5s), -1);
        // Whatever dialog the killed designer had open goes with it.
        ASSERT_TRUE(waitUntil(
            [&] { return desktop.waitForWindow("^Parvello Designer$", 100ms) == 0; }, 5s));

        // The window comes up to ask about the unsaved slides.
        const pid_t again = desktop.start({kProgram}, environment());
        const unsigned long restored = desktop.waitForWindow("^Parvello Designer$", 15s);
        // Allowed for step 1 alone. From step 2 on there was at least one finished change, so a
        // missing window is a failure.
        if (last == 1 && restored == 0) {
            // Killed before the first slide was in: nothing to give back.
            desktop.stop(again);
            continue;
        }
        ASSERT_NE(restored, 0u) << "no question about the unsaved slides";
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(
            desktop.screenshot(fs::path(PARVELLO_SCREENSHOT_DIR) / "recovery-question.png"));
        // Restore is the question's default answer.
        desktop.run({"xdotool", "key", "Return"});
        std::this_thread::sleep_for(1s);
        const fs::path saved = home / ("restored-" + std::to_string(round) + ".pvs");
        save(restored, saved);
        if (HasFatalFailure())
            return;
        desktop.stop(again);

        const std::vector<char> bytes = fileBytes(saved);
        // The kill can fall on either side of the change, so both neighbours count as right: for
        // `last` = 4 these are `after-3.pvs` and `after-4.pvs`. For step 1 there is no earlier
        // file, hence the guard.
        const bool before =
            last >= 2 && bytes == fileBytes(home / ("after-" + std::to_string(last - 1) + ".pvs"));
        const bool after = bytes == fileBytes(home / ("after-" + std::to_string(last) + ".pvs"));
        // Used in the failure message to show which slides differ, in the form "[Q 300x200] " for
        // each slide and then the file size. A file that cannot be read as a presentation gives
        // the size alone.
        const auto describe = [](const fs::path& file) {
            std::string text;
            if (auto index = ReadPresentationIndex(file); index.ok())
                for (const trslide& slide : index->slides)
                    text += "[" + slide.label + " " + std::to_string(slide.width) + "x" +
                            std::to_string(slide.height) + "] ";
            return text + std::to_string(fs::file_size(file)) + " bytes";
        };
        EXPECT_TRUE(before || after)
            << "the restored presentation is neither the one before the interrupted step nor "
               "the one after it:\n  restored "
            << describe(saved) << "\n  before   "
            << (last >= 2 ? describe(home / ("after-" + std::to_string(last - 1) + ".pvs")) : "")
            << "\n  after    " << describe(home / ("after-" + std::to_string(last) + ".pvs"));
        if (!before && !after) {
            EXPECT_TRUE(
                desktop.screenshot(fs::path(PARVELLO_SCREENSHOT_DIR) /
                                   ("recovery-mismatch-" + std::to_string(round) + ".png")));
        }
        // Leaves the next round with no slides to restore except its own.
        for (const auto& entry : fs::directory_iterator(home / ".cache" / "parvello" / "unsaved"))
            fs::remove_all(entry.path());
    }
}

} // namespace
} // namespace parvello::test
