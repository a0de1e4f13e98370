/*
 * Paints the annotation icons into small transparent pixmaps. drawnIcon sets up the pixmap and
 * painter, runs a drawing callback and wraps the result. Most tool icons come from throwaway
 * annotations that sample builds and paintAnnotation draws, so they change along with the look of
 * real annotations; the picker, the letter and the pixel blocks are drawn directly. QPixmap needs
 * a running GUI application, so no icon can be made before there is one.
 */
#include "editor/annotate/ui/annotate_icons.h"

#include "editor/annotate/ui/annotation_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace parvello {

namespace {

// Many coordinates below are plain numbers laid out for a square of 24, so changing this value
// alone would not rescale the drawings.
constexpr int Side = 24;
constexpr Rgb Ink{40, 40, 40};
constexpr Rgb Red{220, 30, 30};

// Fills in four fields and leaves the others at their defaults; a kind that needs more, such as
// the step marker, sets it afterwards.
Annotation sample(AnnotationKind kind, std::vector<PointF> points, Rgb colour, double width) {
    Annotation a;
    a.kind = kind;
    a.points = std::move(points);
    a.colour = colour;
    a.width = width;
    return a;
}

void drawPicker(QPainter& p) {
    QPainterPath arrow;
    arrow.moveTo(6, 3);
    arrow.lineTo(6, 19);
    arrow.lineTo(10, 15);
    arrow.lineTo(13, 21);
    arrow.lineTo(15.5, 20);
    arrow.lineTo(12.5, 14);
    arrow.lineTo(18, 14);
    // Closing the path draws the last edge, from (18, 14) back to the tip at (6, 3).
    arrow.closeSubpath();
    p.setPen(QPen(QColor(Ink.r, Ink.g, Ink.b), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

void drawPixelated(QPainter& p) {
    const QColor colours[] = {QColor(90, 120, 200), QColor(170, 190, 230), QColor(60, 80, 140),
                              QColor(200, 210, 240)};
    // The nine tiles of 6 pixels fill 3 to 20 both ways. The index runs 0 1 2, then 2 3 0, then 0
    // 1 2, so tiles that share an edge differ in colour.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            p.fillRect(QRect(3 + 6 * x, 3 + 6 * y, 6, 6), colours[(x + 2 * y) % 4]);
}

// A square icon on a transparent ground, drawn smoothly by `draw`.
template <typename Draw> QIcon drawnIcon(const Draw& draw) {
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
    // Painting has to end before the icon takes the pixmap.
    p.end();
    return QIcon(pixmap);
}

// A tool as its icon shows it: a kind drawn by the code that draws annotations, or the picker.
void drawTool(QPainter& p, std::optional<AnnotationKind> kind) {
    if (!kind) {
        drawPicker(p);
    } else {
        switch (*kind) {
        case AnnotationKind::Arrow:
            paintAnnotation(p, sample(*kind, {{3, 21}, {21, 3}}, Red, 2.5));
            break;
        case AnnotationKind::Line:
            paintAnnotation(p, sample(*kind, {{3, 21}, {21, 3}}, Ink, 2));
            break;
        case AnnotationKind::Rectangle:
            paintAnnotation(p, sample(*kind, {{3, 5}, {21, 19}}, Red, 2));
            break;
        case AnnotationKind::Ellipse:
            paintAnnotation(p, sample(*kind, {{2, 5}, {22, 19}}, Red, 2));
            break;
        case AnnotationKind::Pen:
            paintAnnotation(p,
                            sample(*kind, {{3, 16}, {7, 8}, {11, 15}, {15, 7}, {21, 12}}, Ink, 2));
            break;
        case AnnotationKind::Highlighter:
            paintAnnotation(p, sample(*kind, {{3, 12}, {21, 12}}, Rgb{250, 220, 0}, 2.5));
            // Drawn second so that the thin dark line shows over the marker stroke.
            paintAnnotation(p, sample(AnnotationKind::Line, {{5, 12}, {19, 12}}, Ink, 1));
            break;
        case AnnotationKind::Text:
            p.setFont(annotationFont("DejaVu Serif", 20, true));
            p.setPen(QColor(Ink.r, Ink.g, Ink.b));
            p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, QStringLiteral("T"));
            break;
        case AnnotationKind::StepMarker: {
            // The single point is the middle of the 24-pixel square. Number and font are set by
            // hand because sample does not touch them.
            Annotation m = sample(*kind, {{12, 12}}, Red, 1);
            m.number = 1;
            m.fontFamily = "DejaVu Sans";
            m.fontSize = 12;
            paintAnnotation(p, m);
            break;
        }
        // There is no picture here to take blocks from, so a fixed pattern stands for the result.
        case AnnotationKind::Pixelate:
            drawPixelated(p);
            break;
        }
    }
}

} // namespace

QIcon annotateIcon(std::optional<AnnotationKind> kind) {
    return drawnIcon([kind](QPainter& p) { drawTool(p, kind); });
}

QIcon colourIcon(Rgb colour) {
    return drawnIcon([colour](QPainter& p) {
        // Smoothing is off to keep the edges sharp. A one-pixel outline adds a pixel to the
        // rectangle's 17, so the square covers pixels 3 to 20 and leaves 3 free on each side.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(Ink.r, Ink.g, Ink.b));
        p.setBrush(QColor(colour.r, colour.g, colour.b));
        p.drawRect(QRect(3, 3, Side - 7, Side - 7));
    });
}

QIcon textBoxIcon() {
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(Ink.r, Ink.g, Ink.b), 1));
        p.setBrush(QColor(255, 236, 150));
        // The half-pixel offsets centre the one-pixel pen on whole pixels: a line at 2.5 covers 2
        // to 3.
        p.drawRoundedRect(QRectF(2.5, 3.5, Side - 5, Side - 7), 2, 2);
        p.setFont(annotationFont("DejaVu Serif", 15, true));
        p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, QStringLiteral("T"));
    });
}

QIcon flattenIcon() {
    return drawnIcon([](QPainter& p) {
        // The picture, and a red shape above it with an arrow pressing it down.
        p.setPen(QPen(QColor(Ink.r, Ink.g, Ink.b), 1));
        p.setBrush(QColor(170, 190, 230));
        p.drawRect(QRectF(2.5, 14.5, Side - 5, 7));
        paintAnnotation(p, sample(AnnotationKind::Rectangle, {{7, 16}, {17, 20}}, Red, 1.5));
        // The arrow ends at 13, just above the picture's edge at 14.5.
        paintAnnotation(p, sample(AnnotationKind::Arrow, {{12, 1}, {12, 13}}, Ink, 1.8));
    });
}

} // namespace parvello
