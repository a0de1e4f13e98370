/*
 * Turns a true-colour picture into one bit per pixel, by a threshold or by ordered dithering, and
 * passes larger colour counts on to the palette reduction. Both black-and-white ways share one
 * helper, which takes the test for white as a function and runs it over bands of rows. The new
 * picture is built apart and replaces the source only when every row is done, because the test
 * reads the source throughout.
 */
#include "imaging/ops/black_and_white.h"

#include "imaging/ops/colour_reduction.h"
#include "imaging/ops/luminance.h"
#include "imaging/ops/parallel_rows.h"

#include <algorithm>
#include <cstdint>

namespace parvello {

const int BayerMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

namespace {

// Replaces the true-colour picture by the black-and-white one `white(x, y, luminance)` makes.
template <typename WhiteAt> void toBlackAndWhite(Picture& picture, WhiteAt white) {
    // Only white bits are set below, so this relies on the new picture starting out black.
    Picture mono(picture.width(), picture.height(), PixelFormat::Mono1);
    mono.setDpi(picture.dpiX(), picture.dpiY());
    forEachRowBand(picture.height(), DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* p = picture.row(y);
            std::uint8_t* bits = mono.row(y);
            for (int x = 0; x < picture.width(); ++x, p += 3)
                if (white(x, y, luminance(p[0], p[1], p[2])))
                    bits[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
    });
    picture = std::move(mono);
}

} // namespace

int automaticThreshold(const Picture& picture) {
    if (picture.isNull())
        return 0;
    long long sums[3] = {0, 0, 0};
    const Picture rgb = picture.isMono() ? picture.toRgb24() : Picture();
    const Picture& source = picture.isMono() ? rgb : picture;
    for (int y = 0; y < source.height(); ++y) {
        long long row[3] = {0, 0, 0};
        const std::uint8_t* p = source.row(y);
        for (int x = 0; x < source.width(); ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                row[c] += p[c];
        // Truncating per row is part of the result: rows 1, 2 and 2, 3 give 1 + 2, then 3 / 2 = 1,
        // where one division at the end would give 8 / 4 = 2.
        for (int c = 0; c < 3; ++c)
            sums[c] += row[c] / source.width();
    }
    const auto mean = [&](int c) { return static_cast<int>(sums[c] / source.height()); };
    return luminance(mean(0), mean(1), mean(2));
}

bool convertToBWThreshold(Picture& picture, int threshold) {
    if (picture.isMono())
        return false;
    if (threshold == AutomaticThreshold)
        threshold = automaticThreshold(picture);
    toBlackAndWhite(picture, [threshold](int, int, int l) { return l >= threshold; });
    return true;
}

bool convertToBWOrdered(Picture& picture) {
    if (picture.isMono())
        return false;
    // Dividing by 4 brings the luminance to the matrix's range: 128 becomes 32, which is white at
    // column 0, row 0 (entry 0) but black at column 0, row 1 (entry 32).
    toBlackAndWhite(picture, [](int x, int y, int l) { return l / 4 > BayerMatrix[x & 7][y & 7]; });
    return true;
}

Result<bool> convertTo(Picture& picture, int colours) {
    if (picture.isMono())
        return false;
    if (colours <= 2)
        return convertToBWOrdered(picture);
    // Every pixel takes exactly its palette colour: no dithering.
    const Status reduced =
        reduceColours(picture, std::min(colours, MaxPaletteColours), Dithering::Off);
    if (!reduced)
        return reduced.error();
    return true;
}

} // namespace parvello
