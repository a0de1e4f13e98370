/*
 * Checks the moving red and white frame drawn round a selection: the phase that shifts the pattern
 * at each tick, the colour of each step, the order in which the frame's pixels are walked, and the
 * band that encloses them. The pattern is tested alone through FramePattern and then on real
 * coordinates through framePixels, which must agree for the same phase.
 */
#include "capture/frame_pattern.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace parvello {
namespace {

// Spells the first `count` colours as letters, or fewer when the frame has fewer pixels.
std::string colours(const std::vector<FramePixel>& pixels, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && i < pixels.size(); ++i)
        text += pixels[i].red ? 'R' : 'W';
    return text;
}

TEST(FramePhase, RunsFromOneTwentyEightThroughThirtyTwoEightAndTwoAndRoundAgain) {
    std::vector<int> phases;
    std::uint8_t phase = InitialFramePhase;
    for (int tick = 0; tick < 8; ++tick) {
        // Each tick moves the single set bit two places down, and from 2 it wraps to 128, so the
        // cycle is four ticks long.
        phase = nextFramePhase(phase);
        phases.push_back(phase);
    }
    EXPECT_EQ(phases, (std::vector<int>{32, 8, 2, 128, 32, 8, 2, 128}));
}

struct PhaseCase {
    std::uint8_t phase;
    std::vector<int> values;
    std::string colours;
};

TEST(FramePattern, FirstEightPixelsOfAFrameByPhase) {
    const PhaseCase cases[] = {
        {128, {1, 2, 4, 8, 16, 32, 64, 128}, "WWWWWRRR"},
        {32, {64, 128, 1, 2, 4, 8, 16, 32}, "RRWWWWWR"},
        {8, {16, 32, 64, 128, 1, 2, 4, 8}, "WRRRWWWW"},
        {2, {4, 8, 16, 32, 64, 128, 1, 2}, "WWWRRRWW"},
    };
    for (const PhaseCase& c : cases) {
        FramePattern pattern(c.phase);
        std::vector<int> values;
        std::string text;
        for (int i = 0; i < 8; ++i) {
            // stepIsRed() advances the pattern before it answers, so value() must be read after
            // it. Phase 128 therefore starts at 1, not 128. A step is red when the bit stands at
            // 32, 64 or 128.
            text += pattern.stepIsRed() ? 'R' : 'W';
            values.push_back(pattern.value());
        }
        EXPECT_EQ(values, c.values) << "phase " << int(c.phase);
        EXPECT_EQ(text, c.colours) << "phase " << int(c.phase);
        // The same colours on the screen: along the top run of a wide frame.
        EXPECT_EQ(colours(framePixels({0, 0}, {40, 30}, c.phase), 8), c.colours);
    }
}

TEST(FramePattern, RepeatsFiveWhiteAndThreeRedAllRoundTheFrame) {
    // The frame is 17 by 9, so it has 2 * (17 + 9) = 52 pixels. The runs of 17 and 9 are no
    // multiples of 8, which shows that the pattern carries on round the corners instead of
    // restarting.
    const auto pixels = framePixels({10, 10}, {27, 19}, 128);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i].red, i % 8 >= 5) << "pixel " << i;
}

TEST(FramePixels, WalkTopRightBottomLeftWithEveryCornerOnce) {
    const auto pixels = framePixels({2, 3}, {5, 5}, 128);
    const std::vector<std::pair<int, int>> expected = {
        {2, 3}, {3, 3}, {4, 3}, // along the top from the anchor
        {5, 3}, {5, 4},         // down the current point's side
        {5, 5}, {4, 5}, {3, 5}, // back along the bottom
        {2, 5}, {2, 4},         // up the anchor's side
    };
    ASSERT_EQ(pixels.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::make_pair(pixels[i].x, pixels[i].y), expected[i]) << "pixel " << i;
}

TEST(FramePixels, DrawnFromTheAnchorWhicheverWayTheDragGoes) {
    // Dragging up and to the left walks the same corners the other way round.
    const auto pixels = framePixels({300, 200}, {100, 50}, 128);
    // 200 columns and 150 rows apart. Each side leaves its last corner to the next side, so the
    // first 200 pixels go from x 300 to 101 and pixel 200 is the corner at (100, 200).
    ASSERT_EQ(pixels.size(), 2u * (200 + 150));
    EXPECT_EQ(pixels.front(), (FramePixel{300, 200, false}));
    EXPECT_EQ(pixels[200].x, 100);
    EXPECT_EQ(pixels[200].y, 200);
    std::set<std::pair<int, int>> distinct;
    for (const FramePixel& p : pixels) {
        EXPECT_TRUE(p.x == 100 || p.x == 300 || p.y == 50 || p.y == 200);
        distinct.insert({p.x, p.y});
    }
    EXPECT_EQ(distinct.size(), pixels.size());
}

TEST(FramePixels, NoPixelsBeforeTheFirstDrag) {
    EXPECT_TRUE(framePixels({0, 0}, {0, 0}, 128).empty());
    EXPECT_TRUE(framePixels({70, 80}, {70, 80}, 32).empty());
}

TEST(FrameBand, CoversEveryFramePixelAndLeavesTheInteriorAlone) {
    const struct {
        ScreenPoint anchor, current;
    } cases[] = {
        {{100, 50}, {300, 200}}, {{300, 200}, {100, 50}}, {{5, 5}, {6, 6}}, {{40, 10}, {40, 90}}};
    for (const auto& c : cases) {
        const FrameBand band = frameBand(c.anchor, c.current);
        for (const FramePixel& p : framePixels(c.anchor, c.current, 128)) {
            EXPECT_TRUE(band.outer.contains({p.x, p.y})) << p.x << "," << p.y;
            EXPECT_FALSE(band.inner.contains({p.x, p.y})) << p.x << "," << p.y;
        }
    }
    const FrameBand band = frameBand({100, 50}, {300, 200});
    // The frame's lines stand at columns 100 and 300. The outer area spans columns 99 to 300 and
    // the inner one 101 to 298, since an area's right end, x + width, is not part of it.
    EXPECT_EQ(band.outer, (ScreenArea{99, 49, 202, 152}));
    EXPECT_EQ(band.inner, (ScreenArea{101, 51, 198, 148}));
}

} // namespace
} // namespace parvello
