#pragma once

// Drawing part of a picture scaled with one of the resampling filters, for views that show a
// zoomed picture smoothed the way the user chose.

#include "imaging/ops/resample.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace parvello {

// Draws the part `from` (image pixels) of a 24-bit image into `target` (painter coordinates),
// scaled with `filter`. A margin of the filter's reach around the part is read as well, so parts
// painted one at a time (a scrolled strip, an exposed corner) meet without seams.
void drawFiltered(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& from,
                  ResampleFilter filter);

} // namespace parvello
