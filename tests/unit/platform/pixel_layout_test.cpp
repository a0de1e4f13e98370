/*
 * Feeds raw image bytes in several pixel layouts to convertToRgb24() and compares the resulting
 * pixels, then checks the two helpers around it. checkLayout() decides whether a layout can be
 * read and comes before the conversion; stride() gives the bytes in a row, padding included. The
 * same Picture can take one conversion after another and keeps its memory.
 */
#include "platform/x11/pixel_layout.h"

#include <gtest/gtest.h>
#include <vector>

namespace parvello::x11 {
namespace {

// Two rows of two pixels as the server would send them, padding included.
struct LayoutCase {
    const char* name;
    // The values are bits per pixel, the row padding in bits, whether the most significant byte
    // comes first, and the masks of red, green and blue.
    PixelLayout layout;
    std::vector<std::uint8_t> data;
    // Indexed by row first, then column.
    Rgb expected[2][2];
};

TEST(ConvertToRgb24, ReadsTheServersPixelFormats) {
    // In the 5-6-5 case the bytes 1F F8 make 0xF81F: red 31, green 0, blue 31, which stretch to
    // 255, 0, 255. In the 30-bit case 04 00 F8 3F make 0x3FF80004, and 512 >> 2 gives the green
    // 128.
    const LayoutCase cases[] = {
        {"32 bits, B G R X in memory",
         {32, 32, false, 0xFF0000, 0xFF00, 0xFF},
         {3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 0},
         {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}}},
        {"32 bits, most significant byte first",
         {32, 32, true, 0xFF0000, 0xFF00, 0xFF},
         {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12},
         {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}}},
        {"32 bits, red in the low byte",
         {32, 32, false, 0xFF, 0xFF00, 0xFF0000},
         {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0},
         {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}}},
        {"24 bits packed, rows padded to 32 bits",
         {24, 32, false, 0xFF0000, 0xFF00, 0xFF},
         {3, 2, 1, 6, 5, 4, 0xEE, 0xEE, 9, 8, 7, 12, 11, 10, 0xEE, 0xEE},
         {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}}},
        {"16 bits 5-6-5, full and empty channels stretched to 0..255",
         {16, 32, false, 0xF800, 0x07E0, 0x001F},
         {0x1F, 0xF8, 0xE0, 0x07, 0x00, 0x00, 0xFF, 0xFF},
         {{{255, 0, 255}, {0, 255, 0}}, {{0, 0, 0}, {255, 255, 255}}}},
        {"30 bits of colour, the top 8 of each 10 kept",
         {32, 32, false, 0x3FF00000, 0x000FFC00, 0x000003FF},
         // (1023, 512, 4) and (0, 1023, 1020), then (4, 8, 12) << 2 and zero.
         {0x04, 0x00, 0xF8, 0x3F, 0xFC, 0xFF, 0x0F, 0x00, 0x30, 0x80, 0x00, 0x01, 0, 0, 0, 0},
         {{{255, 128, 1}, {0, 255, 255}}, {{4, 8, 12}, {0, 0, 0}}}},
    };
    for (const LayoutCase& c : cases) {
        ASSERT_TRUE(checkLayout(c.layout)) << c.name;
        Picture out;
        convertToRgb24(c.data.data(), 2, 2, c.layout, out);
        ASSERT_EQ(out.width(), 2) << c.name;
        ASSERT_EQ(out.height(), 2) << c.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const Rgb got = out.pixel(x, y);
                const Rgb want = c.expected[y][x];
                // The channels are cast to int because a stream would print bytes as characters.
                EXPECT_EQ(got, want) << c.name << " pixel " << x << "," << y << ": " << int(got.r)
                                     << " " << int(got.g) << " " << int(got.b);
            }
    }
}

TEST(ConvertToRgb24, ReusesThePicturesBufferForEachGrab) {
    // The default layout takes four bytes a pixel, so 4 by 3 pixels need 48 bytes.
    const std::vector<std::uint8_t> first(4 * 4 * 3, 0x40);
    const std::vector<std::uint8_t> second(4 * 2, 0x80);
    Picture out;
    convertToRgb24(first.data(), 4, 3, {}, out);
    // The address of the first row stands for the buffer. The second picture is smaller and fits
    // in it, so the address must not change.
    const std::uint8_t* buffer = out.row(0);
    convertToRgb24(second.data(), 2, 1, {}, out);
    EXPECT_EQ(out.row(0), buffer);
    EXPECT_EQ(out.width(), 2);
    EXPECT_EQ(out.pixel(1, 0), (Rgb{0x80, 0x80, 0x80}));
}

TEST(CheckLayout, RefusesWhatItCannotRead) {
    EXPECT_FALSE(checkLayout({8, 32, false, 0, 0, 0})); // a palette screen
    EXPECT_FALSE(checkLayout({4, 32, false, 0xF, 0xF, 0xF}));
    EXPECT_FALSE(checkLayout({32, 32, false, 0xFF0000, 0, 0xFF})); // no green
    EXPECT_EQ(checkLayout({8, 32, false, 0, 0, 0}).error().message,
              "The screen's pixel format (8 bits per pixel) cannot be captured");
}

TEST(PixelLayout, RowsArePaddedToTheScanlinePad) {
    // Two pixels of 24 bits take 48 bits, which a pad of 32 rounds up to 64, or 8 bytes. A pad of
    // 8 adds nothing and leaves 6.
    EXPECT_EQ((PixelLayout{24, 32}.stride(2)), 8u);
    EXPECT_EQ((PixelLayout{24, 8}.stride(2)), 6u);
    EXPECT_EQ((PixelLayout{16, 32}.stride(3)), 8u);
    EXPECT_EQ((PixelLayout{32, 32}.stride(1920)), 7680u);
}

} // namespace
} // namespace parvello::x11
