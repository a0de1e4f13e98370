/*
 * Feeds hand-made frames to ScanAssembler and checks the pictures it builds, without a scanner or
 * SANE. The calls follow one order: beginFrame() with a layout, append() with bytes in pieces of
 * any size, then finish() with the resolution. A layout gives the frame kind, bits per sample,
 * pixels per line, bytes per line and number of lines, where -1 means that the height is unknown.
 * Each step can refuse, and a refusal at any of them is what several tests look for.
 */
#include "platform/sane/scan_assembler.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace parvello {
namespace {

// Copies the values as they lie in memory, so the bytes have the order of the machine the test
// runs on.
std::vector<std::uint8_t> samples16(std::initializer_list<std::uint16_t> values) {
    std::vector<std::uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

TEST(ScanAssembler, ScalesSixteenBitSamplesInHostOrder) {
    ScanAssembler assembler;
    ASSERT_TRUE(assembler.beginFrame({ScanFrame::Rgb, 16, 2, 12, 1}));
    // 0x8000 becomes 128, 0x0100 becomes 1 and 0xFEFF becomes 254. With swapped bytes they would
    // read as 0x0080, 0x0001 and 0xFFFE and give 0, 0 and 255.
    ASSERT_TRUE(assembler.append(samples16({0, 0x8000, 0xFFFF, 0x0100, 0x7F7F, 0xFEFF})));
    const auto picture = assembler.finish(300);
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{0, 128, 255}));
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{1, 127, 254}));
    EXPECT_EQ(picture->dpiX(), 300);
}

// Three bits a pixel, R G B, from the most significant bit on; a set bit is full intensity.
TEST(ScanAssembler, ReadsOneBitColourPixelByPixel) {
    ScanAssembler assembler;
    // Three pixels need 9 bits and so 2 bytes; the blue bit of the last pixel is the first bit of
    // the second byte, so a pixel may cross a byte boundary.
    ASSERT_TRUE(assembler.beginFrame({ScanFrame::Rgb, 1, 3, 2, 1}));
    // 100 010 001 + padding: red, green, blue.
    ASSERT_TRUE(assembler.append(std::vector<std::uint8_t>{0b10001000, 0b10000000}));
    const auto picture = assembler.finish(0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(picture->pixel(2, 0), (Rgb{0, 0, 255}));
}

TEST(ScanAssembler, KeepsWholeLinesOnlyAndDropsWhatGoesBeyondTheKnownHeight) {
    ScanAssembler known;
    // A line is 3 pixels and 1 byte of padding, the 99. Three lines arrive for a height of 2:
    // append() still succeeds, the third line is dropped, and pixel (2, 1) is 6 and not padding.
    ASSERT_TRUE(known.beginFrame({ScanFrame::Gray, 8, 3, 4, 2}));
    ASSERT_TRUE(known.append(std::vector<std::uint8_t>{1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99}));
    const auto two = known.finish(0);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->height(), 2);
    EXPECT_EQ(two->pixel(2, 1), (Rgb{6, 6, 6}));

    ScanAssembler unknown;
    // Without a height, the number of whole lines decides: 6 bytes are one line of 4 and 2 bytes
    // that are left out.
    ASSERT_TRUE(unknown.beginFrame({ScanFrame::Gray, 8, 3, 4, -1}));
    ASSERT_TRUE(unknown.append(std::vector<std::uint8_t>{1, 2, 3, 99, 4, 5}));
    const auto one = unknown.finish(0);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->height(), 1);
}

TEST(ScanAssembler, RefusesAPictureWithoutEndFromAHandScanner) {
    ScanAssembler assembler;
    ASSERT_TRUE(assembler.beginFrame({ScanFrame::Gray, 8, MaxPictureSide, MaxPictureSide, -1}));
    const std::vector<std::uint8_t> chunk(1 << 20);
    Status appended;
    // Stops at the first refusal, and after 2048 chunks of 1 MiB, or 2 GiB, at the latest. The
    // loop relies on a new Status counting as success; otherwise nothing would be appended at all.
    for (int i = 0; i < 2048 && appended; ++i)
        appended = assembler.append(chunk);
    EXPECT_FALSE(appended);
}

struct LayoutCase {
    const char* name;
    std::vector<ScanFrameLayout> frames;
};

class ScanAssemblerLayout : public testing::TestWithParam<LayoutCase> {};

// Every layout here is refused, either when its frame begins or when the picture is finished.
TEST_P(ScanAssemblerLayout, RefusesFramesThatDoNotMakeAPicture) {
    ScanAssembler assembler;
    bool refused = false;
    for (const ScanFrameLayout& layout : GetParam().frames) {
        if (!assembler.beginFrame(layout)) {
            refused = true;
            break;
        }
        // Four lines of zeros, the height that all layouts but NoLines give, so a frame that was
        // accepted is also complete before the next one begins.
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(layout.bytesPerLine) * 4);
        ASSERT_TRUE(assembler.append(bytes));
    }
    if (!refused)
        refused = !assembler.finish(0);
    EXPECT_TRUE(refused);
}

// ShortLines gives 23 bytes where 8 RGB pixels need 24. The rows with several frames break the
// rule that red, green and blue must each come once, with the same width and depth, and that a
// grey frame stands alone.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ScanAssemblerLayout,
    testing::Values(
        LayoutCase{"Depth4", {{ScanFrame::Gray, 4, 8, 4, 4}}},
        LayoutCase{"ShortLines", {{ScanFrame::Rgb, 8, 8, 23, 4}}},
        LayoutCase{"NoPixels", {{ScanFrame::Gray, 8, 0, 0, 4}}},
        LayoutCase{"NoLines", {{ScanFrame::Gray, 8, 8, 8, 0}}},
        LayoutCase{"TooWide", {{ScanFrame::Gray, 1, MaxPictureSide + 1, 4097, 4}}},
        LayoutCase{"TwoColoursOnly",
                   {{ScanFrame::Red, 8, 8, 8, 4}, {ScanFrame::Green, 8, 8, 8, 4}}},
        LayoutCase{"RedTwice", {{ScanFrame::Red, 8, 8, 8, 4}, {ScanFrame::Red, 8, 8, 8, 4}}},
        LayoutCase{"GrayAfterRed", {{ScanFrame::Red, 8, 8, 8, 4}, {ScanFrame::Gray, 8, 8, 8, 4}}},
        LayoutCase{"TwoGrayFrames", {{ScanFrame::Gray, 8, 8, 8, 4}, {ScanFrame::Gray, 8, 8, 8, 4}}},
        LayoutCase{"WidthChanges",
                   {{ScanFrame::Red, 8, 8, 8, 4},
                    {ScanFrame::Green, 8, 7, 7, 4},
                    {ScanFrame::Blue, 8, 8, 8, 4}}},
        LayoutCase{"DepthChanges",
                   {{ScanFrame::Red, 8, 8, 8, 4},
                    {ScanFrame::Green, 16, 8, 16, 4},
                    {ScanFrame::Blue, 8, 8, 8, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture needs at least one whole line: neither no frame at all nor 7 bytes of an 8-byte line
// is enough.
TEST(ScanAssembler, NeedsAFrameWithAtLeastOneLine) {
    ScanAssembler empty;
    EXPECT_FALSE(empty.finish(0));
    ScanAssembler partial;
    ASSERT_TRUE(partial.beginFrame({ScanFrame::Gray, 8, 8, 8, -1}));
    ASSERT_TRUE(partial.append(std::vector<std::uint8_t>(7)));
    EXPECT_FALSE(partial.finish(0));
}

} // namespace
} // namespace parvello
