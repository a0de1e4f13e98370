// Icons and cursors: which picture of the directory is read, and how the mask shows.

#include "bytes_builder.h"
#include "imaging/codecs/codecs.h"
#include "patterns.h"

#include <gtest/gtest.h>
#include <vector>

namespace parvello::test {
namespace {

using codecs::curCodec;
using codecs::icoCodec;

// One entry for iconFile; the directory and the bitmap are both built from it.
struct IconImage {
    int size;       // width and height
    int depth;      // 1 or 24
    Rgb colour;     // of every pixel (24 bits), or bit value 1 = palette entry 1 (1 bit)
    bool maskFirst; // the first pixel of the top row is transparent
};

// A bitmap in icon form: header with double height, colour table, colours, then mask.
Bytes iconBitmap(const IconImage& image) {
    BytesBuilder b;
    // The doubled height counts the colour rows and the mask rows together.
    b.le32(40).le32(image.size).le32(image.size * 2).le16(1).le16(image.depth);
    b.le32(0).le32(0).le32(0).le32(0).le32(0).le32(0);
    if (image.depth == 1)
        b.le32(0x000000).le32(0xFFFFFF);
    // Rows are padded to 32 bits: 8 pixels at 24 bits are 192 bits or 24 bytes, and 8 pixels at 1
    // bit still take 4 bytes.
    const int rowBytes = (image.size * image.depth + 31) / 32 * 4;
    for (int y = 0; y < image.size; ++y)
        for (int i = 0; i < rowBytes; ++i) {
            if (image.depth == 1)
                b.u8(0x00); // black
            else
                b.u8(i < image.size * 3 ? (i % 3 == 0   ? image.colour.b
                                           : i % 3 == 1 ? image.colour.g
                                                        : image.colour.r)
                                        : 0);
        }
    // The mask has one bit for each pixel whatever the colour depth, with the same padding.
    const int maskBytes = (image.size + 31) / 32 * 4;
    for (int y = 0; y < image.size; ++y) // bottom row first: the top row is the last
        for (int i = 0; i < maskBytes; ++i)
            b.u8(image.maskFirst && y == image.size - 1 && i == 0 ? 0x80 : 0x00);
    return b.get();
}

// Type 1 makes an icon and type 2 a cursor; the rest of the file is the same.
Bytes iconFile(const std::vector<IconImage>& images, int type = 1) {
    // The bitmaps are built first because the directory, which precedes them, states their sizes
    // and offsets.
    std::vector<Bytes> bitmaps;
    for (const IconImage& image : images)
        bitmaps.push_back(iconBitmap(image));
    BytesBuilder b;
    b.le16(0).le16(type).le16(static_cast<unsigned>(images.size()));
    // The first bitmap follows the 6-byte header and 16 bytes for each entry, so a file with one
    // image has it at 22.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        b.u8(images[i].size).u8(images[i].size).u8(0).u8(0);
        b.le16(1).le16(images[i].depth);
        b.le32(static_cast<std::uint32_t>(bitmaps[i].size())).le32(offset);
        offset += static_cast<std::uint32_t>(bitmaps[i].size());
    }
    for (const Bytes& bitmap : bitmaps)
        b.bytes(bitmap);
    return b.get();
}

const Rgb red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255};

TEST(IcoTest, ReadsTheLargestPicture) {
    // The largest stands in the middle, so taking simply the first or the last entry would fail.
    const Bytes file = iconFile({{8, 24, red, false}, {16, 24, blue, false}, {4, 24, red, false}});
    auto picture = icoCodec.decode(file, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->width(), 16);
    EXPECT_EQ(picture->pixel(7, 7), blue);
}

TEST(IcoTest, OfEqualSizesReadsTheDeepest) {
    // The deeper image comes second; reading the first would give black.
    const Bytes file = iconFile({{8, 1, red, false}, {8, 24, blue, false}});
    auto picture = icoCodec.decode(file, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(3, 3), blue);
}

TEST(IcoTest, MaskedPixelsAreWhite) {
    auto colour = icoCodec.decode(iconFile({{8, 24, red, true}}), {});
    ASSERT_TRUE(colour) << colour.error().message;
    EXPECT_EQ(colour->pixel(0, 0), white);
    EXPECT_EQ(colour->pixel(1, 0), red);
    // The mask is stored bottom row first, so reading it upside down would whiten this pixel
    // instead of (0, 0).
    EXPECT_EQ(colour->pixel(0, 7), red);

    // The 1-bit pixels are all stored as 0, which is black here, so the white bit at (0, 0) can
    // only come from the mask.
    auto mono = icoCodec.decode(iconFile({{8, 1, red, true}}), {});
    ASSERT_TRUE(mono) << mono.error().message;
    EXPECT_TRUE(mono->isMono());
    EXPECT_TRUE(mono->bit(0, 0));
    EXPECT_FALSE(mono->bit(1, 0));
}

TEST(IcoTest, CursorsAndIconsAreToldApart) {
    const Bytes icon = iconFile({{8, 24, red, false}});
    const Bytes cursor = iconFile({{8, 24, red, false}}, 2);
    EXPECT_EQ(sniffFormat(icon), ImageFormat::Ico);
    EXPECT_EQ(sniffFormat(cursor), ImageFormat::Cur);
    EXPECT_TRUE(curCodec.decode(cursor, {}));
    // The pictures inside are identical, so the type field alone must make each codec refuse the
    // other's file.
    EXPECT_FALSE(curCodec.decode(icon, {}));
    EXPECT_FALSE(icoCodec.decode(cursor, {}));
}

TEST(IcoTest, PictureBeyondTheFileIsTruncated) {
    Bytes file = iconFile({{8, 24, red, false}});
    // The mask of an 8x8 image is 32 bytes at the end of the file, so the colours are still whole
    // and only the mask is cut short.
    file.resize(file.size() - 10);
    auto picture = icoCodec.decode(file, {});
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().message, "the file is truncated");
}

} // namespace
} // namespace parvello::test
