#pragma once

// Draws annotations with QPainter in picture pixels: on the view at any zoom, and into the
// picture itself when they are flattened, with the same calls, so the picture gets what was
// shown.

#include "editor/annotate/annotation.h"

#include <QFont>
#include <QImage>
#include <QSizeF>

class QPainter;

namespace parvello {

QFont annotationFont(const std::string& family, int pixelSize, bool bold = false);
// The size of a text's lines in its font, without the box's margin.
QSizeF measureText(const QString& text, const std::string& family, int pixelSize);
// Sets the text's measured size from its text and font.
void measure(Annotation& annotation);
// Readable on `colour`: black or white.
Rgb contrasting(Rgb colour);

// Every kind but Pixelate, which works on pixels below it (see pixelatedPatch).
void paintAnnotation(QPainter& painter, const Annotation& annotation);

// Draws the annotations into the picture in order, a pixelated area taking the mean of what is
// below it by then. A black-and-white picture becomes 24-bit first. Only the part of the picture
// the annotations touch is worked on, in a buffer kept for the next time.
class AnnotationFlattener {
public:
    void operator()(Picture& picture, const AnnotationList& annotations);

private:
    QImage m_buffer;
};

// The same with a buffer of its own.
void flattenInto(Picture& picture, const AnnotationList& annotations);

// What the pixelated area of annotations[index] will look like once flattened: the picture under
// it with the annotations before it drawn, in blocks. `origin` receives where it goes in the
// picture; the image is null when the area lies outside the picture.
QImage pixelatedPatch(const Picture& picture, const AnnotationList& annotations, std::size_t index,
                      QPoint& origin);

} // namespace parvello
