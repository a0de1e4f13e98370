#include "editor/annotate/ui/annotation_painter.h"

#include "editor/annotate/annotation_geometry.h"
#include "editor/annotate/pixelate.h"
#include "imaging/ops/region.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace parvello {

namespace {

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

void paintPath(QPainter& painter, const Annotation& a, const QPen& pen) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (a.points.size() == 1) {
        painter.drawPoint(toQ(a.points[0]));
        return;
    }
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
    if (length <= 0)
        return;
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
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
    painter.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
                     QString::number(a.number));
}

void paintAll(QImage& image, Picture& picture, const AnnotationList& annotations, std::size_t count,
              QPoint origin) {
    QPainter painter(&image);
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
        // Stroking costs the same whether or not the result lands in the image.
        const RectF extent = bounds(a);
        if (extent.right() < target.x || extent.x > target.right() || extent.bottom() < target.y ||
            extent.y > target.bottom())
            continue;
        if (a.kind != AnnotationKind::Pixelate) {
            paintAnnotation(painter, a);
            continue;
        }
        // The blocks take the mean of what has been drawn so far: that must be in the pixels.
        painter.end();
        const RectF area = pixelateArea(a);
        pixelate(picture,
                 PixelRect{static_cast<int>(area.x) - origin.x(),
                           static_cast<int>(area.y) - origin.y(), static_cast<int>(area.width),
                           static_cast<int>(area.height)},
                 a.blockSize);
        painter.begin(&image);
        prepare();
    }
}

// A QImage writing straight into the picture's pixels.
QImage writableView(Picture& picture) {
    return QImage(picture.row(0), picture.width(), picture.height(),
                  static_cast<qsizetype>(picture.stride()), QImage::Format_RGB888);
}

} // namespace

QFont annotationFont(const std::string& family, int pixelSize, bool bold) {
    QFont font(QString::fromStdString(family));
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(bold);
    // Hinting would fit the glyphs to the screen's pixels at each zoom differently; without it
    // the text has one layout at every zoom and in the flattened picture.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QSizeF measureText(const QString& text, const std::string& family, int pixelSize) {
    const QFontMetricsF metrics(annotationFont(family, pixelSize));
    return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), TextFlags, text).size();
}

void measure(Annotation& a) {
    const QSizeF size = measureText(QString::fromStdString(a.text), a.fontFamily, a.fontSize);
    a.textWidth = std::ceil(size.width());
    a.textHeight = std::ceil(size.height());
}

Rgb contrasting(Rgb c) {
    const int luma = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
    return luma >= 150 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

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

void flattenInto(Picture& picture, const AnnotationList& annotations) {
    if (annotations.empty() || picture.isNull())
        return;
    if (picture.isMono())
        picture = picture.toRgb24();
    QImage image = writableView(picture);
    paintAll(image, picture, annotations, annotations.size(), QPoint(0, 0));
}

QImage pixelatedPatch(const Picture& picture, const AnnotationList& annotations, std::size_t index,
                      QPoint& origin) {
    const RectF area = pixelateArea(annotations.at(index));
    const PixelRect wanted{static_cast<int>(area.x), static_cast<int>(area.y),
                           static_cast<int>(area.width), static_cast<int>(area.height)};
    const auto part = clipToPicture(wanted, picture.width(), picture.height());
    if (!part)
        return {};
    Picture patch = copyRegion(picture, *part);
    if (patch.isMono())
        patch = patch.toRgb24();
    origin = QPoint(part->x, part->y);
    QImage image = writableView(patch);
    // The annotations before it, then this one's blocks, drawn into the patch alone.
    paintAll(image, patch, annotations, index + 1, origin);
    return image.copy();
}

} // namespace parvello
