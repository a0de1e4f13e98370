// Files written by other programs decode to the patterns they were made from.

#include "patterns.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace parvello::test {
namespace {

// Names the generated pattern a file was made from, so that many files can share one expected
// picture.
enum class Source { Colour20, Colour16, Grey, Mono, Alpha, GreyAlpha, BinaryAlpha };

// Only path and source are required. The defaults ask for an exact 24-bit match and leave the
// resolution unchecked.
struct Fixture {
    const char* path;
    Source source;
    // The format the decoder must choose, not just one it may be converted to.
    PixelFormat format = PixelFormat::Rgb24;
    int tolerance = 0; // largest difference of one channel
    int dpi = 0;       // 0: the file gives none
};

// Builds the picture afresh for each test, so no state passes between fixtures.
Picture expectedFor(Source source) {
    switch (source) {
    case Source::Colour20:
        return colourPattern(20);
    case Source::Colour16:
        return colourPattern(16);
    case Source::Grey:
        return greyPattern();
    case Source::Mono:
        return monoPattern();
    case Source::Alpha:
        return alphaPattern();
    case Source::GreyAlpha:
        return greyAlphaPattern();
    case Source::BinaryAlpha:
        return binaryAlphaPattern();
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new source is not handled.
    return {};
}

// Short names that keep the rows of the table below readable.
constexpr auto Mono1 = PixelFormat::Mono1;
constexpr auto Rgb24 = PixelFormat::Rgb24;

// Fields are filled in order, so a row that gives a resolution must also spell out format and
// tolerance, as bmp/v5_rgb24.bmp does with Rgb24, 0, 300. The JPEG rows allow a difference because
// that compression is lossy; most other rows must match exactly.
const Fixture kFixtures[] = {
    {"bmp/rgb24.bmp", Source::Colour20},
    {"bmp/pal8.bmp", Source::Colour20},
    {"bmp/rle8.bmp", Source::Colour20},
    {"bmp/pal4.bmp", Source::Colour16},
    {"bmp/rle4.bmp", Source::Colour16},
    {"bmp/os2_pal8.bmp", Source::Colour20},
    {"bmp/os2_rgb24.bmp", Source::Colour20},
    {"bmp/top_down.bmp", Source::Colour20},
    {"bmp/v5_rgb24.bmp", Source::Colour20, Rgb24, 0, 300},
    {"bmp/v5_rgb555.bmp", Source::Colour20},
    {"bmp/v5_argb32.bmp", Source::Alpha},
    {"bmp/mono.bmp", Source::Mono, Mono1},
    {"bmp/mono_inverted.bmp", Source::Mono, Mono1},
    {"jpeg/rgb.jpg", Source::Colour20, Rgb24, 8, 300},
    {"jpeg/progressive.jpg", Source::Colour20, Rgb24, 8},
    {"jpeg/grey.jpg", Source::Grey, Rgb24, 2},
    {"jpeg/cmyk.jpg", Source::Colour20, Rgb24, 8},
    {"png/rgb8.png", Source::Colour20, Rgb24, 0, 150},
    {"png/rgb16.png", Source::Colour20},
    {"png/interlaced.png", Source::Colour20},
    {"png/palette.png", Source::Colour20},
    {"png/grey8.png", Source::Grey},
    {"png/grey16.png", Source::Grey},
    {"png/mono.png", Source::Mono, Mono1},
    {"png/mono_palette.png", Source::Mono, Mono1},
    {"png/rgba8.png", Source::Alpha},
    {"png/rgba16.png", Source::Alpha, Rgb24, 1},
    {"png/grey_alpha.png", Source::GreyAlpha},
    {"gif/pattern.gif", Source::Colour20},
    {"gif/interlaced.gif", Source::Colour20},
    {"gif/transparent.gif", Source::BinaryAlpha},
    {"gif/mono.gif", Source::Mono, Mono1},
    {"tiff/lzw.tif", Source::Colour20},
    {"tiff/uncompressed.tif", Source::Colour20},
    {"tiff/zip.tif", Source::Colour20},
    {"tiff/palette.tif", Source::Colour20},
    {"tiff/grey.tif", Source::Grey},
    {"tiff/mono_g4.tif", Source::Mono, Mono1},
    {"tiff/rgba.tif", Source::Alpha, Rgb24, 1},
    {"ico/rgb.ico", Source::Colour20},
    {"ico/alpha.ico", Source::Alpha},
    {"ico/png.ico", Source::Colour20, Rgb24, 0, 150},
    {"cur/rgb.cur", Source::Colour20},
    {"tga/rgb24.tga", Source::Colour20},
    {"tga/rle24.tga", Source::Colour20},
    {"tga/palette.tga", Source::Colour20},
    {"tga/rle_palette.tga", Source::Colour20},
    {"tga/grey.tga", Source::Grey},
    {"tga/rle_grey.tga", Source::Grey},
    {"tga/rgba32.tga", Source::Alpha},
    {"tga/bottom_left.tga", Source::Colour20},
    {"tga/rgb15.tga", Source::Colour20},
    {"pnm/plain.pbm", Source::Mono, Mono1},
    {"pnm/raw.pbm", Source::Mono, Mono1},
    {"pnm/plain.pgm", Source::Grey},
    {"pnm/raw.pgm", Source::Grey},
    {"pnm/plain.ppm", Source::Colour20},
    {"pnm/raw.ppm", Source::Colour20},
    {"pnm/raw16.ppm", Source::Colour20},
    {"pnm/maxval11.pgm", Source::Grey},
    {"pcx/rgb24.pcx", Source::Colour20},
    {"pcx/pal8.pcx", Source::Colour20},
    {"pcx/mono.pcx", Source::Mono, Mono1, 0, 72},
    {"pcx/ega16.pcx", Source::Colour16},
};

class FixtureTest : public testing::TestWithParam<Fixture> {};

TEST_P(FixtureTest, DecodesToItsSourcePattern) {
    const Fixture& fixture = GetParam();
    const auto path = codecData(fixture.path);
    const Bytes data = readData(path);
    // The extension gives the expected format; sniffing sees only the bytes and must reach the
    // same answer.
    const ImageFormat format = formatFromExtension(path);
    EXPECT_EQ(sniffFormat(data), format) << "the content alone names the format";

    auto picture = decodePicture(data, {}, format);
    // Stops here on an error, since the lines below dereference the result.
    ASSERT_TRUE(picture) << picture.error().message;
    const Picture expected = expectedFor(fixture.source);
    // Checked apart from the pixels: a black and white file widened to 24 bits could show the same
    // colours and still be wrong.
    EXPECT_EQ(picture->format(), fixture.format) << describe(*picture);
    const int difference = maxChannelDifference(*picture, expected);
    // A negative difference means the pictures could not be compared because their sizes differ.
    // Without this check it would pass the upper limit below.
    EXPECT_GE(difference, 0) << "size " << describe(*picture);
    EXPECT_LE(difference, fixture.tolerance);
    // Zero means that the file states no resolution, so whatever the decoder falls back on is not
    // tested.
    if (fixture.dpi > 0) {
        EXPECT_EQ(picture->dpiX(), fixture.dpi);
        EXPECT_EQ(picture->dpiY(), fixture.dpi);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so bmp/rgb24.bmp becomes
// bmp_rgb24_bmp. The names must also be unique; keeping the extension separates pnm/plain.pgm from
// pnm/plain.ppm.
std::string fixtureName(const testing::TestParamInfo<Fixture>& info) {
    std::string name = info.param.path;
    // The cast matters because std::isalnum is undefined for negative char values.
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// Makes one test of each row, so a failing file is reported by name and does not stop the others.
INSTANTIATE_TEST_SUITE_P(Codecs, FixtureTest, testing::ValuesIn(kFixtures), fixtureName);

} // namespace
} // namespace parvello::test
