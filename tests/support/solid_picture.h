#pragma once

// One-colour pictures, and the colour comparison that screenshots of them need.

#include "imaging/picture.h"

#include <cstdlib>

namespace parvello::test {

inline Picture solidPicture(int width, int height, Rgb colour) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, colour);
    return picture;
}

// Equal within `tolerance` in every channel: a screen or a JPEG may shift colours slightly.
inline bool nearColour(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

} // namespace parvello::test
