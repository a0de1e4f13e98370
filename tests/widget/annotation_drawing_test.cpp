/*
 * Checks what annotations look like once drawn, pixel by pixel. The early tests build one shape
 * with make, draw it through flattenInto and hold chosen pixels against coordinates worked out by
 * hand. Later ones compare two routes to the same result: flattening against separate pixelate
 * calls, the view's pixelated patch against the flattened blocks, and painting with a QPainter
 * against flattening. Pixel x covers the span from x to x + 1, so a whole-numbered coordinate lies
 * on the border between two pixels, and the expected rows and columns follow from that.
 */
#include "editor/annotate/annotation_geometry.h"
#include "editor/annotate/pixelate.h"
#include "editor/annotate/ui/annotation_painter.h"

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

constexpr Rgb White{255, 255, 255};
constexpr Rgb Black{0, 0, 0};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};

Picture filled(int width, int height, Rgb colour) {
    Picture picture(width, height);
    picture.fill(colour);
    return picture;
}

// The kind decides how the points are read: two ends for a line or arrow, two opposite corners in
// either order for a box, a whole path for a pen, and one place for a text or marker.
Annotation make(AnnotationKind kind, std::vector<PointF> points, Rgb colour, double width) {
    Annotation a;
    a.kind = kind;
    a.points = std::move(points);
    a.colour = colour;
    a.width = width;
    a.fontFamily = "DejaVu Sans";
    return a;
}

// The picture comes in by value, so drawing never changes the caller's copy.
Picture drawn(Picture picture, const Annotation& a) {
    flattenInto(picture, {a});
    return picture;
}

// The channels are widened to int before the subtraction, so a darker actual value gives a
// negative difference and does not wrap round. A tolerance of 0 asks for an exact match.
bool near(Rgb actual, Rgb expected, int tolerance) {
    return std::abs(actual.r - expected.r) <= tolerance &&
           std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

struct Probe {
    int x, y;
    Rgb expected;
    int tolerance; // per channel: 0 where the shape covers the pixel wholly or not at all
};

// Uses expectations and not assertions, so one run reports every probe that misses. Channels are
// cast to int for the message because a byte would be printed as a character.
void expectPixels(const Picture& picture, std::initializer_list<Probe> probes, const char* what) {
    for (const Probe& p : probes) {
        const Rgb c = picture.pixel(p.x, p.y);
        EXPECT_TRUE(near(c, p.expected, p.tolerance))
            << what << " at " << p.x << "," << p.y << ": " << int(c.r) << "," << int(c.g) << ","
            << int(c.b);
    }
}

// Probes sit in pairs just inside and just outside an edge, so a shift of a single pixel fails.
// The line's ends at 5 and 35 reach 2 further, to 3 and 37, which leaves pixels 2 and 38 white.
// The rectangle is given from its lower right corner to its upper left, so reversed corners are
// covered too; its left edge at x = 10 fills columns 9 and 10 and leaves 8 and 11 clear.
TEST(AnnotationDrawing, StrokesAndOutlinesCoverTheirPixels) {
    // A line 4 wide along y = 10 fully covers rows 8 to 11; its round ends reach 2 beyond.
    expectPixels(
        drawn(filled(40, 20, White), make(AnnotationKind::Line, {{5, 10}, {35, 10}}, Red, 4)),
        {{20, 8, Red, 0},
         {20, 11, Red, 0},
         {5, 10, Red, 0},
         {35, 9, Red, 0},
         {20, 7, White, 0},
         {20, 12, White, 0},
         {2, 10, White, 0},
         {38, 10, White, 0}},
        "line");
    // A rectangle 2 wide: its edge covers the two pixels either side of the corner's line.
    expectPixels(drawn(filled(40, 40, White),
                       make(AnnotationKind::Rectangle, {{30, 25}, {10, 10}}, Blue, 2)),
                 {{9, 17, Blue, 0},
                  {10, 17, Blue, 0},
                  {29, 17, Blue, 0},
                  {30, 17, Blue, 0},
                  {20, 9, Blue, 0},
                  {20, 25, Blue, 0},
                  {9, 9, Blue, 0},
                  {30, 25, Blue, 0},
                  {20, 17, White, 0},
                  {11, 17, White, 0},
                  {8, 17, White, 0},
                  {31, 17, White, 0}},
                 "rectangle");
    // An ellipse 4 wide in its box: the middle of each side is covered, the middle is not, and
    // the box's corners stay clear.
    expectPixels(
        drawn(filled(50, 30, White), make(AnnotationKind::Ellipse, {{5, 5}, {45, 25}}, Red, 4)),
        {{25, 5, Red, 40},
         {25, 25, Red, 40},
         {5, 15, Red, 40},
         {44, 15, Red, 40},
         {25, 15, White, 0},
         {6, 6, White, 0},
         {44, 24, White, 0}},
        "ellipse");
    // A freehand path passes through its points.
    expectPixels(drawn(filled(40, 40, White),
                       make(AnnotationKind::Pen, {{5, 5}, {30, 5}, {30, 30}}, Blue, 3)),
                 {{15, 5, Blue, 0},
                  {30, 15, Blue, 0},
                  {30, 5, Blue, 0},
                  {15, 15, White, 0},
                  {35, 20, White, 0}},
                 "pen");
}

TEST(AnnotationDrawing, AnArrowEndsInAFilledHeadAtItsPoint) {
    // Width 3: the head is 12 long and 12 broad, its point at x = 45.
    const Picture p =
        drawn(filled(60, 40, White), make(AnnotationKind::Arrow, {{5, 20}, {45, 20}}, Red, 3));
    // The line spans y = 18.5 to 21.5, so only rows 19 and 20 are wholly red, and the half covered
    // rows 18 and 21 are not probed. The head starts at x = 33. At x = 37, the far side of column
    // 36, half its breadth is 6 * (45 - 37) / 12 = 4, so rows 16 to 23 are still wholly filled
    // there.
    expectPixels(p,
                 {{15, 19, Red, 0},
                  {15, 20, Red, 0}, // the line
                  {15, 17, White, 0},
                  {15, 22, White, 0},
                  {36, 16, Red, 0},
                  {36, 23, Red, 0}, // the head, broader than the line
                  {40, 20, Red, 0},
                  {34, 12, White, 0},
                  {47, 20, White, 0},
                  {3, 20, White, 0}},
                 "arrow");
}

TEST(AnnotationDrawing, TheHighlighterIsTranslucentAndBroad) {
    // The left half stays white and the right half turns black, so one stroke shows the blending
    // over both extremes.
    Picture picture = filled(40, 40, White);
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixel(x, y, Black);
    // Width 3 makes a marker 12 broad: rows 14 to 25 over y = 20.
    flattenInto(picture,
                {make(AnnotationKind::Highlighter, {{2, 20}, {38, 20}}, Rgb{255, 255, 0}, 3)});
    const int a = HighlighterAlpha;
    // Ordinary blending of a colour over what lies below. Yellow on white keeps red and green at
    // 255 and lowers blue to 255 minus the alpha; on black, red and green rise to the alpha and
    // blue stays 0. The probes allow 2 for rounding.
    const auto over = [a](int below, int colour) { return (colour * a + below * (255 - a)) / 255; };
    const Rgb onWhite{255, 255, static_cast<std::uint8_t>(over(255, 0))};
    const Rgb onBlack{static_cast<std::uint8_t>(over(0, 255)),
                      static_cast<std::uint8_t>(over(0, 255)), 0};
    expectPixels(picture,
                 {{10, 20, onWhite, 2},
                  {10, 14, onWhite, 2},
                  {30, 25, onBlack, 2},
                  {10, 12, White, 0},
                  {30, 28, Black, 0}},
                 "highlighter");
}

TEST(AnnotationDrawing, TextSitsInItsFilledBox) {
    Annotation text = make(AnnotationKind::Text, {{10, 8}}, Blue, 1);
    text.text = "Hello";
    text.fontSize = 20;
    text.textBox = true;
    text.boxColour = contrasting(Blue);
    // The text has to be measured before its box is asked for: this fills in the width and height.
    // They are held only against lower bounds, because exact sizes depend on the installed font.
    measure(text);
    ASSERT_GT(text.textWidth, 30);
    ASSERT_GT(text.textHeight, 15);
    const Picture p = drawn(filled(120, 60, Black), text);
    const RectF box = textBoxRect(text);
    ASSERT_EQ(box.x, 10);
    EXPECT_EQ(text.boxColour, White);
    // The box may end on a fraction, which is cut off here. The probes therefore stay one pixel
    // inside or go one pixel past the cut value and skip the column and row that may be partly
    // covered.
    const int right = static_cast<int>(box.right());
    const int bottom = static_cast<int>(box.bottom());
    expectPixels(p,
                 {{10, 8, White, 0},
                  {right - 1, bottom - 1, White, 0},
                  {10, bottom - 1, White, 0},
                  {9, 8, Black, 0},
                  {right + 1, 12, Black, 0},
                  {12, bottom + 1, Black, 0}},
                 "text box");
    // The letters: blue ink inside the box's margin, none outside it.
    int ink = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (near(p.pixel(x, y), Blue, 40)) {
                ++ink;
                // Adding 0.5 tests the centre of the pixel and not its upper left corner.
                EXPECT_TRUE(box.contains({x + 0.5, y + 0.5})) << x << "," << y;
            }
    EXPECT_GT(ink, 40);

    // Without the box only the letters change the picture.
    text.textBox = false;
    const Picture bare = drawn(filled(120, 60, Black), text);
    // This corner was white while the box was drawn, and the letters do not reach it.
    EXPECT_EQ(bare.pixel(10, 8), Black);
}

TEST(AnnotationDrawing, AStepMarkerIsAFilledCircleWithItsNumber) {
    Annotation marker = make(AnnotationKind::StepMarker, {{30, 30}}, Red, 1);
    marker.number = 7;
    marker.fontSize = 20; // a radius of 17
    const Picture p = drawn(filled(60, 60, Black), marker);
    // With a radius of 17 the circle runs from 13 to 47 both ways. Pixel 16,16 lies in the
    // surrounding square but outside the circle: even its nearest corner, at 17,17, is about 18.4
    // from the centre, so a square marker would fail here.
    expectPixels(p,
                 {{30, 15, Red, 20},
                  {14, 30, Red, 20},
                  {45, 30, Red, 20},
                  {30, 45, Red, 0},
                  {30, 11, Black, 0},
                  {10, 30, Black, 0},
                  {16, 16, Black, 0}},
                 "marker");
    // The searched square has corners about 14.1 from the centre, inside the radius of 17, so
    // nothing outside the circle can be counted as part of the number.
    int numeral = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            numeral += near(p.pixel(x, y), contrasting(Red), 30) ? 1 : 0;
    EXPECT_GT(numeral, 10) << "the number is drawn in a colour readable on the circle";
}

TEST(AnnotationDrawing, PixelationTakesTheMeanOfWhatIsDrawnBelowIt) {
    // Colours change with each column and row, so a mean taken over the wrong pixels would show.
    // The largest value, 39 * 6 = 234, still fits a byte.
    Picture source = filled(40, 40, White);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            source.setPixel(
                x, y, {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 6), 90});
    const Annotation line = make(AnnotationKind::Line, {{0, 12}, {40, 12}}, Blue, 4);
    // The fractional corners widen to whole pixels: 4.4 to 29.6 becomes columns 4 to 29, and 6.2
    // to 31 becomes rows 6 to 30, an area of 26 by 25. Neither side is a multiple of 8, so
    // incomplete blocks are tested too.
    Annotation area = make(AnnotationKind::Pixelate, {{4.4, 6.2}, {29.6, 31}}, Red, 1);
    area.blockSize = 8;
    const Annotation above = make(AnnotationKind::Line, {{0, 20}, {40, 20}}, Red, 2);

    Picture flattened = source;
    // List order is drawing order: the first line is mixed into the blocks, while the last one
    // stays sharp on top of them.
    flattenInto(flattened, {line, area, above});

    // Independently: the line drawn, the area's blocks, the line above.
    Picture expected = source;
    flattenInto(expected, {line});
    pixelate(expected, PixelRect{4, 6, 26, 25}, 8);
    flattenInto(expected, {above});
    EXPECT_EQ(flattened, expected);

    // The view shows the same blocks as the flattened picture holds.
    QPoint origin;
    // The patch is asked for with the undrawn source and the area's index 1, so it must itself
    // include the line at index 0 and leave out the one at index 2. The call also fills in
    // `origin`, the patch's place in the picture.
    const QImage patch = pixelatedPatch(source, {line, area, above}, 1, origin);
    EXPECT_EQ(origin, QPoint(4, 6));
    ASSERT_EQ(patch.size(), QSize(26, 25));
    Picture below = source;
    flattenInto(below, {line});
    pixelate(below, PixelRect{4, 6, 26, 25}, 8);
    for (int y = 0; y < patch.height(); ++y)
        for (int x = 0; x < patch.width(); ++x) {
            const QRgb c = patch.pixel(x, y);
            // An assertion here stops at the first differing pixel, where an expectation could
            // print hundreds of failures.
            ASSERT_EQ((Rgb{static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                           static_cast<std::uint8_t>(qBlue(c))}),
                      below.pixel(x + 4, y + 6));
        }
}

TEST(AnnotationDrawing, ABlackAndWhitePictureTakesColouredAnnotations) {
    // A new picture of this format is black all over. It cannot hold red, so drawing has to turn
    // it into a colour picture, and the untouched part must stay black.
    Picture mono(20, 20, PixelFormat::Mono1);
    flattenInto(mono, {make(AnnotationKind::Line, {{0, 10}, {20, 10}}, Red, 4)});
    EXPECT_EQ(mono.format(), PixelFormat::Rgb24);
    EXPECT_EQ(mono.pixel(10, 10), Red);
    EXPECT_EQ(mono.pixel(10, 2), Black);
}

TEST(AnnotationDrawing, TheViewDrawsWhatFlatteningDraws) {
    // The view paints the same calls through a scaled painter; at 100 % on a picture-sized image
    // the two must agree up to the blending's rounding.
    Annotation text = make(AnnotationKind::Text, {{5, 40}}, Red, 1);
    text.text = "Step";
    text.fontSize = 18;
    measure(text);
    const AnnotationList list = {make(AnnotationKind::Arrow, {{5, 5}, {70, 30}}, Blue, 3),
                                 make(AnnotationKind::Ellipse, {{40, 40}, {90, 70}}, Red, 2), text};
    Picture flat = filled(100, 80, White);
    flattenInto(flat, list);
    QImage screen(100, 80, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    // Without smoothing, the slanted arrow and the ellipse would get hard edges here and differ
    // from the flattened picture by far more than rounding.
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Annotation& a : list)
        paintAnnotation(painter, a);
    painter.end();
    // Keeps the largest difference of any channel at any pixel, so one misplaced edge cannot be
    // hidden by an average.
    int worst = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb s = screen.pixel(x, y);
            const Rgb f = flat.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(s) - f.r), std::abs(qGreen(s) - f.g),
                              std::abs(qBlue(s) - f.b)});
        }
    EXPECT_LE(worst, 3);
}

} // namespace
} // namespace parvello::test
