#pragma once

// Resolution fields of picture files, converted to and from dots per inch.

#include "imaging/picture.h"

#include <cmath>
#include <cstdint>

namespace parvello::codecs {

inline constexpr double MetresPerInch = 0.0254;

// Above this a resolution field is taken as damaged rather than as a real resolution.
inline constexpr double MaxPlausibleDpi = 100000;

inline std::uint32_t pixelsPerMetre(int dpi) {
    return dpi > 0 ? static_cast<std::uint32_t>(std::lround(dpi / MetresPerInch)) : 0;
}

// Sets the picture's resolution from a file's values in dots per inch. A missing (zero or
// implausible) value takes the other axis's value; with neither the picture keeps its default.
inline void setDpiFromFile(Picture& picture, double dpiX, double dpiY) {
    const bool knownX = dpiX >= 0.5 && dpiX <= MaxPlausibleDpi;
    const bool knownY = dpiY >= 0.5 && dpiY <= MaxPlausibleDpi;
    if (!knownX && !knownY)
        return;
    const int x = static_cast<int>(std::lround(knownX ? dpiX : dpiY));
    const int y = static_cast<int>(std::lround(knownY ? dpiY : dpiX));
    picture.setDpi(x, y);
}

inline void setDpiFromPixelsPerMetre(Picture& picture, double perMetreX, double perMetreY) {
    setDpiFromFile(picture, perMetreX * MetresPerInch, perMetreY * MetresPerInch);
}

} // namespace parvello::codecs
