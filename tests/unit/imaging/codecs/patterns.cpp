/*
 * Computes small test pictures from arithmetic on the pixel position, so that the expected pixels
 * of a fixture can be rebuilt without reading a second file. The fixed patterns go through
 * makePattern, which asks a function for the colour at a position, and most of those functions
 * choose a palette entry or level with patternIndex. Transparency is worked out here by blending
 * over white, so the pictures hold plain colours. The noise pictures depend on their seed instead,
 * and the remaining helpers compare, load and print.
 */
#include "patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace parvello::test {

namespace {

constexpr Rgb kPalette[20] = {
    {255, 0, 0},    {0, 255, 0},    {0, 0, 255},     {255, 255, 0},  {0, 255, 255},
    {255, 0, 255},  {0, 0, 0},      {255, 255, 255}, {66, 132, 198}, {198, 66, 132},
    {132, 198, 66}, {66, 66, 66},   {198, 198, 198}, {132, 0, 66},   {0, 66, 132},
    {255, 132, 0},  {66, 255, 132}, {132, 66, 255},  {198, 255, 66}, {0, 132, 132},
};

// The product term bends the otherwise straight diagonals. At (5, 4) with 20 colours it gives 5 +
// 12 + 6 = 23, so index 3. The count is a divisor and must not be zero, and for the palette it may
// be at most 20.
int patternIndex(int x, int y, int colours) {
    return (x + 3 * y + (x * y) % 7) % colours;
}

// Along row 0 the values run 255, 128, 0; row 1 starts at index 2, so with 0.
int alphaAt(int x, int y) {
    constexpr int alphas[3] = {255, 128, 0};
    return alphas[(x + 2 * y) % 3];
}

// Adding 127 before the division rounds to the nearest value. Colour 66 at alpha 128 gives (8448 +
// 32385 + 127) / 255 = 160; alpha 255 returns the colour and alpha 0 returns 255.
std::uint8_t overWhite(int colour, int alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

template <typename F> Picture makePattern(PixelFormat format, F colourAt) {
    Picture picture(PatternWidth, PatternHeight, format);
    for (int y = 0; y < PatternHeight; ++y)
        for (int x = 0; x < PatternWidth; ++x)
            picture.setPixel(x, y, colourAt(x, y));
    return picture;
}

} // namespace

Picture colourPattern(int colours) {
    return makePattern(PixelFormat::Rgb24,
                       [&](int x, int y) { return kPalette[patternIndex(x, y, colours)]; });
}

Picture greyPattern() {
    return makePattern(PixelFormat::Rgb24, [](int x, int y) {
        // Indices 0 to 11 are spread over 0 to 255, so index 5 becomes 115.9 and rounds to 116.
        const auto v = static_cast<std::uint8_t>(std::lround(patternIndex(x, y, 12) * 255.0 / 11));
        return Rgb{v, v, v};
    });
}

Picture monoPattern() {
    return makePattern(PixelFormat::Mono1, [](int x, int y) {
        // In row 0 the remainders for x = 0 to 3 are 0, 1, 4 and 2, which gives black, black,
        // white, black.
        const bool black = (x * x + 3 * y) % 7 < 3;
        return black ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    });
}

Picture alphaPattern() {
    return makePattern(PixelFormat::Rgb24, [](int x, int y) {
        const Rgb c = kPalette[patternIndex(x, y, 20)];
        const int a = alphaAt(x, y);
        return Rgb{overWhite(c.r, a), overWhite(c.g, a), overWhite(c.b, a)};
    });
}

Picture greyAlphaPattern() {
    const Picture grey = greyPattern();
    return makePattern(PixelFormat::Rgb24, [&](int x, int y) {
        const std::uint8_t v = overWhite(grey.pixel(x, y).r, alphaAt(x, y));
        return Rgb{v, v, v};
    });
}

Picture binaryAlphaPattern() {
    return makePattern(PixelFormat::Rgb24, [](int x, int y) {
        // Remainder 2 marks the same positions where alphaAt gives 0.
        return (x + 2 * y) % 3 == 2 ? Rgb{255, 255, 255} : kPalette[patternIndex(x, y, 20)];
    });
}

Picture noisePicture(int width, int height, PixelFormat format, unsigned seed) {
    Picture picture(width, height, format);
    std::mt19937 random(seed);
    for (std::uint8_t& byte : picture.bytes())
        byte = static_cast<std::uint8_t>(random());
    return picture;
}

Picture noisePicture(int width, int height, int colours, unsigned seed) {
    // The table gets another seed so that its colours and the choice among them come from
    // different sequences. Two entries may turn out equal, so the picture can hold fewer colours
    // than asked for.
    const Picture table = noisePicture(colours, 1, PixelFormat::Rgb24, seed + 1);
    Picture picture(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, table.pixel(static_cast<int>(random() % colours), 0));
    return picture;
}

int maxChannelDifference(const Picture& a, const Picture& b) {
    // No real difference is negative, so -1 cannot be mistaken for a match.
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Rgb p = a.pixel(x, y);
            const Rgb q = b.pixel(x, y);
            worst =
                std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return worst;
}

std::filesystem::path codecData(const std::filesystem::path& relative) {
    // The base folder is fixed when the tests are built. The argument has to be relative, since
    // joining an absolute path would discard the base.
    return std::filesystem::path(PARVELLO_TEST_DATA) / "codecs" / relative;
}

Bytes readData(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path.string());
    // Stream buffer iterators hand over raw bytes, whitespace included. An empty file gives empty
    // bytes, not an error.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string describe(const Picture& picture) {
    return std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
           (picture.isMono() ? " mono" : " rgb");
}

} // namespace parvello::test

namespace parvello {
void PrintTo(const Picture& picture, std::ostream* out) {
    *out << test::describe(picture);
}
} // namespace parvello
