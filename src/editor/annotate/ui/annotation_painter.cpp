/*
 * Turns annotations into pixels through one shared drawing routine, used on a caller's painter and
 * on an image buffer. For flattening, the part of the picture the annotations can touch is copied
 * into a 32-bit buffer, painted there in list order, and copied back. A patch for one pixelated
 * area goes the same way, but stops after that annotation and leaves the picture as it was.
 * Pixelated areas read what lies under them, so the order of the list decides the result. Buffer
 * code works relative to an origin in the picture, while annotations keep picture coordinates
 * throughout.
 */
#include "editor/annotate/ui/annotation_painter.h"

#include "editor/annotate/annotation_geometry.h"
#include "editor/annotate/pixelate.h"
#include "imaging/ops/region.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <optional>

namespace parvello {

namespace {

// Measuring and drawing share these flags, so both break and place the lines alike. There is no
// word wrap: lines end where the text has a line break.
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;

QColor toQColor(Rgb c, int alpha = 255) {
    return QColor(c.r, c.g, c.b, alpha);
}

QPointF toQ(PointF p) {
    return {p.x, p.y};
}

QRectF toQ(const RectF& r) {
    return {r.x, r.y, r.width, r.height};
}

QPen strokePen(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Needs at least one point, which paintAnnotation makes sure of before calling.
void paintPath(QPainter& painter, const Annotation& a, const QPen& pen) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A path with a single point has no segment to stroke, so a click without movement is drawn as
    // a point, which the round cap turns into a dot as wide as the pen.
    if (a.points.size() == 1) {
        painter.drawPoint(toQ(a.points[0]));
        return;
    }
    // The points form one path with one stroke, so a translucent pen does not darken where
    // segments meet, as separate lines would.
    QPainterPath path(toQ(a.points[0]));
    for (std::size_t i = 1; i < a.points.size(); ++i)
        path.lineTo(toQ(a.points[i]));
    painter.drawPath(path);
}

void paintArrow(QPainter& painter, const Annotation& a) {
    const QPointF tail = toQ(a.points[0]);
    const QPointF head = toQ(a.points[1]);
    const QPointF d = head - tail;
    const double length = std::hypot(d.x(), d.y());
    // Tail and head on the same spot give no direction, and the division below would be by zero.
    if (length <= 0)
        return;
    // u points along the arrow and n across it, both of length 1. From (0,0) to (10,0), u is (1,0)
    // and n is (0,1).
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    // The head is at most as long as the arrow. A head of 20 on an arrow of 12 shrinks to 12: its
    // base falls on the tail, the triangle is 12 broad, and the line ends 6 from the tail.
    const double headLength = std::min(arrowHeadLength(a), length);
    const QPointF base = head - u * headLength;
    // The line stops inside the head, so a broad line does not show past its point.
    painter.setPen(QPen(toQColor(a.colour), a.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawLine(tail, base + u * (headLength / 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(a.colour));
    const QPointF triangle[] = {head, base + n * (headLength / 2), base - n * (headLength / 2)};
    painter.drawPolygon(triangle, 3);
}

void paintText(QPainter& painter, const Annotation& a) {
    const QRectF box = toQ(textBoxRect(a));
    if (a.textBox) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(a.boxColour));
        painter.drawRect(box);
    }
    // The same margin comes off all four sides, so the text starts inside the box whether or not
    // the box is filled.
    const double margin = textMargin(a);
    painter.setFont(annotationFont(a.fontFamily, a.fontSize));
    painter.setPen(toQColor(a.colour));
    painter.drawText(box.adjusted(margin, margin, -margin, -margin), TextFlags,
                     QString::fromStdString(a.text));
}

void paintStepMarker(QPainter& painter, const Annotation& a) {
    const double r = stepMarkerRadius(a);
    const QPointF centre = toQ(a.points[0]);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(a.colour));
    painter.drawEllipse(centre, r, r);
    painter.setFont(annotationFont(a.fontFamily, a.fontSize, true));
    painter.setPen(toQColor(contrasting(a.colour)));
    // The number is centred in the square around the circle, which has sides of 2r.
    painter.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
                     QString::number(a.number));
}

// The casts drop the fraction towards zero: 12.7 becomes 12, and -0.5 becomes 0.
PixelRect pixelRect(const RectF& r) {
    return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
            static_cast<int>(r.height)};
}

// Pixelates part of a 32-bit image with the same blocks as the picture would get.
void pixelateImage(QImage& image, const PixelRect& area, int blockSize) {
    const auto part = clipToPicture(area, image.width(), image.height());
    if (!part)
        return;
    // pixelate works on a Picture, so the part is copied to three bytes per pixel and back again
    // afterwards.
    Picture pixels(part->width, part->height);
    for (int y = 0; y < part->height; ++y) {
        const auto* from =
            reinterpret_cast<const QRgb*>(image.constScanLine(part->y + y)) + part->x;
        std::uint8_t* to = pixels.row(y);
        for (int x = 0; x < part->width; ++x, to += 3) {
            to[0] = static_cast<std::uint8_t>(qRed(from[x]));
            to[1] = static_cast<std::uint8_t>(qGreen(from[x]));
            to[2] = static_cast<std::uint8_t>(qBlue(from[x]));
        }
    }
    // The area is passed at its full size, moved to the copy's coordinates but not cut to it. An
    // area starting at x = -5 is clipped to a part starting at 0, yet goes in as -5, so pixelate
    // is told where the area really begins.
    pixelate(pixels, PixelRect{area.x - part->x, area.y - part->y, area.width, area.height},
             blockSize);
    for (int y = 0; y < part->height; ++y) {
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(part->y + y)) + part->x;
        const std::uint8_t* from = pixels.row(y);
        for (int x = 0; x < part->width; ++x, from += 3)
            to[x] = qRgb(from[0], from[1], from[2]);
    }
}

// Paints the first `count` annotations into a 32-bit image that holds the picture's pixels from
// `origin` on; annotations that miss the image are skipped, since stroking costs the same whether
// or not anything lands.
void paintAll(QImage& image, const AnnotationList& annotations, std::size_t count, QPoint origin) {
    QPainter painter(&image);
    // Beginning to paint resets the painter's state, so the hints and the shift by the origin have
    // to be set again after each pixelated area.
    const auto prepare = [&] {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(-origin);
    };
    prepare();
    const RectF target{static_cast<double>(origin.x()), static_cast<double>(origin.y()),
                       static_cast<double>(image.width()), static_cast<double>(image.height())};
    for (std::size_t i = 0; i < count; ++i) {
        const Annotation& a = annotations[i];
        const RectF extent = bounds(a);
        // Both rectangles are in picture coordinates. One that just touches the image's edge is
        // still painted.
        if (extent.right() < target.x || extent.x > target.right() || extent.bottom() < target.y ||
            extent.y > target.bottom())
            continue;
        if (a.kind != AnnotationKind::Pixelate) {
            paintAnnotation(painter, a);
            continue;
        }
        // The blocks take the mean of what has been drawn so far: that must be in the pixels.
        painter.end();
        // pixelateImage writes straight to the image, past the painter's translation, so the
        // origin is subtracted by hand: with an origin of (100,50), an area at (120,70) lands at
        // (20,20).
        PixelRect area = pixelRect(pixelateArea(a));
        area.x -= origin.x();
        area.y -= origin.y();
        pixelateImage(image, area, a.blockSize);
        painter.begin(&image);
        prepare();
    }
}

// The part of the picture the annotations can touch.
std::optional<PixelRect> touchedPart(const Picture& picture, const AnnotationList& annotations) {
    // Starting from inverted infinities lets the first annotation set all four edges. With an
    // empty list left stays greater than right, and there is no part.
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const Annotation& a : annotations) {
        const RectF r = bounds(a);
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    if (left > right)
        return std::nullopt;
    // Spare pixels on each side leave room for smoothed edges. Bounds from 10.4 to 20.2 give x0 =
    // 9 and a width of 21 + 2 - 9 = 14, which is pixels 9 to 22.
    const int x0 = static_cast<int>(std::floor(left)) - 1;
    const int y0 = static_cast<int>(std::floor(top)) - 1;
    return clipToPicture(PixelRect{x0, y0, static_cast<int>(std::ceil(right)) + 2 - x0,
                                   static_cast<int>(std::ceil(bottom)) + 2 - y0},
                         picture.width(), picture.height());
}

// Copies part of a 24-bit picture into a 32-bit image (the raster engine paints these about
// twice as fast), reusing the image's memory when it has the size already.
void toImage(const Picture& picture, const PixelRect& part, QImage& image) {
    // Old contents need no clearing, since the loop overwrites every pixel.
    if (image.size() != QSize(part.width, part.height) || image.format() != QImage::Format_RGB32)
        image = QImage(part.width, part.height, QImage::Format_RGB32);
    for (int y = 0; y < part.height; ++y) {
        // Three bytes per pixel are assumed, so a black-and-white picture must be converted before
        // it comes here.
        const std::uint8_t* from = picture.row(part.y + y) + 3 * part.x;
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < part.width; ++x, from += 3)
            to[x] = qRgb(from[0], from[1], from[2]);
    }
}

// The reverse of toImage: the image's row 0 belongs to the picture's row part.y, so the same part
// must be given to both.
void fromImage(const QImage& image, const PixelRect& part, Picture& picture) {
    for (int y = 0; y < part.height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* to = picture.row(part.y + y) + 3 * part.x;
        for (int x = 0; x < part.width; ++x, to += 3) {
            to[0] = static_cast<std::uint8_t>(qRed(from[x]));
            to[1] = static_cast<std::uint8_t>(qGreen(from[x]));
            to[2] = static_cast<std::uint8_t>(qBlue(from[x]));
        }
    }
}

} // namespace

QFont annotationFont(const std::string& family, int pixelSize, bool bold) {
    QFont font(QString::fromStdString(family));
    // Qt does not accept a pixel size of zero or less, so such sizes become 1.
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(bold);
    // Hinting would fit the glyphs to the screen's pixels at each zoom differently; without it
    // the text has one layout at every zoom and in the flattened picture.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QSizeF measureText(const QString& text, const std::string& family, int pixelSize) {
    const QFontMetricsF metrics(annotationFont(family, pixelSize));
    // The rectangle is so large that it sets no practical limit; the result is the extent of the
    // lines themselves.
    return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), TextFlags, text).size();
}

// Painting does not measure, so this has to run again after the text, font family or font size
// changes. Sizes are rounded up to whole pixels, 41.2 to 42, so the text is not given less room
// than it needs.
void measure(Annotation& a) {
    const QSizeF size = measureText(QString::fromStdString(a.text), a.fontFamily, a.fontSize);
    a.textWidth = std::ceil(size.width());
    a.textHeight = std::ceil(size.height());
}

Rgb contrasting(Rgb c) {
    // The weights add up to 1000, so luma stays within 0 to 255. Pure green gives 149 and gets
    // white; pure yellow gives 225 and gets black.
    const int luma = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
    return luma >= 150 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

// Too few points for a kind means nothing is drawn. The painter's pen, brush and font are left
// changed, so callers should not count on their earlier values.
void paintAnnotation(QPainter& painter, const Annotation& a) {
    if (a.points.empty())
        return;
    switch (a.kind) {
    case AnnotationKind::Arrow:
        if (a.points.size() == 2)
            paintArrow(painter, a);
        break;
    case AnnotationKind::Line:
    case AnnotationKind::Pen:
        paintPath(painter, a, strokePen(toQColor(a.colour), a.width));
        break;
    case AnnotationKind::Highlighter:
        paintPath(painter, a,
                  strokePen(toQColor(a.colour, HighlighterAlpha), a.width * HighlighterBreadth));
        break;
    case AnnotationKind::Rectangle:
    case AnnotationKind::Ellipse: {
        if (a.points.size() < 2)
            break;
        // Square caps and mitred joins keep a rectangle's corners sharp, where strokePen would
        // round them.
        painter.setPen(
            QPen(toQColor(a.colour), a.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        const QRectF r = toQ(spanned(a.points[0], a.points[1]));
        if (a.kind == AnnotationKind::Rectangle)
            painter.drawRect(r);
        else
            painter.drawEllipse(r);
        break;
    }
    case AnnotationKind::Text:
        paintText(painter, a);
        break;
    case AnnotationKind::StepMarker:
        paintStepMarker(painter, a);
        break;
    case AnnotationKind::Pixelate:
        break;
    }
}

void AnnotationFlattener::operator()(Picture& picture, const AnnotationList& annotations) {
    if (annotations.empty() || picture.isNull())
        return;
    // This must come before the copying, which reads and writes three bytes per pixel.
    if (picture.isMono())
        picture = picture.toRgb24();
    const auto part = touchedPart(picture, annotations);
    if (!part)
        return;
    toImage(picture, *part, m_buffer);
    paintAll(m_buffer, annotations, annotations.size(), QPoint(part->x, part->y));
    fromImage(m_buffer, *part, picture);
}

void flattenInto(Picture& picture, const AnnotationList& annotations) {
    AnnotationFlattener flatten;
    flatten(picture, annotations);
}

QImage pixelatedPatch(const Picture& picture, const AnnotationList& annotations, std::size_t index,
                      QPoint& origin) {
    // An index past the end throws from at(). When the area misses the picture, origin is left
    // unchanged.
    const PixelRect wanted = pixelRect(pixelateArea(annotations.at(index)));
    const auto part = clipToPicture(wanted, picture.width(), picture.height());
    if (!part)
        return {};
    // For a black-and-white picture just the wanted part is converted, not the whole picture. That
    // copy starts at (0,0), hence the different rectangle given to toImage.
    const Picture rgb = picture.isMono() ? copyRegion(picture, *part).toRgb24() : Picture();
    QImage image;
    if (picture.isMono())
        toImage(rgb, PixelRect{0, 0, part->width, part->height}, image);
    else
        toImage(picture, *part, image);
    origin = QPoint(part->x, part->y);
    // The annotations before it, then this one's blocks, drawn into the patch alone.
    paintAll(image, annotations, index + 1, origin);
    return image;
}

} // namespace parvello
