/*
 * Checks that cropPicture() clips the wanted area to the source and copies what is left pixel by
 * pixel, in colour and in black and white.
 */
#include "platform/picture_crop.h"
#include "support/patterned_picture.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

TEST(CropPicture, TakesThePixelsInsideAndCutsAtTheEdges) {
    const Picture source = patterned(50, 40, 7);
    // Expected areas are in source coordinates. From {-5, -3, 10, 10} the columns 0 to 4 and rows
    // 0 to 6 remain, hence {0, 0, 5, 7}; an area starting at x = 50 only touches the edge and
    // gives an empty picture.
    const struct {
        ScreenArea area;
        ScreenArea expected;
    } cases[] = {
        {{10, 5, 20, 15}, {10, 5, 20, 15}},
        {{40, 30, 20, 20}, {40, 30, 10, 10}},
        {{-5, -3, 10, 10}, {0, 0, 5, 7}},
        {{0, 0, 50, 40}, {0, 0, 50, 40}},
        {{50, 0, 5, 5}, {}},
        {{-10, 0, 10, 40}, {}},
        {{5, 5, 0, 3}, {}},
    };
    for (const auto& c : cases) {
        const Picture part = cropPicture(source, c.area);
        ASSERT_EQ(part.width(), c.expected.width);
        ASSERT_EQ(part.height(), c.expected.height);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                ASSERT_EQ(part.pixel(x, y), source.pixel(c.expected.x + x, c.expected.y + y));
    }
}

TEST(CropPicture, KeepsBlackAndWhitePicturesBlackAndWhite) {
    Picture mono(20, 3, PixelFormat::Mono1);
    for (int x = 0; x < 20; ++x)
        mono.setBit(x, 1, x % 3 == 0);
    mono.setDpi(300, 300);
    // Column 5 is not a multiple of eight, so packed bits cannot be copied as whole bytes. Column
    // 1 of the part is source column 6, which is set.
    const Picture part = cropPicture(mono, {5, 1, 12, 2});
    ASSERT_TRUE(part.isMono());
    EXPECT_EQ(part.dpiX(), 300);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(part.bit(x, 0), (x + 5) % 3 == 0) << x;
}

} // namespace
} // namespace parvello::test
