/*
 * Exports small slide shows built in memory to MP4, WebM and GIF and reads the files back with
 * outside decoders, so the exporter is judged by what other programs see. The fixture holds the
 * presentation, the options and a temporary directory: a test adds slides, may change the options,
 * writes a file there and compares its sizes, times and pixels with the slides loaded back from
 * the presentation. Tests shared by both video formats run once for each through a parameter,
 * while GIF has its own because its palettes and partial frames need other checks. The rules for
 * slide times, canvas size, changed area and file kind are also tested directly, without writing a
 * file.
 */
#include "imaging/codec.h"
#include "playback/video/changed_area.h"
#include "playback/video/gif_show_writer.h"
#include "playback/video/show_export.h"
#include "playback/video/video_writer.h"
#include "support/temp_dir.h"
#include "video_support.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace parvello {
namespace {

namespace fs = std::filesystem;

// Flat areas with edges on even pixels and a gentle gradient: what 4:2:0 video keeps.
Picture blocks(int width, int height, Rgb a, Rgb b) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Squares of 16 pixels alternate like a chessboard: x 16, y 0 gives 1 + 0, which is
            // odd, so that square takes b.
            const bool first = ((x / 16) + (y / 16)) % 2 == 0;
            Rgb c = first ? a : b;
            // Green rises by one every four rows and stops at 255, so that a bright colour cannot
            // wrap round to a dark one: 250 reaches the limit at row 20 and stays there.
            c.g = static_cast<std::uint8_t>(std::min(255, c.g + y / 4));
            picture.setPixel(x, y, c);
        }
    return picture;
}

Picture flat(int width, int height, Rgb colour) {
    Picture picture(width, height);
    picture.fill(colour);
    return picture;
}

// Counts the pixels whose channels add up to less than 200, from row top up to but not including
// row bottom. The tests aim it at the caption bar, where an empty bar must give 0 and lettering
// more than 30.
int darkPixels(const Picture& picture, int top, int bottom) {
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb p = picture.pixel(x, y);
            // The whole comparison is added as 1 or 0: (60, 60, 60) sums to 180 and counts, (70,
            // 70, 70) sums to 210 and does not.
            dark += p.r + p.g + p.b < 200;
        }
    return dark;
}

// GoogleTest builds a new fixture for each test, so slides, options and files never carry over
// from one test to the next.
class VideoExport : public testing::Test {
protected:
    // Durations are hundredths of a second. A failed append ends only this helper, because
    // ASSERT_TRUE returns from the function it stands in; the calling test is marked as failed but
    // runs on.
    void add(const Picture& picture, std::int32_t duration, const std::string& label) {
        trslide record;
        record.label = label;
        record.duration = duration;
        ASSERT_TRUE(presentation.append(record, picture, Picture(4, 3)).ok());
    }
    // Three slides of different sizes: 1 s, the default 0.5 s and 2.5 s.
    void addThree() {
        add(blocks(320, 240, {200, 40, 40}, {30, 60, 200}), 100, "First <b>&amp;</b> slide");
        // Two spaces count as no label, yet this slide still gets the bar, because the bar belongs
        // to the whole canvas and the other slides have text. Its duration of 0 takes the default
        // of 50.
        add(blocks(160, 120, {250, 250, 250}, {20, 20, 20}), 0, "  ");
        add(flat(100, 60, {90, 160, 90}), 250, "שלום 世界 🎬");
    }
    Presentation presentation;
    // In order: the colour around slides smaller than the canvas, the default duration in
    // hundredths, and labels switched on.
    ShowExportOptions options{{240, 240, 240}, 50, true};
    test::TempDir dir;
};

// A positive duration stands, 0 or less takes the default, and a default of 0 or less gives way to
// 100. The last two rows lie on either side of the longest accepted time: 214'748'364 hundredths
// are 2'147'483'640 milliseconds, just inside a signed 32-bit number, while 300'000'000 would not
// fit and takes the default.
TEST(ExportedSlideTime, WhatThePlayerWouldWaitOrTheDefault) {
    const struct {
        std::int32_t duration, defaultDuration;
        std::int64_t time;
    } cases[] = {
        {100, 50, 100},
        {1, 50, 1},
        {0, 50, 50},
        {-5, 50, 50},
        {0, 0, 100},
        {0, -3, 100},
        {-1, -1, 100},
        {300'000'000, 70, 70},
        {214'748'364, 0, 214'748'364},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportedSlideTime(c.duration, c.defaultDuration), c.time)
            << c.duration << " / " << c.defaultDuration;
}

TEST_F(VideoExport, CanvasIsTheLargestSlideWithABarWhenAnyLabelShows) {
    add(flat(5, 10, {}), 100, "");
    // The width comes from this slide and the height from the one before, so the canvas is 11 x 10
    // although no slide has that size. A label of white space brings no bar.
    add(flat(11, 3, {}), 100, " \t");
    EXPECT_EQ(showCanvas(presentation, true, false).height, 10);
    presentation.slide(1).label = "x";
    const ShowCanvas odd = showCanvas(presentation, true, false);
    EXPECT_EQ(odd.width, 11);
    EXPECT_EQ(odd.height, 10 + CaptionBarHeight);
    EXPECT_TRUE(odd.captionBar);
    // The last argument asks for even sides, which 4:2:0 video needs. Width 11 becomes 12, and the
    // height gains its row in the slide area, not in the bar. These sums hold because
    // CaptionBarHeight is odd; with an even one, 10 rows of slides would need no extra row.
    const ShowCanvas even = showCanvas(presentation, true, true);
    EXPECT_EQ(even.width, 12);
    EXPECT_EQ(even.height, 11 + CaptionBarHeight);
    EXPECT_EQ(even.slideAreaHeight, 11);
    EXPECT_FALSE(showCanvas(presentation, false, false).captionBar);
}

TEST(ChangedArea, TheSmallestRectangleAroundEveryDifference) {
    Picture a = flat(20, 10, {1, 2, 3});
    Picture b = a;
    EXPECT_FALSE(changedArea(a, b));
    b.setPixel(3, 7, {9, 9, 9});
    b.setPixel(15, 2, {9, 9, 9});
    // The two changed pixels are the lower left and upper right corners, so the origin (3, 2) must
    // combine both. Columns 3 to 15 make 13 and rows 2 to 7 make 6, as both ends count.
    EXPECT_EQ(changedArea(a, b), (PixelRect{3, 2, 13, 6}));
    b = a;
    // The very last pixel catches a scan that stops one row or column early.
    b.setPixel(19, 9, {0, 0, 0});
    EXPECT_EQ(changedArea(a, b), (PixelRect{19, 9, 1, 1}));
}

TEST(ShowExportKind, ByExtensionInAnyCase) {
    EXPECT_EQ(showExportKindOf("a.MP4"), ShowExportKind::Mp4);
    EXPECT_EQ(showExportKindOf("a.webm"), ShowExportKind::WebM);
    EXPECT_EQ(showExportKindOf("x/a.Gif"), ShowExportKind::Gif);
    // Only the last extension counts, and a name without a dot has none.
    EXPECT_FALSE(showExportKindOf("a.mp4.pvs"));
    EXPECT_FALSE(showExportKindOf("mp4"));
}

// Each TEST_P on this class runs twice, with GetParam() giving Mp4 in one run and WebM in the
// other.
class VideoFormats : public VideoExport, public testing::WithParamInterface<ShowExportKind> {
protected:
    fs::path file() const {
        return dir / (GetParam() == ShowExportKind::Mp4 ? "show.mp4" : "show.webm");
    }
};

TEST_P(VideoFormats, EverySlideIsOneFrameLastingItsTimeWithItsPixelsAndCaption) {
    addThree();
    // The callback must come once for each slide, in order, counting from 1 up to the total.
    std::vector<int> progress;
    ASSERT_TRUE(
        WriteShowExport(presentation, file(), GetParam(), options, [&](int done, int total) {
            EXPECT_EQ(total, 3);
            progress.push_back(done);
        }).ok());
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));

    const test::ProbedVideo video = test::probeVideo(file());
    EXPECT_EQ(video.codec, GetParam() == ShowExportKind::Mp4 ? "h264" : "vp9");
    EXPECT_EQ(video.pixelFormat, "yuv420p");
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240 + CaptionBarHeight + 1);
    // The slides last 1, 0.5 and 2.5 seconds, so the frames start at 0, 1 and 1.5. A slide is held
    // by the time of its single frame, not by repeating it at a fixed rate.
    EXPECT_NEAR(video.duration, 4.0, 0.01);
    ASSERT_EQ(video.frameTimes.size(), 3u);
    EXPECT_NEAR(video.frameTimes[0], 0.0, 0.001);
    EXPECT_NEAR(video.frameTimes[1], 1.0, 0.001);
    EXPECT_NEAR(video.frameTimes[2], 1.5, 0.001);
    if (GetParam() == ShowExportKind::Mp4) {
        // No later frame starts after the last slide to show how long it lasted, so its own stated
        // duration is checked.
        EXPECT_NEAR(video.frameDurations[2], 2.5, 0.001);
        // The index comes before the pictures, so the video plays while it downloads.
        std::ifstream in(file(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
    }

    const auto frames = test::decodeVideoFrames(file(), video.width, video.height);
    ASSERT_EQ(frames.size(), 3u);
    const int area = 240 + 1; // the slide area grows by the row that makes the height even
    for (int i = 0; i < 3; ++i) {
        Picture slide;
        ASSERT_TRUE(presentation.loadPicture(i, slide).ok());
        // Slides are centred in the slide area: the 160 x 120 one lands at 80, (241 - 120) / 2 =
        // 60 and the 100 x 60 one at 110, 90.
        const int left = (320 - slide.width()) / 2;
        const int top = (area - slide.height()) / 2;
        const auto inside = test::compareAsVideo(frames[i], left, top, slide);
        // The limits leave room for lossy coding: brightness may be off by less than 2 on average
        // and less than 24 at the worst pixel, and the mean colour of a cell by at most 8.
        EXPECT_LT(inside.luma.mean, 2.0) << "slide " << i;
        EXPECT_LT(inside.luma.largest, 24) << "slide " << i;
        EXPECT_LE(inside.cellLargest, 8) << "slide " << i;
        // A slide as wide as the canvas leaves no margin to look at. Beside the others, a strip of
        // 4 columns at the left edge must show the background over the full slide area.
        if (slide.width() < 320) {
            const auto background =
                test::comparePixels(frames[i], 0, 0, flat(4, area, {240, 240, 240}), 0, 0, 4, area);
            EXPECT_LE(background.largest, 6) << "slide " << i;
        }
    }
    // Labelled slides show their text in the bar; the blank one only the empty bar.
    EXPECT_GT(darkPixels(frames[0], area + 8, area + 30), 30);
    EXPECT_EQ(darkPixels(frames[1], area + 8, area + 30), 0);
    EXPECT_GT(darkPixels(frames[2], area + 8, area + 30), 30);
}

TEST_P(VideoFormats, WithoutLabelsThereIsNoBar) {
    addThree();
    options.labels = false;
    ASSERT_TRUE(WriteShowExport(presentation, file(), GetParam(), options).ok());
    const test::ProbedVideo video = test::probeVideo(file());
    EXPECT_EQ(video.width, 320);
    // 240 is even already, so without the bar no row is added.
    EXPECT_EQ(video.height, 240);
}

TEST_P(VideoFormats, TinySlidesMakeATwoByTwoVideo) {
    add(flat(1, 1, {255, 0, 0}), 7, "");
    add(flat(1, 1, {0, 0, 255}), 13, "");
    ASSERT_TRUE(WriteShowExport(presentation, file(), GetParam(), options).ok());
    const test::ProbedVideo video = test::probeVideo(file());
    EXPECT_EQ(video.width, 2);
    EXPECT_EQ(video.height, 2);
    EXPECT_NEAR(video.duration, 0.20, 0.01);
}

// Both 0 and -5 take the default of 50, which makes one second in all. With a default of 0 there
// is nothing usable left, and each slide falls back to 100. The second export replaces the first
// file.
TEST_P(VideoFormats, SlidesThePlayerWouldNeverLeaveShowForTheDefaultDuration) {
    add(flat(8, 8, {255, 0, 0}), 0, "");
    add(flat(8, 8, {0, 0, 255}), -5, "");
    ASSERT_TRUE(WriteShowExport(presentation, file(), GetParam(), options).ok());
    EXPECT_NEAR(test::probeVideo(file()).duration, 1.0, 0.01);
    options.defaultDuration = 0;
    ASSERT_TRUE(WriteShowExport(presentation, file(), GetParam(), options).ok());
    EXPECT_NEAR(test::probeVideo(file()).duration, 2.0, 0.01) << "one second each";
}

TEST_P(VideoFormats, ACanvasWiderThanTheEncoderTakesIsRefusedAndWritesNothing) {
    add(flat(16000, 16, {10, 20, 30}), 100, "");
    ASSERT_TRUE(WriteShowExport(presentation, file(), GetParam(), options).ok());
    EXPECT_EQ(test::probeVideo(file()).width, 16000);

    // One pixel over the limit of 16384 is 16385, which is made even before the check, so the
    // message says 16386. The height of 16 still comes from the first slide.
    add(flat(MaxVideoSide + 1, 2, {10, 20, 30}), 100, "");
    // With the first export gone, a file found afterwards, finished or temporary, can only come
    // from the refused one.
    fs::remove(file());
    const Status refused = WriteShowExport(presentation, file(), GetParam(), options);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("16386 x 16 pixels"), std::string::npos)
        << refused.error().message;
    EXPECT_NE(refused.error().message.find("at most 16384"), std::string::npos);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_P(VideoFormats, AFullDiskKeepsTheOldFile) {
    // Six different pictures give the encoder enough data to pass the limit of 2048 bytes set
    // below.
    for (int i = 0; i < 6; ++i)
        add(blocks(320, 240, {static_cast<std::uint8_t>(i * 40), 90, 10}, {5, 5, 200}), 100,
            "slide " + std::to_string(i));
    { std::ofstream(file()) << "old"; }
    // A file size limit fails the writes the way a full disk does, even for root.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write call fails with an error that the exporter can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again.
    small.rlim_cur = 2048;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the signal setting hold for the whole process. The result is therefore kept
    // and both are restored before it is checked, because an assertion that left the test here
    // would cripple the tests that follow.
    const Status result = WriteShowExport(presentation, file(), GetParam(), options);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find(file().string()), std::string::npos)
        << result.error().message;
    std::ifstream in(file());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    // A single entry in the directory means that no temporary file was left beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_P(VideoFormats, AMissingEncoderNamesTheFormatAndWhy) {
    addThree();
    const VideoFormat format =
        GetParam() == ShowExportKind::Mp4 ? VideoFormat::Mp4 : VideoFormat::WebM;
    // Keeps the format's real settings and changes only the encoder's name to one FFmpeg does not
    // know. WriteVideo is called directly because it accepts settings, which WriteShowExport does
    // not.
    VideoCodecSettings settings = videoCodecSettings(format);
    const std::string name = settings.encoder;
    settings.encoder = "no-such-encoder";
    const Status result = WriteVideo(presentation, file(), format, settings, options);
    ASSERT_FALSE(result.ok());
    const std::string expected =
        GetParam() == ShowExportKind::Mp4
            ? "MP4 videos cannot be written here: the FFmpeg libraries installed have no H.264 "
              "encoder (no-such-encoder)"
            : "WebM videos cannot be written here: the FFmpeg libraries installed have no VP9 "
              "encoder (no-such-encoder)";
    EXPECT_EQ(result.error().message, expected);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The empty first argument leaves out a prefix, and the function at the end names the runs Mp4 and
// WebM in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(, VideoFormats, testing::Values(ShowExportKind::Mp4, ShowExportKind::WebM),
                         [](const auto& info) {
                             return info.param == ShowExportKind::Mp4 ? "Mp4" : "WebM";
                         });

TEST_F(VideoExport, TenThousandSlidesEncodeAsTenThousandFrames) {
    const Picture red = flat(1, 1, {255, 0, 0});
    const Picture blue = flat(1, 1, {0, 0, 255});
    // Neighbours differ in colour because equal ones would be merged into one GIF frame, and the
    // durations go round 1, 2, 3.
    for (int i = 0; i < 10'000; ++i)
        add(i % 2 ? blue : red, 1 + i % 3, "");
    ASSERT_TRUE(WriteShowExport(presentation, dir / "long.mp4", ShowExportKind::Mp4, options).ok());
    const test::ProbedVideo video = test::probeVideo(dir / "long.mp4");
    EXPECT_EQ(video.frameTimes.size(), 10'000u);
    // 3334 slides of 1, 3333 of 2 and 3333 of 3 hundredths.
    EXPECT_NEAR(video.duration, (3334 + 2 * 3333 + 3 * 3333) / 100.0, 0.01);

    ASSERT_TRUE(WriteGifShow(presentation, dir / "long.gif", options).ok());
    const test::DecodedGif gif = test::decodeGif(dir / "long.gif");
    ASSERT_EQ(gif.frames.size(), 10'000u);
    // 9'999 is a multiple of 3, so the last slide has a delay of 1.
    EXPECT_EQ(gif.frames[9'999].delay, 1 + 9'999 % 3);
}

TEST_F(VideoExport, GifFramesHoldTheExactPixelsTheirDelaysAndOnlyWhatChanged) {
    addThree();
    // The same picture again: no new frame, the one before waits longer.
    add(flat(100, 60, {90, 160, 90}), 40, "שלום 世界 🎬");
    // A change of a few pixels is a small frame.
    Picture changed = flat(100, 60, {90, 160, 90});
    changed.setPixel(10, 20, {1, 2, 3});
    changed.setPixel(12, 25, {1, 2, 3});
    add(changed, 70'000, "שלום 世界 🎬");
    ASSERT_TRUE(WriteGifShow(presentation, dir / "show.gif", options).ok());

    const test::DecodedGif gif = test::decodeGif(dir / "show.gif");
    EXPECT_TRUE(gif.loopsForever);
    EXPECT_EQ(gif.width, 320);
    EXPECT_EQ(gif.height, 240 + CaptionBarHeight);
    ASSERT_EQ(gif.frames.size(), 5u);
    // Five slides give five frames, but not one each. The third and fourth share a frame of 290,
    // and the last is split because a GIF delay has 16 bits: 65535 first, then the remaining
    // 4'465.
    const int delays[] = {100, 50, 250 + 40, 65535, 70'000 - 65535};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gif.frames[i].delay, delays[i]) << "frame " << i;
    EXPECT_EQ(gif.frames[0].width, 320);
    EXPECT_EQ(gif.frames[0].height, 240 + CaptionBarHeight);
    // The slide sits at 110, 90 and its changed pixels are (10, 20) and (12, 25), so the frame
    // starts at 120, 110 and spans 3 x 6. The caption is the same as before and adds nothing.
    const test::GifFrame& small = gif.frames[3];
    EXPECT_EQ(small.left, 110 + 10);
    EXPECT_EQ(small.top, 90 + 20);
    EXPECT_EQ(small.width, 3);
    EXPECT_EQ(small.height, 6);
    // The longest delay a frame can state is followed by a transparent pixel for the rest.
    EXPECT_TRUE(gif.frames[4].transparent);
    EXPECT_EQ(gif.frames[4].width, 1);
    EXPECT_EQ(gif.frames[4].canvas, gif.frames[3].canvas);

    // The frame that shows each slide. The last frame is not listed, as it only lengthens the one
    // before.
    const int frameOfSlide[] = {0, 1, 2, 2, 3};
    for (int i = 0; i < 5; ++i) {
        Picture slide;
        ASSERT_TRUE(presentation.loadPicture(i, slide).ok());
        const Picture& canvas = gif.frames[frameOfSlide[i]].canvas;
        const int left = (320 - slide.width()) / 2;
        // A GIF needs no even height, so the slide area here is 240 rows and not the 241 of the
        // videos.
        const int top = (240 - slide.height()) / 2;
        EXPECT_EQ(test::comparePixels(canvas, left, top, slide, 0, 0, slide.width(), slide.height())
                      .largest,
                  0)
            << "slide " << i;
        if (slide.width() < 320) {
            EXPECT_EQ(canvas.pixel(0, 0), (Rgb{240, 240, 240}));
        }
    }
    EXPECT_GT(darkPixels(gif.frames[0].canvas, 248, 270), 30);
    EXPECT_EQ(darkPixels(gif.frames[1].canvas, 248, 270), 0);
}

TEST_F(VideoExport, GifSlideOfFewColoursStaysExactBesideTheCaptionsSoftType) {
    Picture slide(250, 20);
    // Each column has its own colour, 250 in all, which leaves six places in a palette of 256. The
    // greys of the caption must make do with those and may not push out a colour of the slide.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 250; ++x)
            slide.setPixel(x, y, {static_cast<std::uint8_t>(x), 0, 255});
    add(slide, 100, "A caption in soft grey type, long enough to need many shades");
    ASSERT_TRUE(WriteGifShow(presentation, dir / "exact.gif", options).ok());
    const test::DecodedGif gif = test::decodeGif(dir / "exact.gif");
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(test::comparePixels(gif.frames[0].canvas, 0, 0, slide, 0, 0, 250, 20).largest, 0);
    EXPECT_GT(darkPixels(gif.frames[0].canvas, 28, 50), 30);
}

TEST_F(VideoExport, GifOfManyColoursGetsAnAdaptivePalettePerFrame) {
    // Red and green together name the column and row, so all 4'096 pixels differ and no palette of
    // 256 can hold them exactly. No channel goes above 252, so none wraps.
    Picture photo(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            photo.setPixel(x, y,
                           {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4),
                            static_cast<std::uint8_t>((x + y) * 2)});
    add(photo, 100, "");
    add(flat(64, 64, {0, 0, 0}), 100, "");
    ASSERT_TRUE(WriteGifShow(presentation, dir / "photo.gif", options).ok());
    const test::DecodedGif gif = test::decodeGif(dir / "photo.gif");
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].paletteSize, 256);
    EXPECT_LT(test::comparePixels(gif.frames[0].canvas, 0, 0, photo, 0, 0, 64, 64).mean, 4.0);
    // One flat colour needs a single entry, but the smallest palette a GIF can store has two.
    EXPECT_EQ(gif.frames[1].paletteSize, 2);
}

TEST_F(VideoExport, GifAFullDiskKeepsTheOldFile) {
    // The GIF writer is held to the same promise as the video writer: the limit covers just the
    // one export call, and limit and signal are put back before the result is judged.
    for (int i = 0; i < 4; ++i)
        add(blocks(320, 240, {static_cast<std::uint8_t>(i * 60), 90, 10}, {5, 5, 200}), 100, "");
    const fs::path gif = dir / "show.gif";
    { std::ofstream(gif) << "old"; }
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 2048;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status result = WriteGifShow(presentation, gif, options);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find(gif.string()), std::string::npos)
        << result.error().message;
    std::ifstream in(gif);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A show without slides is a success that leaves no file, not an error. The three names all have a
// known extension, so the optional kind holds a value when it is dereferenced.
TEST_F(VideoExport, AnEmptyShowWritesNothing) {
    for (const char* name : {"a.mp4", "a.webm", "a.gif"}) {
        EXPECT_TRUE(
            WriteShowExport(presentation, dir / name, *showExportKindOf(name), options).ok());
        EXPECT_FALSE(fs::exists(dir / name));
    }
}

} // namespace
} // namespace parvello
