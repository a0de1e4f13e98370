#pragma once

// Small pixel conversions shared by the decoders.

#include "imaging/picture.h"

#include <cstdint>

namespace parvello::codecs {

// Transparent parts of a picture are shown over white, as on a page.
inline std::uint8_t overWhite(unsigned colour, unsigned alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Scales a sample of `bits` bits (1 to 16) to 0..255. Short samples repeat their bits, as
// common readers do (5 bits: 24 -> 198); longer ones are rounded.
inline std::uint8_t scaleToByte(std::uint32_t value, int bits) {
    if (bits > 8) {
        const std::uint32_t max = (1u << bits) - 1;
        return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
    }
    std::uint32_t result = 0;
    for (int filled = 0; filled < 8; filled += bits) {
        const int shift = 8 - filled - bits;
        result |= shift >= 0 ? value << shift : value >> -shift;
    }
    return static_cast<std::uint8_t>(result);
}

inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb White{255, 255, 255};

// How a two-colour palette maps onto a black-and-white picture's bits, if it does.
enum class MonoPalette { No, OneIsWhite, OneIsBlack };

inline MonoPalette monoPalette(Rgb zero, Rgb one) {
    if (zero == Black && one == White)
        return MonoPalette::OneIsWhite;
    if (zero == White && one == Black)
        return MonoPalette::OneIsBlack;
    return MonoPalette::No;
}

// Copies `width` bits, MSB first, into a black-and-white picture row, inverting them when the
// source's 1 means black.
inline void copyMonoRow(const std::uint8_t* source, std::uint8_t* target, int width, bool invert) {
    const int bytes = (width + 7) / 8;
    for (int i = 0; i < bytes; ++i)
        target[i] = invert ? static_cast<std::uint8_t>(~source[i]) : source[i];
}

} // namespace parvello::codecs
