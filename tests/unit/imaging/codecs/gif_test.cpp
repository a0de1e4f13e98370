// GIF: colour reduction on writing, and the logical screen around the first picture.

#include "imaging/codecs/codecs.h"
#include "patterns.h"

#include <gtest/gtest.h>
#include <set>

namespace parvello::test {
namespace {

using codecs::gifCodec;

// Packs each pixel into one 24-bit number so that the set keeps every colour once.
std::size_t colourCount(const Picture& picture) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb c = picture.pixel(x, y);
            colours.insert(static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b);
        }
    return colours.size();
}

TEST(GifTest, MoreThan256ColoursAreReducedToAnAdaptivePalette) {
    Picture picture(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(
                x, y, Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5), 77});
    // 64 values of red times 48 of green give 3072 colours, and no product passes 255, so none
    // wrap and coincide.
    ASSERT_GT(colourCount(picture), 256u);
    auto file = gifCodec.encode(picture, {});
    ASSERT_TRUE(file) << file.error().message;
    auto back = gifCodec.decode(*file, {});
    ASSERT_TRUE(back);
    EXPECT_LE(colourCount(*back), 256u);
    long total = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgb a = picture.pixel(x, y), b = back->pixel(x, y);
            total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    // The sum covers 64 * 48 * 3 = 9216 channel values, so it must stay below 36864.
    EXPECT_LT(total / (64.0 * 48 * 3), 4.0) << "mean difference per channel";
}

// Rewrites the logical screen size, two little-endian fields after the six-byte signature. The
// file is taken by value, so the caller's copy keeps its own size.
Bytes withScreen(Bytes gif, int width, int height) {
    gif[6] = static_cast<std::uint8_t>(width);
    gif[7] = static_cast<std::uint8_t>(width >> 8);
    gif[8] = static_cast<std::uint8_t>(height);
    gif[9] = static_cast<std::uint8_t>(height >> 8);
    return gif;
}

TEST(GifTest, ScreenLargerThanThePictureIsWhiteAround) {
    const Picture pattern = colourPattern();
    auto file = gifCodec.encode(pattern, {});
    ASSERT_TRUE(file);
    auto picture = gifCodec.decode(withScreen(*file, 20, 15), {});
    ASSERT_TRUE(picture) << picture.error().message;
    ASSERT_EQ(picture->width(), 20);
    ASSERT_EQ(picture->height(), 15);
    // The picture keeps its place on the larger screen, so its pixels are found at the same
    // coordinates.
    EXPECT_EQ(picture->pixel(5, 5), pattern.pixel(5, 5));
    // One point to the right of the pattern and one below it, so both margins are covered.
    EXPECT_EQ(picture->pixel(18, 3), (Rgb{255, 255, 255}));
    EXPECT_EQ(picture->pixel(3, 14), (Rgb{255, 255, 255}));
}

TEST(GifTest, PictureOutsideATooSmallScreenIsShownAlone) {
    const Picture pattern = colourPattern();
    auto file = gifCodec.encode(pattern, {});
    ASSERT_TRUE(file);
    // The 4x4 screen is smaller than the pattern; it must not crop the picture, so the whole
    // pattern comes back.
    auto picture = gifCodec.decode(withScreen(*file, 4, 4), {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(*picture, pattern);
}

TEST(GifTest, TruncatedPixelsSaySo) {
    auto file = gifCodec.encode(noisePicture(40, 40, 200), {});
    ASSERT_TRUE(file);
    // Half a file of poorly compressing noise ends well before its last pixels.
    const Bytes cut(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(file->size() / 2));
    auto picture = gifCodec.decode(cut, {});
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().message, "the file is truncated");
}

} // namespace
} // namespace parvello::test
