// The PNG forms we write, and reading what the fixtures do not cover.

#include "imaging/codecs/codecs.h"
#include "patterns.h"

#include <gtest/gtest.h>
#include <string>

namespace parvello::test {
namespace {

using codecs::pngCodec;

// The values read back from the PNG header that these tests compare.
struct Header {
    std::uint32_t width, height;
    int depth, colourType;
};

// PNG stores numbers most significant byte first. The first byte is widened to unsigned before the
// shift by 24, because as a plain int a value of 128 or more would reach the sign bit. Nothing
// checks the length, so at + 3 must lie inside data.
std::uint32_t be32(const Bytes& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 |
           data[at + 3];
}

// The offsets hold because IHDR has to be the first chunk: 8 signature bytes, 4 of length and 4 of
// type put its data at 16. Width and height take four bytes each, then depth is at 24 and colour
// type at 25.
Header headerOf(const Bytes& png) {
    return {be32(png, 16), be32(png, 20), png[24], png[25]};
}

// A plain byte search for the type's letters, without walking the chunks by their lengths.
bool hasChunk(const Bytes& png, const std::string& type) {
    return std::search(png.begin(), png.end(), type.begin(), type.end()) != png.end();
}

Picture fewColours(int width, int height, int colours) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // In a 30 by 20 picture the sum takes every value from 72 to 378, a run of 307, so
            // with 256 or 257 colours each index really occurs. Index 256 no longer fits in red
            // and becomes red 0, green 1.
            const int i = (x * 7 + y * 13) % colours;
            picture.setPixel(
                x, y,
                Rgb{static_cast<std::uint8_t>(i & 255), static_cast<std::uint8_t>(i >> 8), 9});
        }
    return picture;
}

TEST(PngTest, PaletteOptionWritesEightBitPaletteWhenColoursFit) {
    EncodeOptions palette;
    palette.pngPalette = true;
    // 256 colours is the most that an eight-bit index can address.
    const Picture picture = fewColours(30, 20, 256);
    auto file = pngCodec.encode(picture, palette);
    ASSERT_TRUE(file);
    const Header header = headerOf(*file);
    EXPECT_EQ(header.depth, 8);
    EXPECT_EQ(header.colourType, 3);
    EXPECT_TRUE(hasChunk(*file, "PLTE"));
    auto back = pngCodec.decode(*file, {});
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, picture);
}

TEST(PngTest, TooManyColoursForAPaletteGiveFullColour) {
    EncodeOptions palette;
    palette.pngPalette = true;
    // One colour more than a palette holds, so the encoder has to fall back to colour type 2 and
    // still lose nothing.
    const Picture picture = fewColours(30, 20, 257);
    auto file = pngCodec.encode(picture, palette);
    ASSERT_TRUE(file);
    EXPECT_EQ(headerOf(*file).colourType, 2);
    auto back = pngCodec.decode(*file, {});
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, picture);
}

TEST(PngTest, WithoutThePaletteOptionColourIsRgb8AndMonoIsOneBitGrey) {
    auto colour = pngCodec.encode(fewColours(5, 5, 3), {});
    ASSERT_TRUE(colour);
    EXPECT_EQ(headerOf(*colour).colourType, 2);
    EXPECT_EQ(headerOf(*colour).depth, 8);

    EncodeOptions palette;
    palette.pngPalette = true;
    // Asking for a palette must not change a black-and-white picture: both rounds expect grey
    // (type 0) with one bit per pixel.
    for (const EncodeOptions& options : {EncodeOptions{}, palette}) {
        auto mono = pngCodec.encode(monoPattern(), options);
        ASSERT_TRUE(mono);
        EXPECT_EQ(headerOf(*mono).colourType, 0);
        EXPECT_EQ(headerOf(*mono).depth, 1);
    }
}

TEST(PngTest, WritesResolutionInPixelsPerMetre) {
    Picture picture(2, 2);
    picture.setDpi(300, 72);
    auto file = pngCodec.encode(picture, {});
    ASSERT_TRUE(file);
    const auto at =
        std::search(file->begin(), file->end(), std::begin("pHYs"), std::end("pHYs") - 1);
    ASSERT_NE(at, file->end());
    // The chunk's data follows its four type letters.
    const std::size_t data = static_cast<std::size_t>(at - file->begin()) + 4;
    // 300 / 0.0254 is 11811.02 and 72 / 0.0254 is 2834.65, so the second value shows that the
    // writer rounds instead of cutting off. The unit byte 1 after them means metres.
    EXPECT_EQ(be32(*file, data), 11811u);
    EXPECT_EQ(be32(*file, data + 4), 2835u);
    EXPECT_EQ((*file)[data + 8], 1);
}

TEST(PngTest, TruncatedAndDamagedFilesSayWhich) {
    auto file = pngCodec.encode(noisePicture(40, 40, PixelFormat::Rgb24), {});
    ASSERT_TRUE(file);
    // Noise hardly compresses, so half of the file ends well inside the pixel data.
    const Bytes cut(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(file->size() / 2));
    auto truncated = pngCodec.decode(cut, {});
    ASSERT_FALSE(truncated);
    EXPECT_EQ(truncated.error().message, "the file is truncated");

    Bytes damaged = *file;
    damaged[file->size() / 2] ^= 0x55; // inside the pixel data: its check sum fails
    auto broken = pngCodec.decode(damaged, {});
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().message.find("damaged"), std::string::npos) << broken.error().message;
}

} // namespace
} // namespace parvello::test
