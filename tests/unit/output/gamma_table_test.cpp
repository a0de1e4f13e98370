/*
 * Checks the 256 entries of the gamma table, 255 × (v / 255)^(1 / gamma) rounded, and which
 * pictures the table is used on.
 */
#include "output/printing/gamma_table.h"

#include <cmath>
#include <gtest/gtest.h>

namespace parvello {
namespace {

TEST(GammaTable, ValuesOfKnownGammas) {
    const GammaTable two = gammaTable(2);
    // 255 × sqrt(128 / 255) = 180.67, rounded up. The ends 0 and 255 stay fixed for any positive
    // gamma.
    EXPECT_EQ(two[128], 181);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[255], 255);
    EXPECT_EQ(two[64], 128); // 255 × sqrt(64 / 255) = 127.75
    const GammaTable one = gammaTable(1);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(one[v], v);
    // 255 × (2 / 255)^2 = 0.0157 and (254 / 255)^2 × 255 = 253.004.
    const GammaTable half = gammaTable(0.5);
    EXPECT_EQ(half[2], 0);
    EXPECT_EQ(half[254], 253);
}

TEST(GammaTable, EveryEntryIsTheNearestWholeNumber) {
    const GammaTable table = gammaTable(1.8);
    for (int v = 0; v < 256; ++v) {
        const double exact = 255.0 * std::pow(v / 255.0, 1 / 1.8);
        // A difference of at most 0.5 is what rounding to the nearest leaves; cutting off the
        // fraction would exceed it for many entries.
        EXPECT_LE(std::abs(table[v] - exact), 0.5) << v;
    }
}

TEST(GammaTable, OnlyTrueColourPicturesWithAUsefulGammaChange) {
    Picture colour(2, 1);
    colour.setPixel(0, 0, {128, 64, 0});
    EXPECT_TRUE(gammaApplies(colour, 2));
    // Gamma 1 would change nothing, and zero or less gives no usable exponent 1 / gamma.
    EXPECT_FALSE(gammaApplies(colour, 1));
    EXPECT_FALSE(gammaApplies(colour, 0));
    EXPECT_FALSE(gammaApplies(colour, -2));
    EXPECT_FALSE(gammaApplies(Picture(2, 1, PixelFormat::Mono1), 2));
    // Each channel goes through the table on its own: 128 to 181, 64 to 128, 0 to 0.
    applyGamma(colour, gammaTable(2));
    EXPECT_EQ(colour.pixel(0, 0), (Rgb{181, 128, 0}));
}

} // namespace
} // namespace parvello
