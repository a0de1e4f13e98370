#pragma once

// One picture on one page, with margins, position, size and gamma, and the preview of that page
// drawn by the same placement rule.

#include "imaging/picture.h"
#include "imaging/result.h"
#include "output/printing/print_placement.h"

#include <QImage>
#include <QSize>

class QPrinter;

namespace parvello {

// The picture's size and resolution for the placement; `screenDpi` stands in for a picture
// that carries no resolution.
PrintPicture printPictureOf(const Picture& picture, int screenDpi);

// Refuses, with the reason, a layout that would print an empty or absurd page; prints nothing
// then.
Status printPicture(QPrinter& printer, const Picture& picture, const PrintLayout& layout,
                    int screenDpi);

// The printer's page scaled into a view of `view` pixels, white, with the picture placed on it
// and the margin frame drawn dashed by inverting the pixels under it. Null when the printer
// gives no page.
QImage renderPreview(QSize view, const QPrinter& printer, const Picture& picture,
                     const PrintLayout& layout, int screenDpi);

} // namespace parvello
