// Videos of shows played in headless chromium: the <video> element plays them to
// the end in the time the slides add up to, and a frame drawn from it has the slide's colours.

#include "headless_browser.h"
#include "imaging/codec.h"
#include "playback/video/show_export.h"
#include "playback/web/html_text.h"
#include "support/solid_picture.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <fstream>
#include <gtest/gtest.h>

namespace parvello {
namespace {

constexpr Rgb Red{200, 30, 30};
constexpr Rgb Green{30, 160, 60};
constexpr Rgb Blue{30, 60, 200};

class VideoInBrowser : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const auto found = test::findChromium();
        if (!found)
            GTEST_SKIP() << "chromium is not installed; videos cannot be tried in a browser";
        chromium = *found;
    }
    std::filesystem::path chromium;
    test::TempDir dir;
};

TEST_P(VideoInBrowser, PlaysToTheEndAndShowsEachSlide) {
    // 0.6 s red, 0.4 s green, 0.8 s blue: 1.8 s in all; blank labels, so no caption bar.
    const struct {
        Rgb colour;
        std::int32_t duration;
    } slides[] = {{Red, 60}, {Green, 40}, {Blue, 80}};
    Presentation presentation;
    for (const auto& slide : slides) {
        trslide record;
        record.duration = slide.duration;
        ASSERT_TRUE(
            presentation.append(record, test::solidPicture(200, 150, slide.colour), Picture(4, 3))
                .ok());
    }
    const std::string video = "show." + GetParam();
    const Status made = WriteShowExport(presentation, dir / video, *showExportKindOf(video), {});
    ASSERT_TRUE(made.ok()) << made.error().message;
    {
        std::ofstream page(dir / "page.html");
        // Inside the page, so the frames may be read back: a file next to it would count as
        // another origin and taint the canvas.
        auto bytes = readFileBytes(dir / video);
        ASSERT_TRUE(bytes.ok());
        std::string uri = "data:video/" + GetParam() + ";base64,";
        appendBase64(*bytes, uri);
        page << "<!doctype html><video id=v muted playsinline src=\"" << uri
             << "\"></video><canvas id=c></canvas><script>\n"
                "window.state = {ended: false, error: '', seeked: false};\n"
                "v.addEventListener('ended', () => state.ended = true);\n"
                "v.addEventListener('error', () => state.error = 'error ' + v.error.code);\n"
                "v.addEventListener('seeked', () => state.seeked = true);\n"
                "v.play().catch(e => state.error = String(e));\n"
                "</script>";
    }
    test::TempDir profile;
    test::HeadlessBrowser browser(chromium, profile.path(), 640, 480);
    ASSERT_TRUE(browser.open("file://" + (dir / "page.html").string()));
    ASSERT_TRUE(test::waitUntil(
        [&] { return browser.evaluate("state.ended || state.error !== ''") == "true"; },
        std::chrono::seconds(20)));
    EXPECT_EQ(browser.evaluate("state.error"), "\"\"");
    EXPECT_EQ(browser.evaluate("state.ended"), "true");
    EXPECT_EQ(browser.evaluate("Math.round(v.duration * 100)"), "180");
    EXPECT_EQ(browser.evaluate("v.videoWidth + 'x' + v.videoHeight"), "\"200x150\"");

    // The middle of each slide, drawn from the video: its colour in the middle of the picture.
    const struct {
        const char* time;
        Rgb colour;
    } middles[] = {{"0.3", Red}, {"0.8", Green}, {"1.4", Blue}};
    for (const auto& middle : middles) {
        browser.evaluate(std::string("state.seeked = false; v.currentTime = ") + middle.time);
        ASSERT_TRUE(test::waitUntil([&] { return browser.evaluate("state.seeked") == "true"; },
                                    std::chrono::seconds(10)));
        const std::string pixel = browser.evaluate(
            "(() => { c.width = v.videoWidth; c.height = v.videoHeight;"
            " const g = c.getContext('2d'); g.drawImage(v, 0, 0);"
            " return Array.from(g.getImageData(100, 75, 1, 1).data.slice(0, 3)).join(','); })()");
        const std::string expected = std::to_string(middle.colour.r) + "," +
                                     std::to_string(middle.colour.g) + "," +
                                     std::to_string(middle.colour.b);
        int r = 0, g = 0, b = 0;
        ASSERT_EQ(std::sscanf(pixel.c_str(), "\"%d,%d,%d\"", &r, &g, &b), 3) << pixel;
        EXPECT_TRUE(test::nearColour(Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                         static_cast<std::uint8_t>(b)},
                                     middle.colour, 8))
            << "at " << middle.time << " s: " << pixel << " instead of " << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(, VideoInBrowser, testing::Values("mp4", "webm"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace parvello
