#pragma once

// The caption bar under a slide in an exported show: a raised panel across the bar with the
// label in bold 13-pixel type in its middle, as the show player's label panel draws it. Text is
// laid out by Pango, so every script, right-to-left text and emoji come out as on screen; a
// label too long for the bar ends in an ellipsis, and line breaks show as spaces.

#include "imaging/picture.h"

#include <string_view>

namespace parvello {

// Draws the bar over rows `top` to `top + height` of the 24-bit canvas.
void drawCaptionBar(Picture& canvas, int top, int height, std::string_view label);

} // namespace parvello
