#pragma once

// Settings-file colours on screen. The button face is the desktop's own, so "Automatic" matches
// the window around it; every other colour is what the settings value says.

#include "settings/colour.h"

#include <QColor>

namespace parvello {

QColor displayColour(Colour colour);
// A plain colour value ($00BBGGRR) for a colour chosen on screen.
Colour colourFromQColor(const QColor& colour);
Rgb toRgb(const QColor& colour);

} // namespace parvello
