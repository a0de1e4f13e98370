/*
 * Runs pictures through the add-slide code and checks what a Presentation holds afterwards:
 * records, full pictures, thumbnails and the report on rejected files. Tests that need only pixels
 * pass a Picture in memory to AddSlideFromView. The AddFromFiles fixture writes pictures into a
 * temporary folder and gives their paths to AddSlidesFromFiles, which must keep the input order
 * and step over files it cannot read. The closing tests, in a second unnamed namespace, reuse that
 * fixture for JPEG files that are turned upright or decoded at a reduced size.
 */
#include "imaging/codecs/jpeg_frame_size.h"
#include "imaging/ops/colour_count.h"
#include "presentation/add_slide.h"
#include "support/exif_photo.h"
#include "support/temp_dir.h"
#include "test_pictures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace parvello {
namespace {

using test::fewColours;
using test::photoLike;

// A picture larger than its box is scaled until one side fills it, and the other side is rounded
// up. For 100 x 1000 the slide is 600 high and 61 wide, because 600 times 0.1 lands just above 60;
// its thumbnail is 156 high and 15.6, so 16, wide. An unshrunk 3000 x 2000 gives a thumbnail 209
// wide and 139.3, so 140, high.
struct SizeCase {
    const char* name;
    int width, height;
    bool shrink;
    int slideWidth, slideHeight;
    // The thumbnail box is 209 x 156. A picture that fits inside it is padded to the whole box, so
    // 100 x 50 expects 209 x 156, while 800 x 10 is too wide, shrinks to 209 x 3 and gets no
    // padding.
    int thumbWidth, thumbHeight;
};

class SlideSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(SlideSizes, ShrinkIntoTheSlideBoxAndTheThumbnailBox) {
    const SizeCase& c = GetParam();
    AddSlideSettings settings;
    settings.shrink = c.shrink;
    Presentation presentation;
    ASSERT_TRUE(AddSlideFromView(presentation, photoLike(c.width, c.height), settings).ok());
    ASSERT_EQ(presentation.count(), 1);
    const trslide& slide = presentation.slide(0);
    EXPECT_EQ(slide.width, c.slideWidth);
    EXPECT_EQ(slide.height, c.slideHeight);
    // The record and the stored picture are checked separately, since a record could state a size
    // that its pixels do not have.
    auto full = presentation.picture(0);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ((*full)->width(), c.slideWidth);
    EXPECT_EQ((*full)->height(), c.slideHeight);
    EXPECT_EQ(presentation.thumbnail(0).width(), c.thumbWidth);
    EXPECT_EQ(presentation.thumbnail(0).height(), c.thumbHeight);
}

// The lambda turns the case names into parts of the test names, so a new row needs a unique name
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Core, SlideSizes,
    testing::Values(SizeCase{"Larger", 1024, 768, true, 800, 600, 208, 156},
                    SizeCase{"Tall", 100, 1000, true, 61, 600, 16, 156},
                    SizeCase{"FitsTheSlide", 640, 480, true, 640, 480, 208, 156},
                    SizeCase{"NoShrinkWhenUnchecked", 3000, 2000, false, 3000, 2000, 209, 140},
                    SizeCase{"SmallerThanTheThumbnail", 100, 50, true, 100, 50, 209, 156},
                    SizeCase{"WideNeverEnlarged", 800, 10, true, 800, 10, 209, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The second add uses default settings and must come out with 100 and 0, which shows that the 250
// and the JPEG flag of the first add do not carry over.
TEST(AddSlide, ANewSlideGetsTheDefaults) {
    AddSlideSettings settings;
    settings.duration = 250;
    settings.saveAsJpeg = true;
    Presentation presentation;
    ASSERT_TRUE(AddSlideFromView(presentation, photoLike(50, 40), settings).ok());
    ASSERT_TRUE(AddSlideFromView(presentation, photoLike(60, 40), AddSlideSettings{}).ok());
    trslide expected;
    expected.label = "";
    expected.left = 0;
    expected.top = 0;
    expected.centred = 1;
    expected.duration = 250;
    expected.width = 50;
    expected.height = 40;
    // Both stay 0 because the slide was added from memory and has no block in a presentation file
    // yet.
    expected.dataOffset = 0;
    expected.dataSize = 0;
    expected.saveAsJpeg = 1;
    EXPECT_EQ(presentation.slide(0), expected);
    EXPECT_EQ(presentation.slide(1).duration, 100);
    EXPECT_EQ(presentation.slide(1).saveAsJpeg, 0);
}

// The picture covers x 54 to 153 and y 53 to 102. The three background probes lie one pixel to its
// left, one pixel above it and just beyond its bottom right corner, so an offset that is wrong by
// one shows up as a wrong colour.
TEST(AddSlide, ASmallPictureSitsUnscaledInTheMiddleOfTheThumbnail) {
    AddSlideSettings settings;
    settings.background = {10, 20, 30};
    const Picture picture = photoLike(100, 50);
    Presentation presentation;
    ASSERT_TRUE(AddSlideFromView(presentation, picture, settings).ok());
    const Picture& thumbnail = presentation.thumbnail(0);
    ASSERT_EQ(thumbnail.width(), 209);
    ASSERT_EQ(thumbnail.height(), 156);
    // (209 - 100) div 2 = 54, (156 - 50) div 2 = 53.
    EXPECT_EQ(thumbnail.pixel(53, 53), settings.background);
    EXPECT_EQ(thumbnail.pixel(54, 52), settings.background);
    EXPECT_EQ(thumbnail.pixel(154, 103), settings.background);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(thumbnail.pixel(54 + x, 53 + y), picture.pixel(x, y)) << x << "," << y;
}

TEST(AddSlide, APictureOfFewColoursIsStoredBitExact) {
    const Picture picture = fewColours(300, 200);
    // Guards the premise: if the helper ever drew more than 256 colours, an exact match below
    // would no longer say anything about pictures of few colours.
    ASSERT_LE(countColours(picture), 256u);
    Presentation presentation;
    ASSERT_TRUE(AddSlideFromView(presentation, picture, AddSlideSettings{}).ok());
    auto full = presentation.picture(0);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(**full, picture);
}

TEST(AddSlide, BlackAndWhiteStaysBlackAndWhiteWithAColourThumbnail) {
    Picture mono(120, 90, PixelFormat::Mono1);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            mono.setBit(x, y, (x / 8 + y / 8) % 2 == 0);
    Presentation presentation;
    ASSERT_TRUE(AddSlideFromView(presentation, mono, AddSlideSettings{}).ok());
    auto full = presentation.picture(0);
    ASSERT_TRUE(full.ok());
    EXPECT_TRUE((*full)->isMono());
    EXPECT_EQ(**full, mono);
    EXPECT_EQ(presentation.thumbnail(0).format(), PixelFormat::Rgb24);
    // A 120 x 90 picture is centred at (209 - 120) div 2 = 44 and (156 - 90) div 2 = 33, so this
    // reads source pixel (0, 0). Its bit is set, as 0 + 0 is even, and a set bit must come out
    // white.
    EXPECT_EQ(presentation.thumbnail(0).pixel(44, 33), (Rgb{255, 255, 255}));

    // Shrinking makes grey levels, which only a 24-bit picture can hold.
    ASSERT_TRUE(
        AddSlideFromView(presentation, Picture(1600, 1200, PixelFormat::Mono1), AddSlideSettings{})
            .ok());
    auto shrunk = presentation.picture(1);
    ASSERT_TRUE(shrunk.ok());
    EXPECT_EQ((*shrunk)->format(), PixelFormat::Rgb24);
    EXPECT_EQ((*shrunk)->width(), 800);
}

TEST(AddSlide, AnEmptyPictureIsRefused) {
    Presentation presentation;
    EXPECT_FALSE(AddSlideFromView(presentation, Picture(), AddSlideSettings{}).ok());
    // A refused picture must leave no half-made slide behind.
    EXPECT_EQ(presentation.count(), 0);
}

class AddFromFiles : public testing::Test {
protected:
    // Uses EXPECT because a gtest ASSERT cannot return from a function with a result. After a
    // failed write the test therefore goes on with a path that may not exist.
    std::filesystem::path write(const std::string& name, const Picture& picture) {
        const auto path = dir / name;
        EXPECT_TRUE(writePictureFile(path, picture).ok()) << name;
        return path;
    }
    test::TempDir dir;
};

TEST_F(AddFromFiles, LabelsAndTheJpegFlagComeFromTheFileName) {
    // Every name must be read by its content, whatever its extension says.
    const auto jpgUpper = write("photo.JPG", photoLike(64, 48));
    const auto jpeg = write("photo.jpeg", photoLike(64, 48));
    const auto jpe = write("shot.jpe", photoLike(64, 48));
    const auto png = write("drawing.png", fewColours(64, 48));
    Presentation presentation;
    const AddFilesReport report =
        AddSlidesFromFiles(presentation, {jpgUpper, jpeg, jpe, png}, AddSlideSettings{});
    EXPECT_EQ(report.added, 4);
    EXPECT_TRUE(report.skipped.empty());
    ASSERT_EQ(presentation.count(), 4);
    // The flag depends on how the extension is spelled: photo.JPG gets 1 in spite of its capitals,
    // while .jpeg and .jpe stay at 0.
    const std::pair<const char*, int> expected[] = {
        {"photo.JPG", 1}, {"photo.jpeg", 0}, {"shot.jpe", 0}, {"drawing.png", 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(presentation.slide(i).label, expected[i].first);
        EXPECT_EQ(presentation.slide(i).saveAsJpeg, expected[i].second) << expected[i].first;
    }
}

// The same file gets flag 0 under default settings in the test above, so the 1 here can come only
// from the setting.
TEST_F(AddFromFiles, SaveAllAsJpegSetsTheFlagForEveryFile) {
    const auto png = write("drawing.png", fewColours(64, 48));
    AddSlideSettings settings;
    settings.saveAsJpeg = true;
    Presentation presentation;
    AddSlidesFromFiles(presentation, {png}, settings);
    ASSERT_EQ(presentation.count(), 1);
    EXPECT_EQ(presentation.slide(0).saveAsJpeg, 1);
}

TEST_F(AddFromFiles, UnreadableFilesAreSkippedAndTheRunGoesOn) {
    const auto first = write("first.png", fewColours(30, 20));
    const auto damaged = dir / "damaged.png";
    // The PNG signature is complete, but the file ends two bytes later, so there is no picture to
    // decode.
    test::writeBytes(damaged, Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
    const auto missing = dir / "missing.bmp";
    const auto last = write("last.bmp", photoLike(1200, 900));
    std::vector<std::pair<int, int>> calls;
    Presentation presentation;
    const AddFilesReport report =
        AddSlidesFromFiles(presentation, {first, damaged, missing, last}, AddSlideSettings{},
                           [&](int done, int total) { calls.emplace_back(done, total); });
    EXPECT_EQ(report.added, 2);
    ASSERT_EQ(report.skipped.size(), 2u);
    EXPECT_EQ(report.skipped[0].path, damaged);
    EXPECT_NE(report.skipped[0].reason.find(damaged.string()), std::string::npos)
        << report.skipped[0].reason;
    EXPECT_EQ(report.skipped[1].path, missing);
    EXPECT_NE(report.skipped[1].reason.find(missing.string()), std::string::npos);
    ASSERT_EQ(presentation.count(), 2);
    EXPECT_EQ(presentation.slide(0).label, "first.png");
    EXPECT_EQ(presentation.slide(1).label, "last.bmp");
    EXPECT_EQ(presentation.slide(1).width, 800);
    // Progress counts files handled, not slides added: the two skipped files advance it as well,
    // and it ends at 4 of 4.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST_F(AddFromFiles, ManyFilesKeepTheirOrder) {
    std::vector<std::filesystem::path> files;
    // The widths run from 20 to 28, so a label paired with another file's picture would be
    // noticed, not just labels in the wrong order.
    for (int i = 0; i < 9; ++i)
        files.push_back(write("p" + std::to_string(i) + ".png", photoLike(20 + i, 10)));
    Presentation presentation;
    EXPECT_EQ(AddSlidesFromFiles(presentation, files, AddSlideSettings{}).added, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(presentation.slide(i).label, "p" + std::to_string(i) + ".png");
        EXPECT_EQ(presentation.slide(i).width, 20 + i);
    }
}

} // namespace
} // namespace parvello

namespace parvello {
namespace {

// Sharp edges and smooth areas together: the hardest case for a decoder that scales down.
Picture detailed(int width, int height) {
    Picture picture = photoLike(width, height);
    const Picture bands = fewColours(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 40 + y / 30) % 2 == 0)
                picture.setPixel(x, y, bands.pixel(x, y));
    return picture;
}

TEST(JpegFrameSize, ComesFromTheFrameHeader) {
    auto jpeg = encodePicture(photoLike(321, 123), ImageFormat::Jpeg);
    ASSERT_TRUE(jpeg.ok());
    const auto size = jpegFrameSize(*jpeg);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 321);
    EXPECT_EQ(size->height, 123);
    // Cut before the frame header, or no JPEG at all.
    EXPECT_FALSE(jpegFrameSize(ByteView(jpeg->data(), 20)).has_value());
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_FALSE(jpegFrameSize(png).has_value());
    // A start marker and then a segment whose length is 0. The length field counts its own two
    // bytes, so a value below 2 is invalid and the header walk has to give up.
    const Bytes noLength = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00};
    EXPECT_FALSE(jpegFrameSize(noLength).has_value());
}

// Orientation 6 swaps the sides, and the fit must use the turned size: 1600 x 1200 becomes 1200 x
// 1600 and then 450 x 600. Fitting first and turning later would give 600 x 800, too high for the
// box.
TEST_F(AddFromFiles, PhotosBecomeUprightSlides) {
    // A phone held upright (Exif orientation 6): small enough to keep, and large enough to be
    // decoded scaled down, shrunk or kept whole.
    const struct {
        int width, height;
        bool shrink;
        int slideWidth, slideHeight;
    } cases[] = {
        {400, 300, true, 300, 400},
        {1600, 1200, true, 450, 600},
        {1600, 1200, false, 1200, 1600},
    };
    for (const auto& c : cases) {
        const auto path = dir / "phone.jpg";
        ASSERT_TRUE(writeFileAtomically(path, test::exifPhoto(c.width, c.height, 6)).ok());
        AddSlideSettings settings;
        settings.shrink = c.shrink;
        Presentation presentation;
        ASSERT_EQ(AddSlidesFromFiles(presentation, {path}, settings).added, 1);
        EXPECT_EQ(presentation.slide(0).width, c.slideWidth) << c.width << " " << c.shrink;
        EXPECT_EQ(presentation.slide(0).height, c.slideHeight) << c.width << " " << c.shrink;
        auto full = presentation.picture(0);
        ASSERT_TRUE(full.ok());
        // Sizes alone cannot tell a quarter turn clockwise from one anticlockwise, so the corner
        // colours are compared too, with a tolerance because JPEG is lossy.
        const auto corners = test::cornerColours(**full);
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_TRUE(
                test::near(corners[corner], test::QuadrantColours[test::UprightCorners[6][corner]]))
                << c.width << " " << c.shrink << ": corner " << corner;
    }
}

TEST_F(AddFromFiles, ALargeJpegDecodedScaledDownGivesTheSameSlide) {
    AddSlideSettings settings;
    settings.maxWidth = 200;
    settings.maxHeight = 150;
    EncodeOptions quality;
    quality.jpegQuality = 90;
    const auto path = dir / "large.jpg";
    ASSERT_TRUE(writePictureFile(path, detailed(1000, 750), quality).ok());

    // The reference comes from the same file, read whole and then prepared with the same settings.
    // JPEG losses are thus in both pictures, and what differs is due to the way of decoding.
    auto decoded = readPictureFile(path);
    ASSERT_TRUE(decoded.ok());
    auto reference = PrepareSlide(std::move(*decoded), settings);
    ASSERT_TRUE(reference.ok());
    Presentation presentation;
    ASSERT_EQ(AddSlidesFromFiles(presentation, {path}, settings).added, 1);
    auto full = presentation.picture(0);
    ASSERT_TRUE(full.ok());
    const Picture& scaled = **full;
    // These must stop the test on failure, because the loop below reads both pictures with the row
    // count and stride of one.
    ASSERT_EQ(scaled.width(), reference->full.width());
    ASSERT_EQ(scaled.height(), reference->full.height());
    EXPECT_EQ(presentation.thumbnail(0).width(), reference->thumbnail.width());
    EXPECT_EQ(presentation.thumbnail(0).height(), reference->thumbnail.height());

    // Scaled decoding is used only while at least twice the slide's pixels remain, which keeps
    // it close to the full decode; this picture of sharp edges and sawtooth ramps is about the
    // worst case (a 4K screenshot differs by 0.8 on average, a smooth photo by 0.25).
    double total = 0;
    double squares = 0;
    for (int y = 0; y < scaled.height(); ++y)
        for (std::size_t i = 0; i < scaled.stride(); ++i) {
            const int d = std::abs(scaled.row(y)[i] - reference->full.row(y)[i]);
            total += d;
            squares += d * d;
        }
    const double count = static_cast<double>(scaled.stride()) * scaled.height();
    const double mean = total / count;
    // squares / count is the mean squared error, so the limit of 33 dB allows about 32.6, or
    // roughly 5.7 levels of root mean square difference. Identical pictures make the error 0 and
    // the ratio infinite, which passes this limit; the check that the mean is above 0 catches that
    // case.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / count));
    EXPECT_LE(mean, 2.0);
    EXPECT_GE(psnr, 33.0);
    EXPECT_GT(mean, 0.0) << "the decoder did not scale: the test no longer shows the tolerance";
}

} // namespace
} // namespace parvello
