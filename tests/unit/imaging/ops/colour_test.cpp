/*
 * Checks counting the colours of a picture and reducing them to a given number. Pictures are
 * generated from a function of the pixel index, which makes their exact colour count known
 * beforehand or, for the photo-like ones, their content repeatable. Reduced pictures are judged by
 * a separate set-based count, by exact equality where nothing may change, and by a signal-to-noise
 * ratio where some loss is allowed.
 */
#include "imaging/ops/colour_count.h"
#include "imaging/ops/colour_reduction.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>

namespace parvello {
namespace {

// Takes 0xRRGGBB. The casts keep eight bits each, so anything above bit 23 is dropped.
Rgb colourOf(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

// A picture of `width` x `height` whose pixel i has colour colours(i).
template <typename Colours> Picture pictureOf(int width, int height, Colours colours) {
    // The function is called once per pixel in row order, which matters for callers that carry
    // state from one pixel to the next.
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, colourOf(colours(static_cast<std::uint32_t>(y * width + x))));
    return p;
}

// Counts independently of countColours, so a fault there cannot hide a reduction that leaves too
// many colours.
std::size_t distinctColours(const Picture& p) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Rgb c = p.pixel(x, y);
            seen.insert(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
        }
    return seen.size();
}

// Smooth colour gradients with mild noise, like a photo: many thousands of colours.
Picture photoLike(int width, int height) {
    // The fixed seed gives the same picture on each call; the unsigned multiplication below wraps
    // modulo 2^32 by design of the language.
    std::uint32_t seed = 99;
    return pictureOf(width, height, [&](std::uint32_t i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = static_cast<int>(i % static_cast<std::uint32_t>(width));
        const int y = static_cast<int>(i / static_cast<std::uint32_t>(width));
        // The top three bits give 0 to 7, so the noise runs from -4 to 3 and is shared by the
        // three channels of a pixel.
        const int noise = static_cast<int>(seed >> 29) - 4;
        const auto channel = [&](double v) {
            return static_cast<std::uint32_t>(std::clamp(v + noise, 0.0, 255.0));
        };
        const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        return channel(40 + 200 * u) << 16 | channel(30 + 180 * v * (1 - u / 2)) << 8 |
               channel(220 - 150 * u * v);
    });
}

// Both pictures must have the same size and format, since bytes are compared by index, and must
// not be empty, since the sum is divided by the byte count. A difference of 8 in each byte gives a
// mean square of 64 and about 30.1 dB; higher is closer.
double psnr(const Picture& a, const Picture& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.bytes().size(); ++i) {
        const double d = static_cast<double>(a.bytes()[i]) - static_cast<double>(b.bytes()[i]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.bytes().size());
    // Identical pictures would divide by zero, so they get a fixed high figure.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(CountColoursTest, CountsCraftedPictures) {
    struct Case {
        const char* what;
        Picture picture;
        std::size_t colours;
    };
    // The expected counts follow from the formulas: 7 x 20 pixels in runs of ten give 140 / 10 =
    // 14 colours, and 999 * 16777 = 16760223 still fits in 24 bits, so the scattered values stay
    // distinct.
    const Case cases[] = {
        {"empty", Picture(), 0},
        {"one pixel", pictureOf(1, 1, [](std::uint32_t) { return 0x123456u; }), 1},
        {"one colour", pictureOf(40, 30, [](std::uint32_t) { return 0xFFFFFFu; }), 1},
        {"black and white stripes",
         pictureOf(9, 9, [](std::uint32_t i) { return i % 2 ? 0xFFFFFFu : 0u; }), 2},
        // Neighbouring colours in one bitset word, and colours far apart.
        {"1000 consecutive", pictureOf(100, 10, [](std::uint32_t i) { return i; }), 1000},
        {"1000 scattered",
         pictureOf(50, 20, [](std::uint32_t i) { return (i * 16777) & 0xFFFFFFu; }), 1000},
        // Runs of one colour that continue across rows.
        {"runs", pictureOf(7, 20, [](std::uint32_t i) { return (i / 10) * 0x010203u; }), 14},
        {"repeats that are not runs",
         pictureOf(30, 30, [](std::uint32_t i) { return (i % 7) * 0x102030u; }), 7},
        {"all 2^16 greens and blues",
         pictureOf(256, 256, [](std::uint32_t i) { return 0xAA0000u | i; }), 65536},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countColours(c.picture), c.colours) << c.what;
}

TEST(CountColoursTest, StopsAfterTheLimit) {
    // The picture has 1000 colours. The result is the smaller of the true count and the limit plus
    // one: 999 gives 1000, meaning too many, while 1000 also gives 1000, which is within the
    // limit.
    const Picture p = pictureOf(100, 10, [](std::uint32_t i) { return i * 3; });
    EXPECT_EQ(countColours(p, 256), 257u);
    EXPECT_EQ(countColours(p, 999), 1000u);
    EXPECT_EQ(countColours(p, 1000), 1000u);
    EXPECT_EQ(countColours(p, 0), 1u);
}

// The set of seen colours is reused: a count that stopped early or touched many words must leave
// nothing behind for the next count.
TEST(CountColoursTest, LaterCountsAreNotDisturbedByEarlierOnes) {
    // Steps of 64 put no two colours in the same group of 64 consecutive values. The five colours
    // of the second picture also occur in this one, so marks left behind would make them look
    // already counted.
    const Picture many = pictureOf(200, 100, [](std::uint32_t i) { return i * 64; });
    const Picture few = pictureOf(200, 100, [](std::uint32_t i) { return (i % 5) * 64; });
    EXPECT_EQ(countColours(many), 20000u);
    EXPECT_EQ(countColours(few), 5u);
    EXPECT_EQ(countColours(many, 10), 11u);
    EXPECT_EQ(countColours(few), 5u);
}

TEST(CountColoursTest, CountsBlackAndWhitePictures) {
    Picture mono(20, 3, PixelFormat::Mono1);
    EXPECT_EQ(countColours(mono), 1u);
    // This is the last pixel of the last row, which a scan that ended early would miss.
    mono.setBit(19, 2, true);
    EXPECT_EQ(countColours(mono), 2u);
    EXPECT_EQ(countColours(mono, 1), 2u);
}

TEST(ReduceColoursTest, LeavesAtMostTheAskedNumberOfColours) {
    const Picture photo = photoLike(160, 120);
    // Without this the loop could prove nothing, because a picture with few enough colours is left
    // as it is.
    ASSERT_GT(countColours(photo), 5000u);
    for (int colours : {2, 3, 16, 100, 256}) {
        Picture p = photo;
        ASSERT_TRUE(reduceColours(p, colours)) << colours;
        EXPECT_EQ(p.format(), PixelFormat::Rgb24);
        EXPECT_EQ(p.width(), 160);
        EXPECT_EQ(p.height(), 120);
        EXPECT_LE(distinctColours(p), static_cast<std::size_t>(colours)) << colours;
    }
}

TEST(ReduceColoursTest, OutOfRangeCountsAreClamped) {
    const Picture photo = photoLike(64, 64);
    Picture many = photo;
    ASSERT_TRUE(reduceColours(many, 100000));
    EXPECT_LE(distinctColours(many), 256u);
    Picture none = photo;
    ASSERT_TRUE(reduceColours(none, 0));
    EXPECT_LE(distinctColours(none), 2u);
}

TEST(ReduceColoursTest, PictureWithFewEnoughColoursStaysBitExact) {
    // Colours no quantiser would keep exactly if it ran: close together and odd.
    const Picture p256 =
        pictureOf(64, 64, [](std::uint32_t i) { return 0x101010u + (i % 256) * 0x010305u; });
    // Multiplying by 7 modulo 16 only reorders 0 to 15, so there are exactly 16 colours and
    // neighbouring pixels differ. In the picture above, the largest values pass 24 bits and wrap,
    // but the odd factor keeps all 256 distinct.
    const Picture p16 = pictureOf(33, 7, [](std::uint32_t i) { return (i * 7 % 16) * 0x0A0B0Cu; });
    for (const auto& [picture, colours] :
         {std::pair{p256, 256}, std::pair{p16, 16}, std::pair{p16, 200}}) {
        ASSERT_LE(countColours(picture), static_cast<std::size_t>(colours));
        Picture copy = picture;
        ASSERT_TRUE(reduceColours(copy, colours));
        EXPECT_EQ(copy, picture) << colours;
    }
}

TEST(ReduceColoursTest, PhotoLikePictureStaysClose) {
    const Picture photo = photoLike(320, 240);
    for (Dithering dithering : {Dithering::On, Dithering::Off}) {
        Picture reduced = photo;
        ASSERT_TRUE(reduceColours(reduced, 256, dithering));
        // 30 dB allows a root mean square error of about 8 per colour byte, with or without
        // dithering.
        EXPECT_GT(psnr(photo, reduced), 30.0);
    }
}

// A screenshot-like picture: panels of close, odd colours around a photo of thousands.
Picture screenshotLike() {
    const Picture photo = photoLike(120, 90);
    // The first two differ by one step of red, so a reduction that merges close colours would be
    // noticed.
    const std::uint32_t panels[] = {0xF7F8FA, 0xF6F8FA, 0x2B2D31, 0x3574F0, 0xE8EAED, 0x1F1F1F};
    return pictureOf(320, 200, [&](std::uint32_t i) {
        const int x = static_cast<int>(i % 320), y = static_cast<int>(i / 320);
        if (x >= 100 && x < 220 && y >= 50 && y < 140) {
            const Rgb c = photo.pixel(x - 100, y - 50);
            return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
        }
        // Panels are 60 x 50 tiles whose index grows by one to the right and downwards: pixel (70,
        // 60) gives 1 + 1 = 2, the third colour.
        return panels[(x / 60 + y / 50) % 6];
    });
}

TEST(ReduceColoursTest, FlatAreasKeepTheirColoursAndTheResultIsRepeatable) {
    const Picture original = screenshotLike();
    ASSERT_GT(countColours(original), 1000u);
    Picture reduced = original;
    ASSERT_TRUE(reduceColours(reduced, 256));
    EXPECT_LE(distinctColours(reduced), 256u);
    // Outside the photo's rectangle the match must be exact, so an error carried from the photo
    // into a panel fails too.
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            if (x < 100 || x >= 220 || y < 50 || y >= 140) {
                ASSERT_EQ(reduced.pixel(x, y), original.pixel(x, y)) << x << ", " << y;
            }
    // The limit is higher than for a pure photo because only 10800 of the 64000 pixels may differ
    // at all.
    EXPECT_GT(psnr(original, reduced), 35.0);

    Picture again = original;
    ASSERT_TRUE(reduceColours(again, 256));
    EXPECT_EQ(again, reduced);
}

TEST(ReduceColoursTest, LeavesBlackAndWhitePicturesAlone) {
    // Mono1 has no more than two colours, so even the smallest count is already met; the call must
    // still report success and keep the format.
    Picture mono(16, 4, PixelFormat::Mono1);
    mono.setBit(3, 1, true);
    const Picture before = mono;
    ASSERT_TRUE(reduceColours(mono, 2));
    EXPECT_EQ(mono, before);
    EXPECT_EQ(mono.format(), PixelFormat::Mono1);
}

} // namespace
} // namespace parvello
