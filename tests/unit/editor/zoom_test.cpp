#include "editor/core/zoom.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using Kind = ZoomBoxInput::Kind;

TEST(ZoomBox, ReadsEachTextAsTyped) {
    const struct {
        const char* text;
        Kind kind;
        double percent;
    } cases[] = {
        {"Fit", Kind::Fit, 0},       {"1", Kind::Zoom, 1},       {"16", Kind::Zoom, 16},
        {"160", Kind::Zoom, 160},    {"1600", Kind::Zoom, 1600}, {"37.9", Kind::Zoom, 37},
        {" 50 ", Kind::Zoom, 50},    {"0", Kind::Unchanged, 0},  {"-5", Kind::Unchanged, 0},
        {"0.5", Kind::Unchanged, 0}, {"abc", Kind::Invalid, 0},  {"", Kind::Unchanged, 0},
        {"F", Kind::Invalid, 0},     {"Fi", Kind::Invalid, 0},   {"Fix", Kind::Invalid, 0},
        {"fit", Kind::Invalid, 0},   {"0x10", Kind::Invalid, 0}, {"inf", Kind::Invalid, 0},
        {"1e999", Kind::Invalid, 0}, {"12a", Kind::Invalid, 0},
    };
    for (const auto& c : cases) {
        const ZoomBoxInput input = readZoomBox(c.text);
        EXPECT_EQ(input.kind, c.kind) << c.text;
        EXPECT_EQ(input.percent, c.percent) << c.text;
    }
    EXPECT_EQ(readZoomBox("abc").message, "'abc' is not a valid floating point value");
}

TEST(ZoomBox, ShowsTheZoomInTheGeneralFormat) {
    EXPECT_EQ(formatZoom(100), "100");
    EXPECT_EQ(formatZoom(37.5), "37.5");
    EXPECT_EQ(formatZoom(250.0 / 3.0), "83.3333333333333");
    EXPECT_EQ(formatZoom(1600), "1600");
}

TEST(ZoomArithmetic, FitsTheSmallerOfBothSides) {
    // A 1000 x 500 picture in a 504 x 404 view with a 2-pixel border: the width decides.
    EXPECT_DOUBLE_EQ(fitZoom(504, 404, 2, 2, 1000, 500), 50.0);
    // A tall picture: the height decides.
    EXPECT_DOUBLE_EQ(fitZoom(504, 404, 2, 2, 100, 800), 50.0);
    EXPECT_DOUBLE_EQ(fitZoom(504, 404, 2, 2, 0, 800), 0.0);
    EXPECT_DOUBLE_EQ(widthZoom(789, 1578), 50.0);
    EXPECT_DOUBLE_EQ(widthZoom(789, 0), 0.0);
}

TEST(ZoomArithmetic, TurnsViewPointsIntoPicturePixels) {
    // At 200 % with the picture centred 10 pixels in: view 31 is picture (31 - 10) / 2 = 10.5.
    EXPECT_EQ(viewToPicture(31, 10, 0, 200), 10);
    // Scrolled by 100 view pixels at 50 %: view 0 is picture 200.
    EXPECT_EQ(viewToPicture(0, 0, 100, 50), 200);
    // Left of a centred picture the result is negative, truncated towards zero.
    EXPECT_EQ(viewToPicture(5, 10, 0, 100), -5);
    EXPECT_EQ(viewToPicture(9, 10, 0, 300), 0);
}

TEST(ZoomArithmetic, KeepsZoomedPicturesWithinScrollableSizes) {
    EXPECT_DOUBLE_EQ(limitZoom(400, 6000, 4000), 400);
    EXPECT_LT(limitZoom(1e12, 6000, 4000) * 6000 / 100, 2147483647.0);
    EXPECT_GT(limitZoom(0, 100, 100), 0);
}

} // namespace
} // namespace parvello::test
