#pragma once

// Small pictures the operation tests share.

#include "imaging/picture.h"

#include <cstdint>
#include <random>

namespace parvello::test {

// Each pixel carries its own coordinates, so a misplaced pixel cannot pass.
inline Picture numbered(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y,
                       {static_cast<std::uint8_t>(x * 7 + 1), static_cast<std::uint8_t>(y * 5 + 2),
                        static_cast<std::uint8_t>((x + y) * 3)});
    return p;
}

inline Picture flat(int width, int height, Rgb colour) {
    Picture p(width, height);
    p.fill(colour);
    return p;
}

// Noise with a fixed seed: every byte value turns up.
inline Picture noise(int width, int height, unsigned seed = 7) {
    Picture p(width, height);
    std::mt19937 random(seed);
    for (std::uint8_t& byte : p.bytes())
        byte = static_cast<std::uint8_t>(random());
    return p;
}

inline bool isFlat(const Picture& p) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (p.pixel(x, y) != p.pixel(0, 0))
                return false;
    return true;
}

} // namespace parvello::test
