#pragma once

// Work on a rectangular part of a picture: cutting it out, filling it, and drawing another
// picture stretched into it. These are the editor's clipboard and crop commands.

#include "imaging/picture.h"

#include <optional>

namespace parvello {

// A rectangle of pixels; right and bottom edges exclusive (x + width, y + height).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The part of `rect` inside a picture of width x height; nothing when they do not meet.
std::optional<PixelRect> clipToPicture(const PixelRect& rect, int width, int height);

// A copy of the pixels under `rect`, cut to the picture; an empty picture when they do not meet.
// The copy keeps the format and the resolution.
Picture copyRegion(const Picture& picture, const PixelRect& rect);

// Paints the part of `rect` inside the picture with one colour.
void fillRegion(Picture& picture, const PixelRect& rect, Rgb colour);

// Draws `src` scaled to the size of `rect` (nearest neighbour, like a plain stretched blit),
// cut at the edges of `dst`.
void drawStretched(Picture& dst, const Picture& src, const PixelRect& rect);

} // namespace parvello
