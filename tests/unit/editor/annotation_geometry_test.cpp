#include "editor/annotate/annotation_geometry.h"
#include "editor/annotate/annotation_list.h"

#include <cmath>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

Annotation shape(AnnotationKind kind, std::vector<PointF> points, double width = 4) {
    Annotation a;
    a.kind = kind;
    a.points = std::move(points);
    a.width = width;
    return a;
}

void expectNear(PointF actual, PointF expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(AnnotationGeometry, ShiftSnapsLinesTo45DegreeStepsAndBoxesToSquares) {
    const struct {
        PointF to;
        PointF snapped;
    } lines[] = {
        {{100, 3}, {100, 0}},   // nearly flat: horizontal
        {{-2, 50}, {0, 50}},    // nearly vertical, downwards
        {{40, -38}, {39, -39}}, // up and right: the diagonal, projected
        {{-30, -31}, {-30.5, -30.5}},
    };
    for (const auto& c : lines)
        expectNear(snapTo45({0, 0}, c.to), c.snapped);
    // From a point other than the origin.
    expectNear(snapTo45({10, 10}, {60, 12}), {60, 10});

    expectNear(squareCorner({10, 10}, {40, 20}), {40, 40});
    expectNear(squareCorner({10, 10}, {5, -30}), {-30, -30});
    expectNear(squareCorner({10, 10}, {-20, 15}), {-20, 40});
}

TEST(AnnotationGeometry, PickingFindsTheTopmostAnnotationUnderThePoint) {
    AnnotationList list = {
        shape(AnnotationKind::Rectangle, {{10, 10}, {110, 60}}),
        shape(AnnotationKind::Line, {{0, 100}, {100, 100}}),
        shape(AnnotationKind::Pixelate, {{200, 200}, {240, 230}}),
        shape(AnnotationKind::Ellipse, {{300, 0}, {400, 100}}),
        shape(AnnotationKind::Pen, {{0, 300}, {50, 300}, {50, 350}}),
    };
    Annotation text = shape(AnnotationKind::Text, {{500, 500}});
    text.textWidth = 80;
    text.textHeight = 20;
    text.fontSize = 20; // a margin of 5 around the lines
    list.push_back(text);
    Annotation marker = shape(AnnotationKind::StepMarker, {{600, 600}});
    marker.fontSize = 20; // a radius of 17
    list.push_back(marker);
    // A second rectangle over the first one's edge: the later one is on top.
    list.push_back(shape(AnnotationKind::Rectangle, {{100, 0}, {150, 40}}));

    const struct {
        PointF at;
        std::optional<std::size_t> expected;
    } cases[] = {
        {{10, 30}, 0},            // on the left edge
        {{60, 35}, std::nullopt}, // inside an outline: nothing drawn there
        {{106, 50}, 0},           // the line width reaches
        {{100, 20}, 7},           // both rectangles' edges: the topmost
        {{50, 103}, 1},
        {{50, 110}, std::nullopt},
        {{220, 215}, 2}, // inside a pixelated area
        {{350, 1}, 3},   // top of the ellipse
        {{350, 50}, std::nullopt},
        {{50, 325}, 4},  // on the pen's second stroke
        {{585, 527}, 5}, // inside the text's box, margin included
        {{595, 535}, std::nullopt},
        {{612, 608}, 6},
        {{615, 615}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(annotationAt(list, c.at, 3), c.expected) << c.at.x << "," << c.at.y;
}

TEST(AnnotationGeometry, HandlesResizeFromTheOppositeCornerOrEnd) {
    Annotation box = shape(AnnotationKind::Rectangle, {{50, 40}, {10, 10}});
    ASSERT_EQ(handles(box).size(), 4u);
    EXPECT_EQ(handleAt(box, {49, 11}, 3), 1); // top right
    // Dragging the top-right corner keeps the bottom-left one.
    moveHandle(box, 1, {80, 0}, false);
    const RectF r = spanned(box.points[0], box.points[1]);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.right(), 80);
    EXPECT_EQ(r.bottom(), 40);
    // With Shift the box becomes square on the larger side.
    moveHandle(box, 1, {30, 20}, true);
    const RectF square = spanned(box.points[0], box.points[1]);
    EXPECT_EQ(square.width, square.height);
    EXPECT_EQ(square.width, 20);

    Annotation line = shape(AnnotationKind::Arrow, {{0, 0}, {10, 10}});
    moveHandle(line, 0, {-50, 2}, true);
    expectNear(line.points[0], {-50, 10});
    expectNear(line.points[1], {10, 10});

    EXPECT_TRUE(handles(shape(AnnotationKind::Pen, {{0, 0}, {5, 5}})).empty());
}

TEST(AnnotationGeometry, EditsOfTheList) {
    AnnotationList list(3);
    list[0].kind = AnnotationKind::StepMarker;
    list[0].number = 4;
    list[1].kind = AnnotationKind::Line;
    list[2].kind = AnnotationKind::StepMarker;
    list[2].number = 2;
    EXPECT_EQ(nextStepNumber(list, 0), 5);
    EXPECT_EQ(nextStepNumber(list, 9), 10) << "after markers already drawn into the picture";
    EXPECT_EQ(nextStepNumber({}, 0), 1);

    const AnnotationList forward = broughtForward(list, 0);
    EXPECT_EQ(forward[0].kind, AnnotationKind::Line);
    EXPECT_EQ(forward[1].number, 4);
    EXPECT_EQ(broughtForward(list, 2), list) << "the topmost stays on top";
    const AnnotationList shorter = withoutAnnotation(list, 1);
    ASSERT_EQ(shorter.size(), 2u);
    EXPECT_EQ(shorter[1].number, 2);
}

TEST(AnnotationGeometry, ClicksWithoutADragLeaveNothing) {
    EXPECT_TRUE(isDegenerate(shape(AnnotationKind::Line, {{5, 5}, {6, 5}})));
    EXPECT_FALSE(isDegenerate(shape(AnnotationKind::Line, {{5, 5}, {9, 5}})));
    EXPECT_TRUE(isDegenerate(shape(AnnotationKind::Pen, {{5, 5}})));
    EXPECT_TRUE(isDegenerate(shape(AnnotationKind::Pixelate, {{5, 5}, {5.2, 30}})));
    EXPECT_FALSE(isDegenerate(shape(AnnotationKind::StepMarker, {{5, 5}})));
    EXPECT_TRUE(isDegenerate(shape(AnnotationKind::Text, {{5, 5}})));
}

} // namespace
} // namespace parvello::test
