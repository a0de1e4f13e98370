#pragma once

// Pictures whose every pixel tells where it was taken, so a crop or a grab shows which part of
// the source it holds.

#include "imaging/picture.h"

#include <cstdint>

namespace parvello::test {

// R, G = x, y (low bytes, counted from the origin), B = `tag`.
inline Picture patterned(int width, int height, std::uint8_t tag, int originX = 0,
                         int originY = 0) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(originX + x),
                              static_cast<std::uint8_t>(originY + y), tag});
    return picture;
}

} // namespace parvello::test
