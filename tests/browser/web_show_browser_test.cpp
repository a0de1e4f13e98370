// The web slide show in a real browser: a show made by parvello-tool, opened in headless
// chromium, watched and driven with keys.

#include "headless_browser.h"
#include "imaging/codec.h"
#include "playback/web/web_show.h"
#include "support/hostile_labels.h"
#include "support/solid_picture.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace parvello {
namespace {

// Starts the tool without a shell, so file names such as TrickyLabel need no quoting. Returns its
// exit code, 127 when it could not be started, or -1 when a signal ended it.
int runTool(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(PARVELLO_TOOL)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr Rgb Red{200, 30, 30};
constexpr Rgb Green{30, 160, 60};
constexpr Rgb Blue{30, 60, 200};
// makeShow() passes no background, so the first test expects this to be the tool's own default.
// The other tests hand it to WriteWebShow().
constexpr Rgb Background{240, 240, 240};
// The label of the first slide is its file name, with characters that mean something in HTML.
const std::string TrickyLabel = "a<b>&\"c'.png";

// Each test gets a new fixture with a folder of its own. A skip in SetUp() keeps the test body
// from running, so the bodies can rely on the chromium path being set.
class WebShowInBrowser : public testing::Test {
protected:
    void SetUp() override {
        const auto found = test::findChromium();
        if (!found)
            GTEST_SKIP() << "chromium is not installed; the web show cannot be tried in a browser";
        chromium = *found;
    }

    // Three slides: 400 × 300 red (compressed), 320 × 240 green (JPEG), 1000 × 700 blue
    // (compressed), each for `duration` unless given 0, with the default of 50.
    std::string makeShow(const std::string& durationOption) {
        const auto red = dir / TrickyLabel;
        const auto green = dir / "green.jpg";
        const auto blue = dir / "blue.png";
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. After a failure the address is still returned, and the test goes on with it.
        EXPECT_TRUE(writePictureFile(red, test::solidPicture(400, 300, Red)).ok());
        EXPECT_TRUE(writePictureFile(green, test::solidPicture(320, 240, Green)).ok());
        EXPECT_TRUE(writePictureFile(blue, test::solidPicture(1000, 700, Blue)).ok());
        const auto show = dir / "show.html";
        EXPECT_EQ(runTool({"make", show.string(), "--no-shrink", "--duration", durationOption,
                           red.string(), green.string(), blue.string()}),
                  0);
        return "file://" + show.string();
    }

    std::filesystem::path chromium;
    test::TempDir dir;
};

// One long walk through a single show: every step starts from the slide that the step before left
// current, so adding or moving a step changes what the later ones must expect.
TEST_F(WebShowInBrowser, ShowsTheFirstSlideAndMovesWithTheKeys) {
    const std::string url = makeShow("100");
    // Declared before the browser, so that it is destroyed after it, when the process using the
    // folder has ended.
    test::TempDir profile;
    test::HeadlessBrowser browser(chromium, profile.path(), 640, 480);
    ASSERT_TRUE(browser.open(url));
    // evaluate() gives JSON text, so the string 0 comes back with its quotes, and the expected
    // values carry them too.
    const auto current = [&] { return browser.evaluate("document.body.dataset.current"); };

    EXPECT_EQ(current(), "\"0\"");
    EXPECT_EQ(browser.evaluate("document.getElementById('pnllabel').textContent"),
              "\"a<b>&\\\"c'.png\"")
        << "the label is shown as text";
    // The label contains <b>, so inserting it as markup would create one such element.
    EXPECT_EQ(browser.evaluate("document.querySelectorAll('b').length"), "0")
        << "the label's markup must not become elements";
    EXPECT_EQ(browser.evaluate("document.body.dataset.playing"), "\"false\"")
        << "the show starts paused";
    const auto shownWidth = [&] {
        return browser.evaluate("Math.round(document.querySelector('.slide:not([hidden]) img')"
                                ".getBoundingClientRect().width)");
    };
    EXPECT_EQ(shownWidth(), "400") << "a slide that fits is shown at its own size";

    const std::filesystem::path shots = PARVELLO_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    ASSERT_TRUE(browser.screenshot(shots / "web-show-first-slide.png"));
    auto shot = readPictureFile(shots / "web-show-first-slide.png");
    ASSERT_TRUE(shot.ok());
    // Centred in a width of 640, the 400 pixel picture spans x from 120 to 519. So x = 320 falls
    // inside it and x = 20 beside it.
    EXPECT_TRUE(test::nearColour(shot->pixel(320, 220), Red, 12)) << "the slide in the middle";
    EXPECT_TRUE(test::nearColour(shot->pixel(20, 20), Background, 12))
        << "the background around it";

    // The rows run in order. ArrowRight on slide 2 and ArrowLeft on slide 0 stay where they are,
    // so the show does not wrap round, and Escape leaves the slide alone.
    const struct {
        const char* key;
        int code;
        const char* expected;
    } steps[] = {
        {"ArrowRight", 39, "\"1\""},
        {"End", 35, "\"2\""},
        {"ArrowRight", 39, "\"2\""},
        {"Home", 36, "\"0\""},
        {"ArrowLeft", 37, "\"0\""},
        {"ArrowDown", 40, "\"1\""},
        {"ArrowUp", 38, "\"0\""},
        {"Escape", 27, "\"0\""},
        // A presentation remote's keys, and those the other players share.
        {"PageDown", 34, "\"1\""},
        {"PageUp", 33, "\"0\""},
        {" ", 32, "\"1\""},
        {"Backspace", 8, "\"0\""},
    };
    for (const auto& step : steps) {
        browser.press(step.key, step.code);
        EXPECT_EQ(current(), step.expected) << step.key;
    }

    // A click on the slide moves on; one on a button does only what the button does.
    browser.click(320, 220);
    EXPECT_EQ(current(), "\"1\"") << "a click on the slide";
    // With the focus on the button, Space must go back from slide 1 to 0. If the page also took
    // the key as a step forward, the slide would end up at 1 again.
    browser.evaluate("document.getElementById('btnprev').focus()");
    browser.press(" ", 32);
    EXPECT_EQ(current(), "\"0\"") << "Space on the focused Previous button";

    browser.press("End", 35);
    const std::string width = shownWidth();
    const std::string height =
        browser.evaluate("Math.round(document.querySelector('.slide:not([hidden]) img')"
                         ".getBoundingClientRect().height)");
    EXPECT_LE(std::stoi(width), 640) << "a larger slide is scaled down to fit";
    // 1000 by 700 scaled to 640 wide would be 448 high. At such sizes, rounding both sides to
    // whole pixels moves the ratio of about 1.43 by far less than 0.02.
    EXPECT_NEAR(std::stod(width) / std::stod(height), 1000.0 / 700.0, 0.02) << "in proportion";
    ASSERT_TRUE(browser.screenshot(shots / "web-show-last-slide.png"));

    browser.evaluate("document.getElementById('btnrun').click()");
    // The show was made with a duration of 100, one second a slide, so it is still playing when
    // this is read right after the click.
    EXPECT_EQ(browser.evaluate("document.body.dataset.playing"), "\"true\"");
    browser.press("x", 88);
    EXPECT_EQ(browser.evaluate("document.body.dataset.playing"), "\"false\"") << "X quits the show";
}

// Text as encodeURIComponent gives it, to compare what the page shows with what was typed.
std::string uriComponent(const std::string& text) {
    static const std::string kept = "-_.!~*'()";
    std::string out;
    for (const char c : text) {
        // isalnum() is undefined for negative values, which a plain char may hold for bytes of
        // 0x80 and above.
        const auto byte = static_cast<unsigned char>(c);
        // The bound keeps bytes of multi-byte UTF-8 characters out whatever the locale says: é is
        // the bytes C3 A9 and becomes %C3%A9.
        if (std::isalnum(byte) && byte < 0x80) {
            out += c;
        } else if (kept.find(c) != std::string::npos) {
            out += c;
        } else {
            // Room for the percent sign, two hex digits and the closing NUL.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}

// Shows one slide per label and steps through them in order. The label is compared with its
// oneLine form, not with the text that was put in.
TEST_F(WebShowInBrowser, EveryLabelShowsAsTypedOnOneLine) {
    const auto& labels = test::hostileLabels();
    Presentation presentation;
    for (const test::HostileLabel& label : labels) {
        trslide record;
        record.label = label.text;
        ASSERT_TRUE(
            presentation.append(record, test::solidPicture(64, 48, Red), test::solidPicture(8, 6, Red))
                .ok());
    }
    const auto show = dir / "labels.html";
    ASSERT_TRUE(WriteWebShow(presentation, show, WebShowOptions{Background, 20}).ok());

    test::TempDir profile;
    test::HeadlessBrowser browser(chromium, profile.path(), 640, 480);
    ASSERT_TRUE(browser.open("file://" + show.string()));
    for (const test::HostileLabel& label : labels) {
        SCOPED_TRACE(label.name);
        // Encoded, the label is plain ASCII without quotes or backslashes, so it passes through
        // evaluate() without JSON escapes and a stray invisible character shows up in the failure
        // message.
        EXPECT_EQ(browser.evaluate(
                      "encodeURIComponent(document.getElementById('pnllabel').innerText)"),
                  "\"" + uriComponent(label.oneLine) + "\"");
        EXPECT_EQ(browser.evaluate("document.querySelectorAll('#pnllabel *').length"), "0");
        // The page holds the pictures of all slides at once, one for each label, so a higher count
        // means an extra element.
        EXPECT_EQ(browser.evaluate("document.images.length"), std::to_string(labels.size()))
            << "a label's markup became a picture";
        browser.press("ArrowRight", 39);
    }
}

TEST_F(WebShowInBrowser, EachSlideKeepsItsOwnDuration) {
    // 300 ms, then the default of 200 ms, then 600 ms; the page's own clock times the changes.
    Presentation presentation;
    // In hundredths of a second, like the default of 20 passed below: 30 is 300 ms, and 0 falls
    // back to 200 ms.
    const std::int32_t durations[] = {30, 0, 60};
    const Rgb colours[] = {Red, Green, Blue};
    for (int i = 0; i < 3; ++i) {
        trslide record;
        record.label = "slide " + std::to_string(i + 1);
        record.duration = durations[i];
        ASSERT_TRUE(presentation
                        .append(record, test::solidPicture(64, 48, colours[i]),
                                test::solidPicture(8, 6, colours[i]))
                        .ok());
    }
    const auto show = dir / "timed.html";
    ASSERT_TRUE(WriteWebShow(presentation, show, WebShowOptions{Background, 20}).ok());

    test::TempDir profile;
    test::HeadlessBrowser browser(chromium, profile.path(), 640, 480);
    ASSERT_TRUE(browser.open("file://" + show.string()));
    // The observer is in place before the click, so the first entry marks the start of the show.
    // Each entry holds the time, the current slide and the playing state, the last two as strings.
    browser.evaluate("window.changes = [];"
                     "new MutationObserver(() => window.changes.push([performance.now(),"
                     " document.body.dataset.current, document.body.dataset.playing]))"
                     ".observe(document.body, {attributes: true});"
                     "document.getElementById('btnrun').click(); 0");
    // Milliseconds from the first recorded change to the first one that meets the condition. With
    // exact timers, changes at 0, 300, 500 and 1100 ms give 300 for slide 1, 500 for slide 2 and
    // 1100 for the stop.
    const auto at = [&](const std::string& condition) {
        return std::stod(browser.evaluate("(window.changes.find(c => " + condition +
                                          ") || [NaN])[0] - window.changes[0][0]"));
    };
    ASSERT_TRUE(test::waitUntil(
        [&] { return browser.evaluate("window.changes.some(c => c[2] === 'false')") == "true"; },
        std::chrono::seconds(5)))
        << "the show stops after its last slide";
    // A browser's timer may fire late on a busy machine, never early.
    const double second = at("c[1] === '1'");
    const double third = at("c[1] === '2'");
    const double stopped = at("c[2] === 'false'");
    // The lower bounds lie 5 ms under the nominal times and the upper ones 400 ms above. The later
    // slides are measured from the change before them, so one late timer does not count against
    // the next slide.
    EXPECT_GE(second, 295);
    EXPECT_LT(second, 300 + 400);
    EXPECT_GE(third - second, 195) << "a duration of 0 takes the default";
    EXPECT_LT(third - second, 200 + 400);
    EXPECT_GE(stopped - third, 595);
    EXPECT_LT(stopped - third, 600 + 400);
    EXPECT_EQ(browser.evaluate("document.body.dataset.current"), "\"2\"")
        << "the show stays on its last slide";
}

} // namespace
} // namespace parvello
