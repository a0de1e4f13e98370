// Mapping pictures onto a palette: pixels of palette colours stay, every pixel ends in the
// palette, the nearest colour without dithering, shades kept on average with it, the same
// result on any thread, empty and oversized palettes, and pictures of odd shapes.

#include "imaging/ops/palette_remap.h"
#include "test_pictures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace parvello::test {
namespace {

// The bytes are widened to int before subtracting, so a difference may be negative. The sum is at
// most 3 * 255 * 255 = 195075, and it is zero exactly when all three channels match.
int distance(const Rgb& a, const std::uint8_t* p) {
    const int r = a.r - p[0], g = a.g - p[1], b = a.b - p[2];
    return r * r + g * g + b * b;
}

// `p` must point at three readable bytes in red, green, blue order. An empty palette gives false.
bool inPalette(const std::vector<Rgb>& palette, const std::uint8_t* p) {
    return std::any_of(palette.begin(), palette.end(),
                       [&](const Rgb& c) { return distance(c, p) == 0; });
}

// The fixed seed gives the same palette on every call. Each random number is cut to its low eight
// bits, and nothing keeps two entries from being equal.
std::vector<Rgb> randomPalette(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Rgb> palette;
    for (std::size_t i = 0; i < count; ++i)
        palette.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random())});
    return palette;
}

// Noise with a block and a line drawn in palette colours.
Picture noiseWithPaletteShapes(const std::vector<Rgb>& palette) {
    // The palette needs at least three entries, because entries 1 and 2 do the drawing. The block
    // covers x 20 to 69 and y 10 to 39 and the line is row 50, so both fit in 97 x 61.
    Picture picture = noise(97, 61, 3);
    for (int y = 10; y < 40; ++y)
        for (int x = 20; x < 70; ++x)
            picture.setPixel(x, y, palette[1]);
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, 50, palette[2]);
    return picture;
}

TEST(PaletteRemapTest, PaletteColoursStayAndEveryPixelEndsInThePalette) {
    const std::vector<Rgb> palette = randomPalette(16, 5);
    const Picture original = noiseWithPaletteShapes(palette);
    for (const float dithering : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE("dithering " + std::to_string(dithering));
        // Remapping works in place, so each strength starts from a fresh copy and the original
        // stays for comparison.
        Picture picture = original;
        remapToPalette(picture, palette, dithering);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                ASSERT_TRUE(inPalette(palette, picture.row(y) + 3 * x)) << x << ", " << y;
                // The original is asked pixel by pixel, not by the position of the shapes, so
                // noise that happens to hit a palette colour must stay as well.
                if (inPalette(palette, original.row(y) + 3 * x)) {
                    ASSERT_EQ(picture.pixel(x, y), original.pixel(x, y)) << x << ", " << y;
                }
            }
    }
}

TEST(PaletteRemapTest, WithoutDitheringEachPixelTakesItsNearestColour) {
    for (const std::size_t colours :
         {std::size_t{1}, std::size_t{2}, std::size_t{37}, std::size_t{256}}) {
        SCOPED_TRACE(std::to_string(colours) + " colours");
        const std::vector<Rgb> palette = randomPalette(colours, 11);
        const Picture original = noise(64, 48, 13);
        Picture picture = original;
        remapToPalette(picture, palette, 0.0f);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const std::uint8_t* was = original.row(y) + 3 * x;
                // 1 << 30 is far above the largest distance of 195075, so the first palette colour
                // replaces it.
                int nearest = 1 << 30;
                for (const Rgb& c : palette)
                    nearest = std::min(nearest, distance(c, was));
                // Distances are compared and not colours: two palette entries can lie equally near
                // to a pixel, and either of them is a right answer.
                ASSERT_EQ(distance(picture.pixel(x, y), was), nearest) << x << ", " << y;
            }
    }
}

// `count` greys evenly spaced from black to white.
std::vector<Rgb> greys(int count) {
    // `count` must be at least 2, or the step divides by zero.
    std::vector<Rgb> palette;
    for (int i = 0; i < count; ++i) {
        // The division rounds down. With 17 greys, entry 6 is 255 * 6 / 16 = 95 and entry 7 is
        // 111, so the shade 103 used below lies exactly halfway between two entries.
        const auto v = static_cast<std::uint8_t>(255 * i / (count - 1));
        palette.push_back({v, v, v});
    }
    return palette;
}

TEST(PaletteRemapTest, DitheringKeepsShadesOnAverage) {
    struct Case {
        Rgb shade;
        std::vector<Rgb> palette;
    };
    // Grey 100 needs about 39% white pixels, 100 / 255, when there is nothing but black and white.
    // The second shade is close to (32, 144, 223), about the midpoint of the first two colours of
    // its palette.
    const Case cases[] = {
        {{100, 100, 100}, {{0, 0, 0}, {255, 255, 255}}},
        {{30, 140, 220}, {{0, 128, 192}, {64, 160, 255}, {0, 0, 0}, {255, 255, 255}}},
        {{103, 103, 103}, greys(17)},
    };
    for (const Case& c : cases) {
        Picture picture = flat(120, 90, c.shade);
        remapToPalette(picture, c.palette, 1.0f);
        double sum[3] = {};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                for (int channel = 0; channel < 3; ++channel)
                    sum[channel] += picture.row(y)[3 * x + channel];
        const double pixels = 120.0 * 90.0;
        // Each channel is averaged on its own, so a colour cast fails even if the overall
        // brightness is right. Without dithering, grey 100 would turn all black and miss by 100
        // levels.
        EXPECT_NEAR(sum[0] / pixels, c.shade.r, 3.0);
        EXPECT_NEAR(sum[1] / pixels, c.shade.g, 3.0);
        EXPECT_NEAR(sum[2] / pixels, c.shade.b, 3.0);
    }
}

TEST(PaletteRemapTest, TheSameResultEveryTimeAndOnAnyThread) {
    const std::vector<Rgb> palette = randomPalette(256, 23);
    const Picture original = noiseWithPaletteShapes(palette);
    Picture first = original;
    remapToPalette(first, palette, 1.0f);
    // The vector gets its full size here and must not grow while the threads run, as they hold
    // references to its elements.
    std::vector<Picture> others(4, original);
    std::vector<std::thread> threads;
    // `other` is a reference, so the lambda captures the picture in the vector and not a loop
    // variable that is gone on the next turn. Each thread writes to its own picture and shares
    // just the palette, which it reads.
    for (Picture& other : others)
        threads.emplace_back([&] { remapToPalette(other, palette, 1.0f); });
    // The threads must be joined before their pictures are read, and a std::thread destroyed while
    // still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    for (const Picture& other : others)
        EXPECT_EQ(other, first);
}

TEST(PaletteRemapTest, EmptyAndOversizedPalettes) {
    const Picture original = noise(30, 20, 37);
    Picture untouched = original;
    remapToPalette(untouched, {}, 1.0f);
    EXPECT_EQ(untouched, original);

    // Colours past the 256th are not used.
    std::vector<Rgb> palette = randomPalette(256, 39);
    // The 300 extra entries are one dark colour. A pixel that took it would fail the check below,
    // since that looks in the first 256 entries.
    palette.insert(palette.end(), 300, Rgb{1, 2, 3});
    Picture reduced = original;
    remapToPalette(reduced, palette, 1.0f);
    const std::vector<Rgb> first(palette.begin(), palette.begin() + 256);
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x)
            ASSERT_TRUE(inPalette(first, reduced.row(y) + 3 * x));
}

TEST(PaletteRemapTest, OddShapesAndSinglePalettes) {
    struct Shape {
        int width, height;
    };
    for (const Shape shape : {Shape{1, 1}, Shape{1, 50}, Shape{50, 1}, Shape{10000, 2}}) {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
        const Picture original = noise(shape.width, shape.height, 29);
        Picture one = original;
        remapToPalette(one, std::vector<Rgb>{{9, 8, 7}}, 1.0f);
        // With a single colour to choose from, even full dithering must give a flat picture,
        // whatever error it carries along.
        EXPECT_EQ(one, flat(shape.width, shape.height, {9, 8, 7}));

        const std::vector<Rgb> palette = randomPalette(40, 31);
        Picture many = original;
        remapToPalette(many, palette, 1.0f);
        for (int y = 0; y < many.height(); ++y)
            for (int x = 0; x < many.width(); ++x)
                ASSERT_TRUE(inPalette(palette, many.row(y) + 3 * x));
    }
}

} // namespace
} // namespace parvello::test
