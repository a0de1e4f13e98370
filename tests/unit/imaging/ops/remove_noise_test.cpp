/*
 * Checks removeNoise, which changes a picture in place, by comparing it with the picture expected.
 * For black and white both are drawn as text and built by monoFrom; the true-colour test uses flat
 * pictures. The return value is no sign that a pixel changed: it is true even where the picture
 * stays as it was, and false for zero passes.
 */
#include "imaging/ops/remove_noise.h"
#include "test_pictures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace parvello {
namespace {

// Rows of '#' (black) and '.' (white).
Picture monoFrom(const std::vector<std::string>& rows) {
    // Needs at least one row, and no row may be shorter than the first, which sets the width.
    Picture p(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), PixelFormat::Mono1);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            p.setBit(x, y, rows[y][x] == '.');
    return p;
}

TEST(RemoveNoiseTest, ClearsBlackSpecksOnWhiteAndKeepsLines) {
    Picture p = monoFrom({
        "..........",
        ".#......#.",
        "........#.",
        "..........",
        ".#####....",
        "........#.",
        "#.........",
    });
    const Picture expected = monoFrom({
        "..........",
        "..........",
        "..........",
        "..........",
        ".#####....",
        "..........",
        "..........",
    });
    ASSERT_TRUE(removeNoise(p, 10, InvertBits::Yes));
    EXPECT_EQ(p, expected);
}

TEST(RemoveNoiseTest, WithInvertTheSpecksOfBothColoursGo) {
    Picture p = monoFrom({
        "......######",
        ".#....##.###",
        "......######",
        "......###..#",
        "..#...######",
        "..#...######",
    });
    const Picture expected = monoFrom({
        "......######",
        "......######",
        "......######",
        "......######",
        "......######",
        "......######",
    });
    // The white half loses its black specks and the black half its white ones, single pixels and
    // pairs alike, while the border between the halves stays straight.
    ASSERT_TRUE(removeNoise(p, 10, InvertBits::Yes));
    EXPECT_EQ(p, expected);
}

TEST(RemoveNoiseTest, ASpeckAtTheAreasEdgeIsJudgedByItsRealNeighbours) {
    // A selection that cuts through a line leaves the line's end alone; a 1 x 2 selection of
    // white paper stays white.
    const Picture src = monoFrom({"......", "######", "......"});
    Picture p = src;
    ASSERT_TRUE(removeNoise(p, 10, InvertBits::Yes, PixelArea{0, 0, 1, 3}));
    EXPECT_EQ(p, src);
    ASSERT_TRUE(removeNoise(p, 10, InvertBits::Yes, PixelArea{3, 0, 2, 1}));
    EXPECT_EQ(p, src);
}

TEST(RemoveNoiseTest, WithoutInvertTheWhiteSpecksGo) {
    Picture p = monoFrom({"#####", "##.##", "#####"});
    // A single pass is enough for a speck of one pixel. With InvertBits::No the white pixel is the
    // speck and the black around it is the paper.
    ASSERT_TRUE(removeNoise(p, 1, InvertBits::No));
    EXPECT_EQ(p, monoFrom({"#####", "#####", "#####"}));
}

TEST(RemoveNoiseTest, OnlyTheAreaChangesAndZeroPassesDoNothing) {
    const Picture src = monoFrom({".#...#.", ".......", "...#..."});
    Picture p = src;
    EXPECT_FALSE(removeNoise(p, 0, InvertBits::Yes));
    EXPECT_EQ(p, src);
    // The area covers columns 4 to 6, so the speck at (5, 0) goes while those at (1, 0) and (3, 2)
    // lie outside and stay.
    ASSERT_TRUE(removeNoise(p, 3, InvertBits::Yes, PixelArea{4, 0, 3, 3}));
    EXPECT_EQ(p, monoFrom({".#.....", ".......", "...#..."}));
}

TEST(RemoveNoiseTest, TrueColourSpecksTakeTheirNeighboursRange) {
    Picture p = test::flat(7, 7, {100, 150, 200});
    // The pixel is above its neighbours in red and below them in green and blue. They all agree,
    // so their range is a single value per channel and the pixel must become (100, 150, 200).
    p.setPixel(3, 3, {255, 0, 7});
    ASSERT_TRUE(removeNoise(p, 10, InvertBits::Yes));
    EXPECT_TRUE(test::isFlat(p));
    // An edge between two flat halves is not a speck.
    Picture edge = test::flat(8, 8, {0, 0, 0});
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            edge.setPixel(x, y, {255, 255, 255});
    // A pixel beside the edge has neighbours of both colours, so its own value already lies within
    // their range of 0 to 255.
    const Picture before = edge;
    ASSERT_TRUE(removeNoise(edge, 10, InvertBits::No));
    EXPECT_EQ(edge, before);
}

} // namespace
} // namespace parvello
