// What the JPEG codec promises beyond reading back what it wrote.

#include "imaging/codecs/codecs.h"
#include "patterns.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using codecs::jpegCodec;

// The offset just past the first marker `code` (FF code), or 0.
std::size_t markerEnd(const Bytes& data, std::uint8_t code) {
    // Tests raw bytes and does not step from segment to segment. Writing the bound as i + 1 keeps
    // empty data from wrapping below zero.
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == code)
            return i + 2;
    return 0;
}

// Steps of 4 stay within a byte up to a side of 64; a larger picture would wrap back to 0.
Picture gradient(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(
                x, y, Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 90});
    return picture;
}

TEST(JpegTest, WritesBaselineJfifWithResolution) {
    Picture picture = gradient(40, 30);
    picture.setDpi(200, 100);
    auto file = jpegCodec.encode(picture, {});
    ASSERT_TRUE(file);
    const Bytes& data = *file;
    const std::size_t app0 = markerEnd(data, 0xE0);
    // FF D8 takes the first two bytes and FF E0 the next two.
    ASSERT_EQ(app0, 4u) << "the JFIF segment follows the start marker";
    // After the two length bytes come five bytes to compare, the terminating zero included.
    EXPECT_TRUE(std::equal(data.begin() + 6, data.begin() + 11, "JFIF"));
    EXPECT_EQ(data[13], 1) << "density in dots per inch";
    // JPEG stores its numbers high byte first.
    EXPECT_EQ(data[14] << 8 | data[15], 200);
    EXPECT_EQ(data[16] << 8 | data[17], 100);
    EXPECT_NE(markerEnd(data, 0xC0), 0u) << "baseline frame";
    EXPECT_EQ(markerEnd(data, 0xC2), 0u) << "no progressive frame";
    // Three components, the first (Y) sampled 2x2: YCbCr 4:2:0.
    const std::size_t sof = markerEnd(data, 0xC0);
    // Length (2), precision (1), height (2) and width (2) come before the component count; the
    // first component's id and its sampling factors follow.
    EXPECT_EQ(data[sof + 7], 3);
    EXPECT_EQ(data[sof + 9], 0x22);
}

TEST(JpegTest, QualityOptionSetsTheQuantisationTables) {
    const Picture picture = gradient(32, 32);
    // At quality 50 libjpeg uses the standard tables unscaled: the first luminance value is 16.
    const struct {
        int quality;
        // From quality 50 up, libjpeg scales by 200 - 2 * quality percent: 75 halves 16 to 8, and
        // 100 would give 0, which is raised to 1.
        int firstValue;
    } cases[] = {{50, 16}, {75, 8}, {100, 1}};
    for (const auto& c : cases) {
        EncodeOptions options;
        options.jpegQuality = c.quality;
        auto file = jpegCodec.encode(picture, options);
        ASSERT_TRUE(file);
        const std::size_t dqt = markerEnd(*file, 0xDB);
        ASSERT_NE(dqt, 0u);
        // Skips the two length bytes and the byte that holds the table's number and precision.
        EXPECT_EQ((*file)[dqt + 3], c.firstValue) << "quality " << c.quality;
    }
    EXPECT_EQ(EncodeOptions{}.jpegQuality, 50);
}

TEST(JpegTest, MaxScaleDownShrinksByTheLargestAllowedPowerOfTwo) {
    auto file = jpegCodec.encode(gradient(64, 48), {});
    ASSERT_TRUE(file);
    // The limit is rounded down to 1, 2, 4 or 8: 3 acts as 2, 100 as 8, and 0 means full size.
    const struct {
        int maxScaleDown, width, height;
    } cases[] = {{1, 64, 48}, {2, 32, 24}, {3, 32, 24}, {4, 16, 12},
                 {8, 8, 6},   {100, 8, 6}, {0, 64, 48}};
    for (const auto& c : cases) {
        DecodeOptions options;
        options.jpegMaxScaleDown = c.maxScaleDown;
        auto picture = jpegCodec.decode(*file, options);
        ASSERT_TRUE(picture) << picture.error().message;
        EXPECT_EQ(picture->width(), c.width) << c.maxScaleDown;
        EXPECT_EQ(picture->height(), c.height) << c.maxScaleDown;
    }
}

TEST(JpegTest, FastDctStaysCloseToTheAccurateOne) {
    EncodeOptions high;
    high.jpegQuality = 90;
    auto file = jpegCodec.encode(gradient(48, 40), high);
    ASSERT_TRUE(file);
    DecodeOptions fast;
    fast.jpegDct = JpegDct::FastInteger;
    // Both decodes read the same file, so the loss from encoding cancels out and only the
    // transforms differ.
    auto accurate = jpegCodec.decode(*file, {});
    auto quick = jpegCodec.decode(*file, fast);
    ASSERT_TRUE(accurate);
    ASSERT_TRUE(quick);
    EXPECT_LE(maxChannelDifference(*accurate, *quick), 4);
}

TEST(JpegTest, TruncatedScanIsAnErrorNotAGreyPicture) {
    auto file = jpegCodec.encode(noisePicture(64, 64, PixelFormat::Rgb24), {});
    ASSERT_TRUE(file);
    // Three quarters of the file ends inside the scan. libjpeg by itself only warns there and
    // fills in the rest, so the codec has to turn that into an error.
    const Bytes cut(file->begin(),
                    file->begin() + static_cast<std::ptrdiff_t>(file->size() * 3 / 4));
    auto picture = jpegCodec.decode(cut, {});
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().message, "the file is truncated");
}

TEST(JpegTest, FileCutOnlyBeforeItsEndMarkerIsWhole) {
    auto file = jpegCodec.encode(gradient(16, 16), {});
    ASSERT_TRUE(file);
    // Drops just the two bytes of the end marker; all the picture data is still there.
    const Bytes cut(file->begin(), file->end() - 2);
    auto whole = jpegCodec.decode(*file, {});
    auto picture = jpegCodec.decode(cut, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(*picture, *whole);
}

TEST(JpegTest, UnsupportedDataSaysWhy) {
    auto file = jpegCodec.encode(gradient(8, 8), {});
    ASSERT_TRUE(file);
    Bytes data = *file;
    // The precision follows the two length bytes of the frame header; the encoder wrote 8 bits
    // there.
    data[markerEnd(data, 0xC0) + 2] = 12; // sample precision
    auto picture = jpegCodec.decode(data, {});
    ASSERT_FALSE(picture);
    EXPECT_NE(picture.error().message.find("precision"), std::string::npos)
        << picture.error().message;
}

} // namespace
} // namespace parvello::test
