#include "imaging/ops/hidden_data.h"
#include "test_pictures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace parvello {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(HiddenDataTest, CapacityIsTheDialogsFigure) {
    struct Case {
        int width, height;
        long long expected;
    };
    const Case cases[] = {{100, 100, 3742}, {1, 1, -8}, {3, 3, -5}, {10, 1, -5}, {64, 64, 1528}};
    for (const Case& c : cases)
        EXPECT_EQ(hiddenCapacity(Picture(c.width, c.height)), c.expected)
            << c.width << "x" << c.height;
    EXPECT_EQ(hiddenCapacity(Picture(100, 100, PixelFormat::Mono1)), 0);
}

TEST(HiddenDataTest, RoundTripOfAbcWithItsLineEnd) {
    Picture p = test::noise(100, 100);
    const auto text = bytesOf("abc\r\n");
    const auto written = writeHiddenData(p, text);
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(*written);
    const auto back = readHiddenData(p);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, text);
    std::vector<std::uint8_t> buffer(2);
    EXPECT_EQ(readHiddenBytes(p, {}), 5u);
    EXPECT_EQ(readHiddenBytes(p, buffer), 5u);
    EXPECT_EQ(buffer, bytesOf("ab"));
}

TEST(HiddenDataTest, ExactBitLayout) {
    // 2 x 12: each row holds 3 x 2 - 2 = 4 bits, blue first; 96 bits hold the header and 4 bytes.
    Picture p = test::flat(2, 24, {0, 0, 0});
    const auto written = writeHiddenData(p, bytesOf("A"));
    ASSERT_TRUE(written.ok());
    // Bits in order: 32 zeros, then the length 1 (bit 32 set), then 'A' = 0x41 from bit 64.
    const auto storedBit = [&](long long index) {
        const int y = static_cast<int>(index / 4);
        const int k = static_cast<int>(index % 4);
        const std::uint8_t* row = p.row(y);
        const int channel = 2 - k % 3; // blue, green, red
        return row[(k / 3) * 3 + channel] & 1;
    };
    for (long long i = 0; i < 72; ++i) {
        const bool expected = i == 32 || i == 64 || i == 70;
        EXPECT_EQ(storedBit(i), expected) << i;
    }
    // The last two colour bytes of each row (green and red of the last pixel) stay untouched.
    for (int y = 0; y < 24; ++y) {
        EXPECT_EQ(p.row(y)[3], 0);
        EXPECT_EQ(p.row(y)[4], 0);
    }
}

TEST(HiddenDataTest, StoringMakesBytesOddOrEvenUpwardExcept255) {
    Picture p = test::flat(4, 100, {0, 0, 0});
    // The first colour byte is the blue of pixel 0, stored in byte 2 of the row.
    const std::uint8_t values[] = {254, 255, 3};
    for (const std::uint8_t v : values) {
        p.row(0)[2] = v;
        ASSERT_TRUE(writeHiddenData(p, {}).ok()); // the header's first bit is 0
        EXPECT_EQ(p.row(0)[2], v == 255 ? 254 : v == 3 ? 4 : 254) << int(v);
    }
    // Rows hold 10 bits: bit 32 is the red of row 3's first pixel, bit 33 the next blue.
    p.row(3)[0] = 254;
    p.row(3)[5] = 7;
    ASSERT_TRUE(writeHiddenData(p, std::vector<std::uint8_t>(1, 0)).ok()); // length 1
    EXPECT_EQ(p.row(3)[0], 255);
    EXPECT_EQ(p.row(3)[5], 8);
}

TEST(HiddenDataTest, TextLargerThanTheRoomIsRefusedAndNothingChanges) {
    Picture p = test::noise(10, 10);
    const Picture before = p;
    // 10 rows of 28 bits: 35 bytes, 27 after the header.
    EXPECT_EQ(hiddenRoom(p), 27);
    const auto refused = writeHiddenData(p, std::vector<std::uint8_t>(28, 'x'));
    ASSERT_FALSE(refused.ok());
    const std::string& message = refused.error().message;
    EXPECT_NE(message.find("room for 27"), std::string::npos) << message;
    // The dialog showed 29: the refusal says why less fits.
    EXPECT_NE(message.find("the last two colour bytes of each pixel row"), std::string::npos)
        << message;
    EXPECT_NE(message.find("29"), std::string::npos) << message;
    EXPECT_EQ(p, before);
    const auto fits = writeHiddenData(p, std::vector<std::uint8_t>(27, 'x'));
    ASSERT_TRUE(fits.ok());
    EXPECT_EQ(readHiddenData(p), std::vector<std::uint8_t>(27, 'x'));
}

TEST(HiddenDataTest, ReadingNeverPassesThePictureWhateverTheHeaderSays) {
    Picture p = test::noise(10, 10);
    // A header claiming 4 GB: write a full-room text, then raise the stored length.
    ASSERT_TRUE(writeHiddenData(p, std::vector<std::uint8_t>(27, 'y')).ok());
    for (int bit = 32; bit < 64; ++bit) {
        std::uint8_t* row = p.row(bit / 28);
        const int k = bit % 28;
        std::uint8_t& byte = row[(k / 3) * 3 + 2 - k % 3];
        byte = static_cast<std::uint8_t>(byte | 1);
    }
    std::vector<std::uint8_t> buffer(1000, 0);
    EXPECT_EQ(readHiddenBytes(p, buffer), 0xFFFFFFFFu);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'y'), 27);
    const auto data = readHiddenData(p);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->size(), 27u);
}

TEST(HiddenDataTest, BlackAndWhiteAndTinyPicturesHoldNothing) {
    Picture mono(50, 50, PixelFormat::Mono1);
    const auto written = writeHiddenData(mono, bytesOf("abc"));
    ASSERT_TRUE(written.ok());
    EXPECT_FALSE(*written);
    EXPECT_EQ(mono, Picture(50, 50, PixelFormat::Mono1));
    std::vector<std::uint8_t> buffer(3);
    EXPECT_EQ(readHiddenBytes(mono, buffer), 0u);
    EXPECT_FALSE(readHiddenData(mono).has_value());
    EXPECT_FALSE(readHiddenData(Picture(1, 1)).has_value());
    Picture tiny(1, 1);
    EXPECT_FALSE(writeHiddenData(tiny, bytesOf("a")).ok());
}

TEST(HiddenDataTest, APictureWithoutHiddenTextGivesNone) {
    Picture p = test::flat(20, 20, {255, 255, 255}); // all bits 1: the header's zeros are missing
    EXPECT_FALSE(readHiddenData(p).has_value());
}

} // namespace
} // namespace parvello
