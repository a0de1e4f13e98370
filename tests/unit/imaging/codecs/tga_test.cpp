// TGA: the file we write, what counts as a TGA header when nothing else names the format, and
// the orientation and colour-map fields.

#include "bytes_builder.h"
#include "imaging/codecs/codecs.h"
#include "patterns.h"

#include <cstring>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using codecs::tgaCodec;

// The defaults describe a valid uncompressed true-colour picture of 2 by 1 pixels with 24 bits
// each, so a test sets only the fields it is about.
struct TgaHeader {
    int idLength = 0, mapType = 0, imageType = 2, mapFirst = 0, mapLength = 0, mapBits = 0;
    int width = 2, height = 1, depth = 24, descriptor = 0;

    Bytes bytes() const {
        BytesBuilder b;
        // The order of the calls is the file layout: 3 single bytes, 5 bytes for the colour map,
        // then four 16-bit numbers and 2 single bytes, 18 in all. The two zeros on the next line
        // are the picture's origin.
        b.u8(idLength).u8(mapType).u8(imageType).le16(mapFirst).le16(mapLength).u8(mapBits);
        b.le16(0).le16(0).le16(width).le16(height).u8(depth).u8(descriptor);
        return b.get();
    }
};

TEST(TgaTest, WritesRunLengthCodedRowsBottomFirstWithFooter) {
    Picture picture(5, 2);
    const Rgb a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9};
    const Rgb top[5] = {a, a, a, b, c};
    for (int x = 0; x < 5; ++x) {
        picture.setPixel(x, 0, top[x]);
        picture.setPixel(x, 1, c);
    }
    auto file = tgaCodec.encode(picture, {});
    ASSERT_TRUE(file);
    TgaHeader header;
    header.imageType = 10;
    header.width = 5;
    header.height = 2;
    // The descriptor stays 0, which places the first stored row at the bottom of the picture.
    Bytes expected = header.bytes();
    // The high bit of a packet byte marks a run and the low seven bits hold the count less one. So
    // 0x84 is a run of 5, 0x82 a run of 3, and 0x01 announces 2 pixels stored singly. No packet
    // crosses from one row into the next, though both rows contain c.
    const Bytes rows = {
        0x84, 9, 8, 7,                         // bottom row: five times c, blue first
        0x82, 3, 2, 1, 0x01, 6, 5, 4, 9, 8, 7, // top row: a three times, then b and c as they are
    };
    expected.insert(expected.end(), rows.begin(), rows.end());
    // The footer is 26 bytes: two 32-bit offsets, 0 because the areas they would point to are
    // absent, then the 17-character signature and a zero byte.
    const Bytes footer = BytesBuilder().le32(0).le32(0).text("TRUEVISION-XFILE.").u8(0).get();
    expected.insert(expected.end(), footer.begin(), footer.end());
    EXPECT_EQ(*file, expected);
}

TEST(TgaTest, SniffAcceptsOnlyPlausibleHeaders) {
    const struct {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. Each one alters a fresh
        // default header, so the cases cannot affect each other.
        void (*change)(TgaHeader&);
        bool accepted;
    } cases[] = {
        {"true colour", [](TgaHeader&) {}, true},
        {"colour mapped",
         [](TgaHeader& h) {
             // A colour-mapped header is plausible only as a whole: the image type, map type, map
             // length, entry size and index depth have to agree. The case "mapped without map"
             // below sets the image type and depth alone and is refused.
             h.imageType = 1, h.mapType = 1, h.mapLength = 2, h.mapBits = 24, h.depth = 8;
         },
         true},
        {"grey run-length", [](TgaHeader& h) { h.imageType = 11, h.depth = 8; }, true},
        {"map type 2", [](TgaHeader& h) { h.mapType = 2; }, false},
        {"image type 4", [](TgaHeader& h) { h.imageType = 4; }, false},
        {"depth 7", [](TgaHeader& h) { h.depth = 7; }, false},
        {"zero width", [](TgaHeader& h) { h.width = 0; }, false},
        {"map fields without map", [](TgaHeader& h) { h.mapLength = 5; }, false},
        {"mapped without map", [](TgaHeader& h) { h.imageType = 1, h.depth = 8; }, false},
        {"interleaving bits", [](TgaHeader& h) { h.descriptor = 0x40; }, false},
        {"grey of 24 bits", [](TgaHeader& h) { h.imageType = 3; }, false},
    };
    for (const auto& c : cases) {
        TgaHeader header;
        c.change(header);
        EXPECT_EQ(tgaCodec.sniff(header.bytes()), c.accepted) << c.what;
    }
    // Read as a header, the second letter would be map type 101 and the third image type 108. The
    // size passed includes the closing zero byte.
    const char text[] = "Hello, this is a text file and not a picture.";
    EXPECT_FALSE(
        tgaCodec.sniff(ByteView(reinterpret_cast<const std::uint8_t*>(text), sizeof text)));
}

TEST(TgaTest, FileWithoutAPlausibleHeaderNeedsTheHint) {
    TgaHeader header;
    header.mapBits = 8; // nonsense, but harmless without a colour map
    const Bytes file = BytesBuilder().bytes(header.bytes()).bytes({3, 2, 1, 6, 5, 4}).get();
    EXPECT_EQ(sniffFormat(file), ImageFormat::Unknown);
    EXPECT_FALSE(decodePicture(file));
    // The hint replaces sniffing, so the same bytes that were refused above now decode. Pixels are
    // stored blue first, and 6, 5, 4 becomes (4, 5, 6).
    auto picture = decodePicture(file, {}, ImageFormat::Tga);
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{4, 5, 6}));
}

TEST(TgaTest, RightToLeftRowsAreMirrored) {
    TgaHeader header;
    // Bit 4 of the descriptor means that rows run from right to left, so the first stored pixel,
    // (1, 2, 3), ends up at x = 1.
    header.descriptor = 0x10;
    const Bytes file = BytesBuilder().bytes(header.bytes()).bytes({3, 2, 1, 6, 5, 4}).get();
    auto picture = tgaCodec.decode(file, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{4, 5, 6}));
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{1, 2, 3}));
}

TEST(TgaTest, MapIndicesCountFromTheFirstEntry) {
    TgaHeader header;
    header.imageType = 1;
    header.mapType = 1;
    // The stored map starts at index 10, so pixel value 11 means stored entry 1, which is blue,
    // and 10 means entry 0. Value 3 lies before the map and must give black without failing the
    // whole file.
    header.mapFirst = 10;
    header.mapLength = 2;
    header.mapBits = 24;
    header.depth = 8;
    header.width = 3;
    const Bytes file = BytesBuilder()
                           .bytes(header.bytes())
                           .bytes({0, 0, 255, 255, 0, 0}) // entries 10 (red) and 11 (blue)
                           .bytes({11, 10, 3})            // 3 is outside the map
                           .get();
    auto picture = tgaCodec.decode(file, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture->pixel(2, 0), (Rgb{0, 0, 0}));
}

TEST(TgaTest, AlphaIsIgnoredWhenEveryPixelHasNone) {
    TgaHeader header;
    header.depth = 32;
    // The low four bits of the descriptor give the number of alpha bits, here 8. Both pixels have
    // alpha 0; taken literally the picture would be fully transparent, so the colours must come
    // through unchanged.
    header.descriptor = 8;
    const Bytes file = BytesBuilder().bytes(header.bytes()).bytes({3, 2, 1, 0, 6, 5, 4, 0}).get();
    auto picture = tgaCodec.decode(file, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{1, 2, 3}));
}

} // namespace
} // namespace parvello::test
