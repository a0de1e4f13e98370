// Every writable format reads back what it wrote: exactly for lossless formats, within a
// stated difference for JPEG.

#include "patterns.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace parvello::test {
namespace {

// One row for each format, saying what its copy must preserve. The tests take their expectations
// from here, so a new writable format needs only a new row.
struct Writable {
    ImageFormat format;
    const char* extension;
    bool keepsMono; // a black-and-white picture reads back as one
    // Where this is false, the resolution read back is not checked at all.
    bool keepsDpi;
    int tolerance;      // largest difference of one channel; 0 for lossless formats
    int maxColours = 0; // 0: any number
};

const Writable kWritable[] = {
    {ImageFormat::Bmp, ".bmp", true, true, 0},  {ImageFormat::Jpeg, ".jpg", false, true, 16},
    {ImageFormat::Png, ".png", true, true, 0},  {ImageFormat::Gif, ".gif", true, false, 0, 256},
    {ImageFormat::Tiff, ".tif", true, true, 0}, {ImageFormat::Tga, ".tga", false, false, 0},
    {ImageFormat::Pnm, ".ppm", true, false, 0}, {ImageFormat::Pcx, ".pcx", true, true, 0},
};

struct Size {
    int width, height;
};
// None of the widths is a multiple of 8, so each black-and-white row ends in a partly used byte;
// 33 also goes one pixel past 32.
const Size kSizes[] = {{1, 1}, {3, 5}, {17, 13}, {33, 2}};

// Skips the dot, because GoogleTest allows only letters, digits and underscores in the names of
// parameterised tests.
std::string name(const Writable& w) {
    return std::string(w.extension + 1);
}

// A picture the format can carry exactly where it is lossless; smooth for JPEG.
Picture sourcePicture(const Writable& w, Size size, PixelFormat format) {
    // Depends on the size alone, so a failure can be repeated: 17 x 13 gives 17 * 31 + 13 = 540.
    const unsigned seed = static_cast<unsigned>(size.width * 31 + size.height);
    // Has to come before the test for lossless formats: GIF is lossless too, but full-colour noise
    // could exceed its 256 colours. Black-and-white pictures have two colours and need no limit.
    if (w.maxColours > 0 && format == PixelFormat::Rgb24)
        return noisePicture(size.width, size.height, w.maxColours, seed);
    if (w.tolerance == 0)
        return noisePicture(size.width, size.height, format, seed);
    Picture picture(size.width, size.height, format);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // Squares of 4 by 4 pixels, black at the top left.
            const bool white = (x / 4 + y / 4) % 2 == 1;
            // The gradients rise by 6 a pixel and stay below 256 up to coordinate 42. The largest
            // one used is 32, giving 192; a wider picture would wrap at 43 and get a hard edge
            // that JPEG blurs.
            picture.setPixel(
                x, y,
                format == PixelFormat::Mono1
                    ? (white ? Rgb{255, 255, 255} : Rgb{0, 0, 0})
                    : Rgb{static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 6), 128});
        }
    return picture;
}

// Every pixel of a lossy copy of a black-and-white picture is still nearer to its colour.
bool sameSideOfGrey(const Picture& decoded, const Picture& mono) {
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x) {
            const Rgb p = decoded.pixel(x, y);
            // Compares the sum of the channels with 384 instead of dividing: grey 127 gives 381
            // and counts as black, grey 128 gives 384 and counts as white.
            if ((p.r + p.g + p.b >= 3 * 128) != mono.bit(x, y))
                return false;
        }
    return true;
}

// Runs each test below once for every row of kWritable.
class RoundTripTest : public testing::TestWithParam<Writable> {};

TEST_P(RoundTripTest, ReadsBackWhatItWrote) {
    const Writable& w = GetParam();
    ASSERT_TRUE(canWrite(w.format));
    for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Mono1})
        for (Size size : kSizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                         (format == PixelFormat::Mono1 ? " mono" : " rgb"));
            Picture picture = sourcePicture(w, size, format);
            // Two different values, so that a codec swapping the axes is noticed.
            picture.setDpi(150, 300);
            auto encoded = encodePicture(picture, w.format);
            ASSERT_TRUE(encoded) << encoded.error().message;
            // The written file must also be recognised from its bytes alone, although the decoder
            // is told the format below.
            EXPECT_EQ(sniffFormat(*encoded), w.format);
            auto decoded = decodePicture(*encoded, {}, w.format);
            ASSERT_TRUE(decoded) << decoded.error().message;

            // A format that cannot keep black and white returns Rgb24, and is then compared with
            // the source converted to Rgb24.
            const bool mono = format == PixelFormat::Mono1 && w.keepsMono;
            EXPECT_EQ(decoded->format(), mono ? PixelFormat::Mono1 : PixelFormat::Rgb24);
            // These stop the test on a mismatch, because sameSideOfGrey reads the decoded picture
            // at the source's coordinates.
            ASSERT_EQ(decoded->width(), size.width);
            ASSERT_EQ(decoded->height(), size.height);
            if (w.tolerance == 0)
                EXPECT_EQ(*decoded, mono ? picture : picture.toRgb24());
            else if (format == PixelFormat::Mono1)
                EXPECT_TRUE(sameSideOfGrey(*decoded, picture));
            else
                EXPECT_LE(maxChannelDifference(*decoded, picture), w.tolerance);
            if (w.keepsDpi) {
                EXPECT_EQ(decoded->dpiX(), 150);
                EXPECT_EQ(decoded->dpiY(), 300);
            }
        }
}

TEST_P(RoundTripTest, WritesAndReadsFilesByExtension) {
    const Writable& w = GetParam();
    TempDir dir;
    const auto path = dir / (std::string("picture") + w.extension);
    const Picture picture = sourcePicture(w, {9, 7}, PixelFormat::Rgb24);
    // No format is passed, so the path's extension is what tells the writer which one to use.
    const Status written = writePictureFile(path, picture);
    ASSERT_TRUE(written) << written.error().message;
    auto read = readPictureFile(path);
    ASSERT_TRUE(read) << read.error().message;
    const int difference = maxChannelDifference(*read, picture);
    // A negative result needs its own check, since it would pass the upper limit below.
    EXPECT_GE(difference, 0) << describe(*read);
    EXPECT_LE(difference, w.tolerance);
}

// The lambda makes test names end in the format, such as
// Codecs/RoundTripTest.ReadsBackWhatItWrote/png, instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Codecs, RoundTripTest, testing::ValuesIn(kWritable),
                         [](const testing::TestParamInfo<Writable>& info) {
                             return name(info.param);
                         });

} // namespace
} // namespace parvello::test
