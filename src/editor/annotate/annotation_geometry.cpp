/*
 * Computes where annotations lie, which one a point touches and how dragging reshapes them, in
 * unrounded picture coordinates. Picking goes through annotationAt, which tests the list from the
 * top down with a distance or area check suited to the kind. Resizing goes through handles:
 * handleAt finds an index in that list and moveHandle rebuilds the same list to know which point
 * stays fixed, so the order of the handles ties the two together. Text can only be picked properly
 * once its laid-out size has been stored in the annotation.
 */
#include "editor/annotate/annotation_geometry.h"

#include <algorithm>
#include <cmath>

namespace parvello {

namespace {

// Projects p onto the line and clamps the result to the segment, so beyond an end the distance is
// to that end. For a segment from (0, 0) to (10, 0), the point (13, 4) gives t = 1.3, clamped to
// 1, and a distance of 5. A segment of no length keeps t = 0 and measures to a, avoiding a
// division by zero.
double distanceToSegment(PointF p, PointF a, PointF b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToPath(PointF p, const std::vector<PointF>& points) {
    if (points.empty())
        return INFINITY;
    if (points.size() == 1)
        return std::hypot(p.x - points[0].x, p.y - points[0].y);
    double best = INFINITY;
    for (std::size_t i = 1; i < points.size(); ++i)
        best = std::min(best, distanceToSegment(p, points[i - 1], points[i]));
    return best;
}

RectF grown(RectF r, double by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

RectF pathBounds(const std::vector<PointF>& points) {
    if (points.empty())
        return {};
    double left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const PointF& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

// Rectangles, ellipses and pixelated areas must have two points here, the other kinds at least one
// where they read points[0].
bool hits(const Annotation& a, PointF p, double tolerance) {
    const double reach = tolerance + a.width / 2;
    switch (a.kind) {
    case AnnotationKind::Arrow:
    case AnnotationKind::Line:
    case AnnotationKind::Pen:
        return distanceToPath(p, a.points) <= reach;
    case AnnotationKind::Highlighter:
        return distanceToPath(p, a.points) <= tolerance + a.width * HighlighterBreadth / 2;
    case AnnotationKind::Rectangle: {
        const RectF r = spanned(a.points[0], a.points[1]);
        // A hit lies in the grown rectangle but not in the shrunken one. With a reach of 5, a 100
        // × 60 frame is hit up to 5 pixels on either side of its outline; a 100 × 10 frame has no
        // inside left to exclude and is hit all over.
        return grown(r, reach).contains(p) &&
               !(r.width > 2 * reach && r.height > 2 * reach && grown(r, -reach).contains(p));
    }
    case AnnotationKind::Ellipse: {
        const RectF r = spanned(a.points[0], a.points[1]);
        const double rx = r.width / 2, ry = r.height / 2;
        // An ellipse thinner than the reach has no hollow middle worth testing, and this also
        // keeps tiny radii out of the divisions below.
        if (rx < reach || ry < reach)
            return grown(r, reach).contains(p);
        const double nx = (p.x - (r.x + rx)) / rx;
        const double ny = (p.y - (r.y + ry)) / ry;
        // In units of the radii the outline lies at distance 1, and the smaller radius turns the
        // deviation back into pixels. This is an approximation, generous along the longer axis:
        // with radii 100 and 50, a point 108 right of the centre counts as 0.08 × 50 = 4 pixels
        // off, not 8.
        return std::abs(std::hypot(nx, ny) - 1) * std::min(rx, ry) <= reach;
    }
    case AnnotationKind::Text:
        return grown(textBoxRect(a), tolerance).contains(p);
    case AnnotationKind::StepMarker:
        return std::hypot(p.x - a.points[0].x, p.y - a.points[0].y) <=
               stepMarkerRadius(a) + tolerance;
    case AnnotationKind::Pixelate:
        return grown(pixelateArea(a), tolerance).contains(p);
    }
    return false;
}

bool isBox(AnnotationKind kind) {
    return kind == AnnotationKind::Rectangle || kind == AnnotationKind::Ellipse ||
           kind == AnnotationKind::Pixelate;
}

} // namespace

RectF spanned(PointF a, PointF b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    return {left, top, std::max(a.x, b.x) - left, std::max(a.y, b.y) - top};
}

RectF pixelateArea(const Annotation& a) {
    const RectF r = spanned(a.points[0], a.points[1]);
    const double left = std::round(r.x), top = std::round(r.y);
    return {left, top, std::round(r.right()) - left, std::round(r.bottom()) - top};
}

double textMargin(const Annotation& a) {
    return std::ceil(a.fontSize * 0.25);
}

// Until the text has been laid out its size is zero and the box is only margins: 10 × 10 for a
// font size of 20.
RectF textBoxRect(const Annotation& a) {
    const double margin = textMargin(a);
    return {a.points[0].x, a.points[0].y, a.textWidth + 2 * margin, a.textHeight + 2 * margin};
}

// The minimum keeps heads visible on thin lines: width 2 gives 10, width 3 gives 12.
double arrowHeadLength(const Annotation& a) {
    return std::max(10.0, a.width * 4);
}

double stepMarkerRadius(const Annotation& a) {
    return a.fontSize * 0.85;
}

RectF bounds(const Annotation& a) {
    if (a.points.empty())
        return {};
    switch (a.kind) {
    case AnnotationKind::Arrow:
        // The head is broader than the line; its corners reach this far beyond the line's ends.
        return grown(pathBounds(a.points), arrowHeadLength(a) + a.width);
    case AnnotationKind::Line:
    case AnnotationKind::Pen:
    case AnnotationKind::Rectangle:
    case AnnotationKind::Ellipse:
        return grown(pathBounds(a.points), a.width / 2 + 1);
    case AnnotationKind::Highlighter:
        return grown(pathBounds(a.points), a.width * HighlighterBreadth / 2 + 1);
    case AnnotationKind::Text:
        return grown(textBoxRect(a), 1);
    case AnnotationKind::StepMarker: {
        const double r = stepMarkerRadius(a) + 1;
        return {a.points[0].x - r, a.points[0].y - r, 2 * r, 2 * r};
    }
    case AnnotationKind::Pixelate:
        return pixelateArea(a);
    }
    return {};
}

std::optional<std::size_t> annotationAt(const AnnotationList& list, PointF point,
                                        double tolerance) {
    // Later annotations are drawn on top, so the search runs backwards. Comparing before the
    // decrement takes effect ends the loop at zero and handles an empty list without wrapping the
    // unsigned index.
    for (std::size_t i = list.size(); i-- > 0;)
        if (!list[i].points.empty() && hits(list[i], point, tolerance))
            return i;
    return std::nullopt;
}

std::vector<PointF> handles(const Annotation& a) {
    if ((a.kind == AnnotationKind::Arrow || a.kind == AnnotationKind::Line) && a.points.size() == 2)
        return a.points;
    if (isBox(a.kind) && a.points.size() == 2) {
        const RectF r = spanned(a.points[0], a.points[1]);
        // Clockwise from the top left, whichever way the box was drawn. moveHandle relies on this
        // order to find the opposite corner.
        return {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
    }
    return {};
}

std::optional<int> handleAt(const Annotation& a, PointF point, double tolerance) {
    const std::vector<PointF> all = handles(a);
    // The reach is a square around each handle. Where handles of a small box overlap, the first in
    // the list wins.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (std::abs(point.x - all[i].x) <= tolerance && std::abs(point.y - all[i].y) <= tolerance)
            return static_cast<int>(i);
    return std::nullopt;
}

void moveHandle(Annotation& a, int index, PointF to, bool constrained) {
    const std::vector<PointF> all = handles(a);
    if (index < 0 || index >= static_cast<int>(all.size()))
        return;
    if (a.kind == AnnotationKind::Arrow || a.kind == AnnotationKind::Line) {
        const PointF fixed = a.points[1 - index];
        a.points[index] = constrained ? snapTo45(fixed, to) : to;
        return;
    }
    // Two places on in the clockwise order is the opposite corner: 0 pairs with 2, 1 with 3.
    const PointF fixed = all[(index + 2) % 4];
    // Both points are replaced, the fixed corner first. Once a corner is dragged past the fixed
    // one its index changes: the top left dragged beyond the bottom right becomes handle 2.
    a.points = {fixed, constrained ? squareCorner(fixed, to) : to};
}

void moveBy(Annotation& a, double dx, double dy) {
    for (PointF& p : a.points) {
        p.x += dx;
        p.y += dy;
    }
}

// From (0, 0), the point (10, 8) lies at about 39 degrees and snaps to 45; its projection is about
// 12.73 long and ends at (9, 9). The point (10, 3) snaps to 0 degrees and ends at (10, 0). If both
// points are equal, the result is the starting point.
PointF snapTo45(PointF from, PointF to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double step = M_PI / 4;
    const double angle = std::round(std::atan2(dy, dx) / step) * step;
    const double ux = std::cos(angle), uy = std::sin(angle);
    // The projection onto the chosen direction, so the end stays near the pointer.
    const double length = dx * ux + dy * uy;
    // Exact zeros and equal sides, free of the sine's rounding.
    const auto clean = [](double v) { return std::abs(v) < 1e-9 ? 0.0 : v; };
    const double cx = clean(ux), cy = clean(uy);
    const double diagonal = std::abs(cx) > 0 && std::abs(cy) > 0 ? length / std::sqrt(2.0) : 0;
    if (diagonal != 0)
        return {from.x + std::copysign(diagonal, cx), from.y + std::copysign(diagonal, cy)};
    return {from.x + cx * length, from.y + cy * length};
}

PointF squareCorner(PointF from, PointF to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double side = std::max(std::abs(dx), std::abs(dy));
    // The signs keep the box on the side the pointer is on: from (0, 0), (-10, 4) becomes (-10,
    // 10). A difference of zero counts as positive.
    return {from.x + std::copysign(side, dx), from.y + std::copysign(side, dy)};
}

bool isDegenerate(const Annotation& a) {
    switch (a.kind) {
    case AnnotationKind::Text:
        return a.text.empty() || a.points.empty();
    case AnnotationKind::StepMarker:
        return a.points.empty();
    case AnnotationKind::Pen:
    case AnnotationKind::Highlighter:
        return a.points.size() < 2;
    case AnnotationKind::Pixelate: {
        if (a.points.size() < 2)
            return true;
        // Measured after rounding, so a drag from 10.1 to 10.4 covers no whole pixel and is
        // dropped.
        const RectF r = pixelateArea(a);
        return r.width < 1 || r.height < 1;
    }
    default: {
        if (a.points.size() < 2)
            return true;
        // For boxes this is the diagonal, so a rectangle of no width but 5 pixels tall is kept.
        return std::hypot(a.points[1].x - a.points[0].x, a.points[1].y - a.points[0].y) < 2;
    }
    }
}

} // namespace parvello
