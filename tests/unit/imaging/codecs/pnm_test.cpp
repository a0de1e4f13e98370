// Netpbm: the exact files we write, and header forms the fixtures do not show.

#include "bytes_builder.h"
#include "imaging/codecs/codecs.h"
#include "patterns.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using codecs::pnmCodec;

// A const char* passed here ends at its first zero byte, so files given as plain literals cannot
// contain one.
Bytes text(std::string_view s) {
    return BytesBuilder().text(s).get();
}

TEST(PnmTest, WritesP6ForColourAndP4ForBlackAndWhite) {
    Picture colour(2, 1);
    colour.setPixel(0, 0, {1, 2, 3});
    colour.setPixel(1, 0, {250, 251, 252});
    auto p6 = pnmCodec.encode(colour, {});
    ASSERT_TRUE(p6);
    EXPECT_EQ(*p6, BytesBuilder().text("P6\n2 1\n255\n").bytes({1, 2, 3, 250, 251, 252}).get());

    // Ten pixels take two bytes, leftmost pixel in the highest bit, and a set bit is white.
    Picture mono(10, 1, PixelFormat::Mono1);
    mono.bytes()[0] = 0xF0; // four white pixels, then black
    mono.bytes()[1] = 0xFF; // white, white, then padding that must not show
    auto p4 = pnmCodec.encode(mono, {});
    ASSERT_TRUE(p4);
    // P4 uses 1 for black, the opposite of Mono1, so the bits are flipped: 0xF0 becomes 0x0F. The
    // six padding bits of the second byte come out as 0.
    EXPECT_EQ(*p4, BytesBuilder().text("P4\n10 1\n").bytes({0x0F, 0x00}).get());
}

TEST(PnmTest, CommentsMayStandBetweenAnyHeaderFields) {
    // Without the comments this is width 2, height 1, maximum 1 and samples 0 and 1. A comment may
    // follow a digit directly and so also ends the number. With a maximum of 1, the sample 1
    // scales to 255.
    auto picture = pnmCodec.decode(text("P2#c\n#c\n2#c\n1 #c\n1\n0 1\n"), {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{255, 255, 255}));
}

TEST(PnmTest, PlainBitmapDigitsNeedNoSpaces) {
    // In P1 a 1 is black, so 0110 reads as white, black, black, white.
    auto picture = pnmCodec.decode(text("P1\n4 1\n0110"), {});
    ASSERT_TRUE(picture) << picture.error().message;
    ASSERT_TRUE(picture->isMono());
    EXPECT_TRUE(picture->bit(0, 0));
    EXPECT_FALSE(picture->bit(1, 0));
    EXPECT_FALSE(picture->bit(2, 0));
    EXPECT_TRUE(picture->bit(3, 0));
}

TEST(PnmTest, SixteenBitSamplesAreBigEndianAndScaled) {
    // A maximum above 255 makes each sample two bytes wide: 0x01F4 is 500 and 0x03E8 is 1000. 500
    // * 255 / 1000 is 127.5, which must round up to 128.
    const Bytes file =
        BytesBuilder().text("P5\n3 1\n1000\n").bytes({0x00, 0x00, 0x01, 0xF4, 0x03, 0xE8}).get();
    auto picture = pnmCodec.decode(file, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0).r, 0);
    EXPECT_EQ(picture->pixel(1, 0).r, 128); // 500 of 1000
    EXPECT_EQ(picture->pixel(2, 0).r, 255);
}

TEST(PnmTest, ReasonsForFailure) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"P6\n2 1\n255\n\x01\x02", "the file is truncated"},
        {"P3\n1 1\n255\n1 2", "the file is truncated"},
        {"P3\n1 1\n255\n1 2 x", "the PNM file is damaged"},
        {"P2\n1 1\n10\n11", "the PNM file is damaged"},
        {"P6\n100000 2\n255\n", "the picture is too large (100000 x 2 pixels)"},
    };
    // A missing sample counts as truncation, while a letter among the digits or a sample of 11
    // over a maximum of 10 counts as damage. The last file has no pixels at all, yet must report
    // its size, so the size has to be checked before the data is read.
    for (const auto& c : cases) {
        auto picture = pnmCodec.decode(text(c.file), {});
        ASSERT_FALSE(picture) << c.file;
        EXPECT_EQ(picture.error().message, c.message) << c.file;
    }
}

} // namespace
} // namespace parvello::test
