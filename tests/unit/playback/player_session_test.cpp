// The stand-alone player's reading: files made by parvello-tool, the kept damaged files, a slide
// that fails to decode among good ones, and the choice of the file to play.

#include "damaged_files.h"
#include "playback/standalone/frame_builder.h"
#include "playback/standalone/frame_prefetcher.h"
#include "playback/standalone/player_session.h"
#include "presentation/presentation_file.h"
#include "presentation/presentation_layout.h"
#include "support/hostile_labels.h"
#include "support/temp_dir.h"
#include "test_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tuple>

namespace parvello::play {
namespace {

using test::fewColours;
using test::photoLike;

// Every slide of these tests at its own size.
constexpr FrameView Whole{false, 1 << 15, 1 << 15};

// 0x00RRGGBB of a picture's pixel, as frames hold them.
std::uint32_t word(const Picture& picture, int x, int y) {
    // Each channel is widened before the shift; red then lands in bits 16 to 23, green in 8 to 15
    // and blue in 0 to 7.
    const Rgb c = picture.pixel(x, y);
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// The largest difference in any one channel, not the sum: 0x102030 and 0x10251E differ by 0, 5 and
// 18, which gives 18. The channels are made signed before subtracting, as an unsigned difference
// would wrap around below zero.
int channelDistance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// ADD_FAILURE() records the message but does not stop the test. After an error std::get() then
// throws, which ends the test, so the caller does not go on without a session.
PlayerSession openOrFail(const std::filesystem::path& path) {
    auto opened = PlayerSession::open(path);
    if (auto* error = std::get_if<LoadError>(&opened))
        ADD_FAILURE() << path << ": " << error->message;
    return std::move(std::get<PlayerSession>(opened));
}

// Gives each test a folder for its files, and the two steps that most tests begin with: picture()
// writes a source picture, and make() has the tool build a presentation from such files.
class PlayerFiles : public testing::Test {
protected:
    std::string picture(const std::string& name, const Picture& pixels) {
        const auto path = dir / name;
        EXPECT_TRUE(writePictureFile(path, pixels).ok()) << name;
        return path.string();
    }

    // Runs parvello-tool make with the arguments; the presentation's path.
    std::filesystem::path make(const std::string& name, const std::vector<std::string>& args) {
        // Every argument is put in single quotes for the shell, so paths with spaces work, but an
        // argument must not hold a single quote itself. A failed run is recorded and the path
        // returned all the same; opening it then reports the next error.
        std::string command = std::string(PARVELLO_TOOL) + " make '" + (dir / name).string() + "'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return dir / name;
    }

    test::TempDir dir;
};

TEST_F(PlayerFiles, PlaysWhatTheToolMakes) {
    const Picture photo = photoLike(120, 90);
    const Picture drawing = fewColours(70, 40);
    const std::string photoFile = picture("photo.png", photo);
    const std::string drawingFile = picture("drawing.png", drawing);
    for (const char* format : {"--jpeg", "--compressed"}) {
        SCOPED_TRACE(format);
        const auto path = make("show.pvs", {format, "--duration", "250", photoFile, drawingFile});
        PlayerSession session = openOrFail(path);
        ASSERT_EQ(session.count(), 2);
        EXPECT_EQ(session.durations(), (std::vector<std::int32_t>{250, 250}));
        auto reader = PresentationReader::open(path);
        ASSERT_TRUE(reader.ok());
        DecodeOptions fast;
        // JPEG decoders with different transforms round differently. The comparison below is
        // exact, so the reference has to be decoded with the fast integer transform.
        fast.jpegDct = JpegDct::FastInteger;
        // One set of buffers serves all slides here, so what an earlier slide left in them must
        // not show in a later one.
        BlockBuffers buffers;
        const Picture* sources[] = {&photo, &drawing};
        for (int slide = 0; slide < 2; ++slide) {
            SlideFrame frame;
            session.decode(slide, Whole, buffers, frame);
            ASSERT_TRUE(frame.shown()) << frame.problem;
            const Picture& source = *sources[slide];
            ASSERT_EQ(frame.width, source.width());
            ASSERT_EQ(frame.height, source.height());
            // Exactly the stored picture, and near the one the show was made from (JPEG at quality
            // 50 and the 256-colour reduction both lose detail; swapped channels lose far more).
            auto stored = reader->readPicture(slide, fast);
            ASSERT_TRUE(stored.ok());
            long total = 0;
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x) {
                    // Frames hold their rows one after another without padding, hence y * width +
                    // x.
                    const std::uint32_t shown =
                        frame.pixels[static_cast<std::size_t>(y * source.width() + x)];
                    ASSERT_EQ(shown, word(*stored, x, y)) << x << "," << y;
                    total += channelDistance(shown, word(source, x, y));
                }
            // The mean distance per pixel, in whole numbers: the 120 x 90 photo has 10800 pixels,
            // so a total of 356399 still gives 32 and passes, and 356400 gives 33 and fails.
            EXPECT_LE(total / (source.width() * source.height()), 32) << "slide " << slide + 1;
        }
    }
}

// The player shows no labels: whatever they hold, a show plays as it would without them.
TEST_F(PlayerFiles, AnyLabelsPlayLikeNone) {
    // Builds two presentations that differ in their labels alone. Duration and width grow with the
    // index, so a slide that took another's place would be noticed, and every second slide is
    // stored as JPEG to cover both forms.
    const auto& labels = test::hostileLabels();
    Presentation labelled;
    Presentation unlabelled;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        trslide record;
        record.duration = static_cast<std::int32_t>(10 * (i + 1));
        record.saveAsJpeg = i % 2;
        const Picture picture = fewColours(20 + static_cast<int>(i), 10);
        ASSERT_TRUE(unlabelled.append(record, picture, Picture(2, 2)).ok());
        // The same record serves both presentations, so the label may be set only after the
        // unlabelled one has taken its slide.
        record.label = labels[i].text;
        ASSERT_TRUE(labelled.append(record, picture, Picture(2, 2)).ok());
    }
    ASSERT_TRUE(SavePresentationFile(labelled, dir / "labelled.pvs", {}).ok());
    ASSERT_TRUE(SavePresentationFile(unlabelled, dir / "unlabelled.pvs", {}).ok());
    const PlayerSession withLabels = openOrFail(dir / "labelled.pvs");
    const PlayerSession without = openOrFail(dir / "unlabelled.pvs");
    ASSERT_EQ(withLabels.count(), static_cast<int>(labels.size()));
    EXPECT_EQ(withLabels.durations(), without.durations());
    BlockBuffers buffers;
    for (int slide = 0; slide < without.count(); ++slide) {
        SCOPED_TRACE(labels[static_cast<std::size_t>(slide)].name);
        SlideFrame shown;
        SlideFrame expected;
        withLabels.decode(slide, Whole, buffers, shown);
        without.decode(slide, Whole, buffers, expected);
        // Without this, two slides that failed in the same way would count as equal.
        ASSERT_TRUE(shown.shown()) << shown.problem;
        EXPECT_EQ(shown.width, expected.width);
        EXPECT_EQ(shown.pixels, expected.pixels);
    }
}

// A damaged file may fail at either of two stages. If open() refuses it, the error must have a
// text; if it opens, at least one slide must fail to decode and leave its frame without pixels.
TEST_F(PlayerFiles, TheKeptDamagedFilesAreRefusedOrShowTheirFaultInPlaceOfTheSlide) {
    const std::filesystem::path folder =
        std::filesystem::path(PARVELLO_TEST_DATA) / "presentation" / "malformed";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        auto opened = PlayerSession::open(entry.path());
        if (auto* error = std::get_if<LoadError>(&opened)) {
            EXPECT_FALSE(error->message.empty());
            continue;
        }
        // The table is sound: every slide either decodes or says why, and nothing crashes.
        const PlayerSession& session = std::get<PlayerSession>(opened);
        BlockBuffers buffers;
        int faults = 0;
        for (int slide = 0; slide < session.count(); ++slide) {
            SlideFrame frame;
            session.decode(slide, Whole, buffers, frame);
            if (!frame.shown()) {
                ++faults;
                EXPECT_TRUE(frame.pixels.empty());
            }
        }
        EXPECT_GT(faults, 0) << "a damaged file showed every slide";
    }
    // Guards against a wrong or empty folder, where the loop would check nothing.
    EXPECT_GT(files, 10);
}

TEST_F(PlayerFiles, TheFileErrorsCarryThePlayersMessages) {
    Bytes notOne(40, 'x');
    test::writeBytes(dir / "plain.txt", notOne);
    // The smallest file with a sound frame: header and trailer, all zero except for the marker in
    // the last 6 bytes and the table's position, whose lowest byte is 10 bytes from the end.
    Bytes empty(layout::HeaderSize + layout::TrailerSize, 0);
    std::copy(layout::Magic.begin(), layout::Magic.end(), empty.end() - 6);
    empty[empty.size() - 10] = 12; // the table right after the empty header
    test::writeBytes(dir / "empty.pvs", empty);
    Bytes damaged = empty;
    // The first byte belongs to the slide count, so the file now promises more slides than its
    // table can hold. The trailer stays sound, which makes this Damaged and not NotPresentation.
    damaged[0] = 5; // five slides in an empty table
    test::writeBytes(dir / "damaged.pvs", damaged);

    struct Row {
        std::filesystem::path path;
        LoadFailure kind;
        std::string message;
    };
    // The kind must match exactly, the message only has to contain the text. A folder counts as a
    // file that cannot be opened, just as a missing one does.
    const Row rows[] = {
        {dir / "plain.txt", LoadFailure::NotPresentation, "The file isn't QVX"},
        {dir / "empty.pvs", LoadFailure::Empty, "The file is empty"},
        {dir / "missing.pvs", LoadFailure::CannotOpen,
         "Cannot open file " + (dir / "missing.pvs").string()},
        {dir.path(), LoadFailure::CannotOpen, "Cannot open file " + dir.path().string()},
        {dir / "damaged.pvs", LoadFailure::Damaged, "damaged"},
    };
    for (const Row& row : rows) {
        auto opened = PlayerSession::open(row.path);
        ASSERT_TRUE(std::holds_alternative<LoadError>(opened)) << row.path;
        const LoadError& error = std::get<LoadError>(opened);
        EXPECT_EQ(error.kind, row.kind) << row.path;
        EXPECT_NE(error.message.find(row.message), std::string::npos) << error.message;
    }
}

TEST_F(PlayerFiles, ASlideThatDoesNotDecodeLeavesTheOthersShown) {
    const std::string a = picture("a.png", fewColours(30, 20));
    const std::string b = picture("b.png", photoLike(60, 40));
    const auto path = make("show.pvs", {"--jpeg", a, b, a});
    Bytes bytes = test::fileBytes(path);
    // The index is read while the file is still sound; its offsets show where slide 2 lies in the
    // same bytes.
    auto index = ReadPresentationIndex(bytes, "show.pvs");
    ASSERT_TRUE(index.ok());
    // Slide 2's JPEG keeps its start marker but loses everything after it.
    const trslide& middle = index->slides[1];
    // The block keeps its place and its size, so the table still fits and the session opens. The
    // fault can only come to light when slide 2 is decoded.
    std::fill_n(bytes.begin() + middle.dataOffset + 3, middle.dataSize - 3, 0xFF);
    test::writeBytes(path, bytes);

    PlayerSession session = openOrFail(path);
    BlockBuffers buffers;
    SlideFrame frames[3];
    for (int slide = 0; slide < 3; ++slide)
        session.decode(slide, Whole, buffers, frames[slide]);
    EXPECT_TRUE(frames[0].shown());
    EXPECT_FALSE(frames[1].shown());
    // Messages count slides from 1, so the slide with index 1 is called slide 2.
    EXPECT_NE(frames[1].problem.find("slide 2"), std::string::npos) << frames[1].problem;
    EXPECT_TRUE(frames[2].shown());
}

TEST_F(PlayerFiles, ABlockThatClaimsAHugePictureButHoldsNoneIsCutShort) {
    // A BMP header that claims 9000 x 8000 pixels, compressed into a block of a few bytes: the
    // rows are read as they are inflated, so nothing of that size is ever asked for.
    Bytes bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    test::putLe32At(bmp, 10, 54);
    test::putLe32At(bmp, 14, 40);
    test::putLe32At(bmp, 18, 9000);
    test::putLe32At(bmp, 22, 8000);
    bmp[26] = 1;
    bmp[28] = 24;
    test::RawSlide huge;
    ASSERT_TRUE(deflateBlock(bmp, huge.block).ok());
    test::writeBytes(dir / "huge.pvs", test::composePresentation({huge}));

    // Opening succeeds, since the presentation itself is well formed; the false claim inside the
    // block is met by decode().
    PlayerSession session = openOrFail(dir / "huge.pvs");
    BlockBuffers buffers;
    SlideFrame frame;
    session.decode(0, FrameView{false, 1024, 768}, buffers, frame);
    EXPECT_FALSE(frame.shown());
    EXPECT_NE(frame.problem.find("cut short"), std::string::npos) << frame.problem;
}

// A picture in four coloured quarters with a white square in the middle.
Picture quarters(int width, int height) {
    // The index adds 2 for the lower half and 1 for the right half, so the colours run top left,
    // top right, bottom left, bottom right.
    Picture picture(width, height);
    const Rgb colours[] = {{220, 30, 30}, {30, 200, 60}, {40, 60, 210}, {230, 200, 40}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]);
    // Drawn last, over the quarters, as 40 x 40 pixels; at 3000 x 2000 it covers x from 1480 to
    // 1519 and y from 980 to 1019. Width and height must be at least 40, or the square would reach
    // outside the picture.
    for (int y = height / 2 - 20; y < height / 2 + 20; ++y)
        for (int x = width / 2 - 20; x < width / 2 + 20; ++x)
            picture.setPixel(x, y, {255, 255, 255});
    return picture;
}

TEST_F(PlayerFiles, ALargeSlideKeepsOnlyWhatTheWindowCanShowOrIsFittedIntoIt) {
    const Picture source = quarters(3000, 2000);
    const std::string file = picture("large.png", source);
    // A channel may be off by 8, which leaves room for JPEG loss but not for one quarter's colour
    // in place of another's.
    const auto near = [](std::uint32_t shown, Rgb wanted) {
        return channelDistance(shown, static_cast<std::uint32_t>(wanted.r) << 16 |
                                          static_cast<std::uint32_t>(wanted.g) << 8 | wanted.b) <=
               8;
    };
    for (const char* format : {"--jpeg", "--compressed"}) {
        SCOPED_TRACE(format);
        // With --no-shrink the slide stays 3000 x 2000 in the file, which the positions below
        // depend on.
        PlayerSession session = openOrFail(make("large.pvs", {format, "--no-shrink", file}));
        BlockBuffers buffers;

        // At its own size: the middle 1000 x 700, placed where it lies in the slide.
        SlideFrame middle;
        session.decode(0, FrameView{false, 1000, 700}, buffers, middle);
        ASSERT_TRUE(middle.shown()) << middle.problem;
        EXPECT_EQ(middle.slideWidth, 3000);
        EXPECT_EQ(middle.slideHeight, 2000);
        // The part is centred: left is (3000 - 1000) / 2 = 1000 and top is (2000 - 700) / 2 = 650.
        // Its pixel (500, 350) is therefore (1500, 1000) of the slide, the middle of the white
        // square.
        EXPECT_EQ(std::tuple(middle.left, middle.top, middle.width, middle.height),
                  std::tuple(1000, 650, 1000, 700));
        const auto at = [](const SlideFrame& frame, int x, int y) {
            return frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
        };
        EXPECT_TRUE(near(at(middle, 500, 350), {255, 255, 255}));
        EXPECT_TRUE(near(at(middle, 10, 10), source.pixel(1010, 660)));
        EXPECT_TRUE(near(at(middle, 990, 690), source.pixel(1990, 1340)));

        // Fitted into 300 x 300: the whole slide at 300 x 200, every quarter in its place.
        SlideFrame fitted;
        session.decode(0, FrameView{true, 300, 300}, buffers, fitted);
        ASSERT_TRUE(fitted.shown()) << fitted.problem;
        EXPECT_EQ(std::tuple(fitted.slideWidth, fitted.slideHeight, fitted.width, fitted.height),
                  std::tuple(300, 200, 300, 200));
        // The scale is 300 / 3000 = 0.1, so (70, 50) stands for (700, 500), well inside the top
        // left quarter. The quarters are of one colour, so the slide's corners serve for
        // comparison.
        EXPECT_TRUE(near(at(fitted, 70, 50), source.pixel(0, 0)));
        EXPECT_TRUE(near(at(fitted, 230, 50), source.pixel(2999, 0)));
        EXPECT_TRUE(near(at(fitted, 70, 150), source.pixel(0, 1999)));
        EXPECT_TRUE(near(at(fitted, 230, 150), source.pixel(2999, 1999)));
        // A slide smaller than the view is left as it is, fitted or not.
        SlideFrame roomy;
        session.decode(0, FrameView{true, 4000, 4000}, buffers, roomy);
        EXPECT_EQ(std::tuple(roomy.width, roomy.height), std::tuple(3000, 2000));
    }
}

TEST_F(PlayerFiles, AFittedSlideIsAveragedNotPicked) {
    // Black and white stripes one pixel wide: picking pixels gives black or white, averaging grey.
    Picture stripes(2000, 1000);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, x % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    // Stored without JPEG, whose losses would blur stripes this fine before the player sees them;
    // two colours also fit easily into a palette.
    PlayerSession session = openOrFail(
        make("stripes.pvs", {"--compressed", "--no-shrink", picture("stripes.png", stripes)}));
    BlockBuffers buffers;
    SlideFrame frame;
    session.decode(0, FrameView{true, 200, 200}, buffers, frame);
    ASSERT_TRUE(frame.shown()) << frame.problem;
    // The scale is 200 / 2000 = 0.1, so a pixel of the frame covers ten columns, five black and
    // five white. Their mean is 127.5, and 0x7F is 127; a picked pixel would be 127 or 128 away
    // from it, far over the limit of 2.
    ASSERT_EQ(std::tuple(frame.width, frame.height), std::tuple(200, 100));
    int worst = 0;
    for (const std::uint32_t pixel : frame.pixels)
        worst = std::max(worst, channelDistance(pixel, 0x7F7F7F));
    EXPECT_LE(worst, 2);
}

TEST(ShownSize, OnlyAFittedSlideLargerThanTheViewShrinksInProportion) {
    struct Row {
        FrameView view;
        int width, height;
        ShownSize shown;
    };
    // For 9000 x 8000 the height is the tighter limit: 448 / 8000 = 0.056 gives 504 x 448. For 800
    // x 300 it is the width: 662 / 800 = 0.8275 gives 248.25 rows, cut to 248. A slide 100000 wide
    // and 1 high would shrink to less than a row, and the smallest side is 1.
    const Row rows[] = {
        {{false, 662, 448}, 9000, 8000, {9000, 8000}}, {{true, 662, 448}, 9000, 8000, {504, 448}},
        {{true, 662, 448}, 800, 300, {662, 248}},      {{true, 662, 448}, 600, 400, {600, 400}},
        {{true, 662, 448}, 100000, 1, {662, 1}},
    };
    for (const Row& row : rows) {
        const ShownSize shown = shownSize(row.view, row.width, row.height);
        EXPECT_EQ(std::tuple(shown.width, shown.height),
                  std::tuple(row.shown.width, row.shown.height))
            << row.width << " x " << row.height;
    }
}

TEST_F(PlayerFiles, ThePrefetcherHandsOverTheSlideAskedFor) {
    std::vector<std::string> pictures;
    // The widths are 20, 30, 40 and 50, so a frame's width alone tells which slide it shows.
    for (int i = 0; i < 4; ++i)
        pictures.push_back(picture("p" + std::to_string(i) + ".png", fewColours(20 + i * 10, 10)));
    std::vector<std::string> args = {"--compressed"};
    args.insert(args.end(), pictures.begin(), pictures.end());
    PlayerSession session = openOrFail(make("show.pvs", args));
    // Declared after the session and so destroyed before it: the session is there for as long as
    // the prefetcher may be decoding from it.
    FramePrefetcher prefetcher(session, Whole);
    prefetcher.request(2);
    const SlideFrame prepared = prefetcher.take(2);
    EXPECT_EQ(prepared.slide, 2);
    EXPECT_EQ(prepared.width, 40);
    // A wish replaced before it was met, and a slide never asked for, both come right.
    prefetcher.request(1);
    // This replaces the wish for slide 1. take(0) must then decode a slide nobody asked for in
    // advance, and take(3) must still return slide 3 afterwards.
    prefetcher.request(3);
    EXPECT_EQ(prefetcher.take(0).width, 20);
    const SlideFrame last = prefetcher.take(3);
    EXPECT_EQ(last.slide, 3);
    EXPECT_EQ(last.width, 50);
    // take() hands the frame over and keeps no copy ready, so a second call for slide 3 finds
    // nothing.
    EXPECT_FALSE(prefetcher.takeReady(3).has_value());
}

TEST(PresentationToPlay, TheArgumentOrThePlayersOwnFileWhenAPresentationIsAppended) {
    test::TempDir dir;
    Bytes player(100, 0x7F);
    test::writeBytes(dir / "plain-player", player);
    Bytes selfRunning = player;
    // The marker at the end is all that this choice looks for; there is no table here, so whether
    // the presentation can be read is left to the session.
    selfRunning.insert(selfRunning.end(), layout::Magic.begin(), layout::Magic.end());
    test::writeBytes(dir / "show.exe", selfRunning);
    const char* withFile[] = {"parvello-play", "talk.pvs"};
    const char* alone[] = {"parvello-play"};

    // The player is given its own program as a link, so the tests do the same.
    std::filesystem::create_symlink(dir / "show.exe", dir / "self");

    // An argument wins even when the player's own file carries a presentation.
    EXPECT_EQ(presentationToPlay(2, withFile, dir / "self"), (FileToPlay{"talk.pvs", "talk.pvs"}));
    // Read through the link, named as the file the user started.
    EXPECT_EQ(presentationToPlay(1, alone, dir / "self"),
              (FileToPlay{dir / "self", (dir / "show.exe").string()}));
    // Without the marker at its end, or without a readable file at all, there is simply nothing to
    // play; neither case is an error.
    EXPECT_EQ(presentationToPlay(1, alone, dir / "plain-player"), std::nullopt);
    EXPECT_EQ(presentationToPlay(1, alone, dir / "gone"), std::nullopt);
}

} // namespace
} // namespace parvello::play
