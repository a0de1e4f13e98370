// PCX: the file we write, and the colour forms no fixture covers.

#include "bytes_builder.h"
#include "imaging/codecs/codecs.h"
#include "patterns.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using codecs::pcxCodec;

// Builds PCX files byte by byte for the decoder tests and checks the encoder's bytes in the other
// direction. A test changes the fields that matter, turns the header into its 128 bytes and
// appends the coded lines. The defaults describe one line of four 8-bit pixels in one plane. In
// the coded data a byte with its two top bits set is a run count in the low six bits, followed by
// the value to repeat.
struct PcxHeader {
    int bits = 8, planes = 1, width = 4, height = 1, bytesPerLine = 4, paletteInfo = 1;
    Bytes colours; // the 16-colour table, up to 48 bytes

    // The window edges are inclusive, hence width and height less one. The order of the calls is
    // the file layout: the colour table starts at byte 16, the plane count lies at 65 and the
    // bytes per line at 66.
    Bytes bytes() const {
        BytesBuilder b;
        b.u8(0x0A)
            .u8(5)
            .u8(1)
            .u8(bits)
            .le16(0)
            .le16(0)
            .le16(width - 1)
            .le16(height - 1)
            .le16(72)
            .le16(72);
        // A short table is filled up with zeros to 48 bytes, or the fields after it would move.
        for (int i = 0; i < 48; ++i)
            b.u8(i < static_cast<int>(colours.size()) ? colours[i] : 0);
        b.u8(0).u8(planes).le16(bytesPerLine).le16(paletteInfo);
        // Pixel data starts at byte 128, so the rest of the header is padded.
        while (b.size() < 128)
            b.u8(0);
        return b.get();
    }
};

TEST(PcxTest, WritesThreeRunLengthCodedPlanesWithEvenLines) {
    Picture picture(3, 1);
    picture.setPixel(0, 0, {0xC5, 7, 7});
    picture.setPixel(1, 0, {1, 7, 7});
    picture.setPixel(2, 0, {1, 7, 9});
    // The two resolutions differ so that exchanged axes would show.
    picture.setDpi(150, 300);
    auto file = pcxCodec.encode(picture, {});
    ASSERT_TRUE(file);
    const Bytes& data = *file;
    ASSERT_GE(data.size(), 128u);
    EXPECT_EQ(data[0], 0x0A);
    EXPECT_EQ(data[1], 5);
    EXPECT_EQ(data[2], 1);
    EXPECT_EQ(data[3], 8);
    EXPECT_EQ(data[8] | data[9] << 8, 2); // right edge
    EXPECT_EQ(data[12] | data[13] << 8, 150);
    EXPECT_EQ(data[14] | data[15] << 8, 300);
    EXPECT_EQ(data[65], 3);
    EXPECT_EQ(data[66] | data[67] << 8, 4); // three pixels, padded to an even count
    // In the red line C1 C5 is one byte 0xC5, C2 1 is two bytes of 1, and the final 0 is the
    // padding, small enough to stand for itself.
    const Bytes lines(data.begin() + 128, data.end());
    EXPECT_EQ(lines, (Bytes{0xC1, 0xC5, 0xC2, 1, 0, // red: 0xC5 needs a run of one
                            0xC3, 7, 0,             // green
                            0xC2, 7, 9, 0}));       // blue
}

TEST(PcxTest, PackedTwoBitPixelsUseTheHeaderColours) {
    PcxHeader header;
    header.bits = 2;
    // Four 2-bit pixels fill one byte; the second byte of the line is padding.
    header.bytesPerLine = 2;
    header.colours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    // 0x1B is 00 01 10 11 in binary, with the leftmost pixel in the top bits.
    const Bytes file = BytesBuilder().bytes(header.bytes()).bytes({0x1B, 0x00}).get(); // 0 1 2 3
    auto picture = pcxCodec.decode(file, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture->pixel(2, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(picture->pixel(3, 0), (Rgb{0, 0, 255}));
}

TEST(PcxTest, EightBitsWithoutTableAreGreyOnlyWhenTheHeaderSaysGrey) {
    PcxHeader header;
    header.paletteInfo = 2;
    const Bytes pixels = {0, 100, 0xC1, 200, 0xC1, 255}; // bytes from 0xC0 up go as runs
    const Bytes grey = BytesBuilder().bytes(header.bytes()).bytes(pixels).get();
    auto picture = pcxCodec.decode(grey, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{100, 100, 100}));
    EXPECT_EQ(picture->pixel(2, 0), (Rgb{200, 200, 200}));
    EXPECT_EQ(picture->pixel(3, 0), (Rgb{255, 255, 255}));

    // The pixel bytes stay the same. Marked as colour, the file needs a 256-colour table at its
    // end, and its absence is reported as truncation.
    header.paletteInfo = 1;
    const Bytes colour = BytesBuilder().bytes(header.bytes()).bytes(pixels).get();
    auto missing = pcxCodec.decode(colour, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "the file is truncated");
}

TEST(PcxTest, BlackAndWhiteWithAnEmptyTableIsBlackOnWhite) {
    PcxHeader header;
    header.bits = 1;
    header.width = 8;
    header.bytesPerLine = 2;
    // 0xF0 has both top bits set and so needs a run of one. It sets pixels 0 to 3 and clears 4 to
    // 7; the zero byte pads the line.
    const Bytes file = BytesBuilder().bytes(header.bytes()).bytes({0xC1, 0xF0, 0x00}).get();
    auto picture = pcxCodec.decode(file, {});
    ASSERT_TRUE(picture) << picture.error().message;
    ASSERT_TRUE(picture->isMono());
    EXPECT_TRUE(picture->bit(0, 0));
    EXPECT_FALSE(picture->bit(7, 0));
}

} // namespace
} // namespace parvello::test
