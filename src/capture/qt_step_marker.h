#pragma once

// Where a step's click was: a ring round the press point with the step's number in a badge
// beside it, drawn into the picture. Its size is given for the slide the picture becomes, so
// that it is as clearly visible on a shrunk desktop as on a small window.

#include "imaging/picture.h"
#include "platform/screen_geometry.h"

namespace parvello {

// The ring's radius and line on the slide, in slide pixels.
inline constexpr double StepMarkerRadius = 18;
inline constexpr double StepMarkerLine = 4;

// `scale` is how much the picture will be shrunk (1 for not at all). Safe on any thread.
void drawStepMarker(Picture& picture, ScreenPoint at, int number, Rgb colour, double scale);

} // namespace parvello
