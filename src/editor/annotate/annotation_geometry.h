#pragma once

// Where annotations are: their extent, what lies under the pointer, their handles, and the
// Shift-key constraints applied while they are drawn or resized.

#include "editor/annotate/annotation.h"

#include <optional>

namespace parvello {

struct RectF {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool contains(PointF p) const {
        return p.x >= x && p.x <= right() && p.y >= y && p.y <= bottom();
    }
};

// The rectangle spanned by two corners in any order.
RectF spanned(PointF a, PointF b);
// The area a pixelation covers, in whole pixels.
RectF pixelateArea(const Annotation& annotation);
// The text's box including its margin.
RectF textBoxRect(const Annotation& annotation);
double textMargin(const Annotation& annotation);
double stepMarkerRadius(const Annotation& annotation);
// The length of an arrow's head along its line; the head is as broad as it is long.
double arrowHeadLength(const Annotation& annotation);
// Everything the annotation may paint on, line width included.
RectF bounds(const Annotation& annotation);

// The topmost annotation within `tolerance` of the point (a line's stroke, a frame's outline, the
// inside of text, markers and pixelated areas), or nothing.
std::optional<std::size_t> annotationAt(const AnnotationList& list, PointF point, double tolerance);

// The points that resize an annotation when dragged: a line's two ends, a box's four corners.
// Freehand paths, text and markers have none and are only moved.
std::vector<PointF> handles(const Annotation& annotation);
std::optional<int> handleAt(const Annotation& annotation, PointF point, double tolerance);
// Drags handle `index` to `to`; with `constrained`, lines keep 45-degree steps and boxes stay
// square, measured from the fixed end or corner.
void moveHandle(Annotation& annotation, int index, PointF to, bool constrained);
void moveBy(Annotation& annotation, double dx, double dy);

// `to` moved so that the line from `from` runs at a multiple of 45 degrees, keeping its length
// along that direction.
PointF snapTo45(PointF from, PointF to);
// `to` moved so that the box from `from` is square, its side the larger of the two.
PointF squareCorner(PointF from, PointF to);

// Whether the annotation is too small to keep (a click without a drag).
bool isDegenerate(const Annotation& annotation);

} // namespace parvello
