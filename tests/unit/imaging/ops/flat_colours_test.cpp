// The colours of large flat areas: found by the area they fill, largest first, ties in colour
// order, the share and the count obeyed, and none in noise.

#include "imaging/ops/flat_colours.h"
#include "test_pictures.h"

#include <gtest/gtest.h>
#include <vector>

namespace parvello::test {
namespace {

void fillRect(Picture& picture, int left, int top, int width, int height, Rgb colour) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            picture.setPixel(x, y, colour);
}

// Noise with a large, a middle-sized and a small block, and two blocks of the same size.
Picture blocks() {
    Picture picture = noise(200, 100, 41);
    fillRect(picture, 0, 0, 100, 100, {240, 241, 242});
    fillRect(picture, 110, 0, 60, 40, {10, 20, 30});
    fillRect(picture, 110, 50, 6, 6, {200, 0, 0});
    fillRect(picture, 130, 50, 20, 20, {0, 0, 9});
    fillRect(picture, 160, 50, 20, 20, {0, 0, 8});
    return picture;
}

TEST(FlatColoursTest, LargestAreasFirstWithinTheShareAndTheCount) {
    const Rgb large{240, 241, 242}, middle{10, 20, 30}, small{200, 0, 0};
    // The two blocks of one size come in colour order.
    const Rgb tieFirst{0, 0, 8}, tieSecond{0, 0, 9};
    struct Case {
        int most;
        double share;
        std::vector<Rgb> expected;
    };
    const Case cases[] = {
        {10, 0.0, {large, middle, tieFirst, tieSecond, small}},
        {10, 0.01, {large, middle, tieFirst, tieSecond}},
        {10, 0.05, {large, middle}},
        {2, 0.0, {large, middle}},
        {0, 0.0, {}},
    };
    const Picture picture = blocks();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.most) + " colours, share " + std::to_string(c.share));
        EXPECT_EQ(flatColours(picture, c.most, c.share), c.expected);
    }
}

TEST(FlatColoursTest, NoiseAndTinyPicturesHaveNone) {
    EXPECT_TRUE(flatColours(noise(300, 200, 43), 32, 0.0005).empty());
    EXPECT_TRUE(flatColours(flat(1, 1, {1, 2, 3}), 32, 0.0).empty());
    EXPECT_TRUE(flatColours(flat(1, 40, {1, 2, 3}), 32, 0.0).empty());
    EXPECT_EQ(flatColours(flat(2, 2, {1, 2, 3}), 32, 0.0), (std::vector<Rgb>{{1, 2, 3}}));
}

} // namespace
} // namespace parvello::test
