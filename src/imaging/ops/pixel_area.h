#pragma once

// The part of a picture an operation works on: the editor's selection, or the whole picture.

#include "imaging/picture.h"

#include <algorithm>
#include <optional>

namespace parvello {

struct PixelArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelArea&, const PixelArea&) = default;
};

// `area` cut to the picture, or the whole picture when there is no area.
inline PixelArea areaWithin(const Picture& picture, std::optional<PixelArea> area) {
    if (!area)
        return {0, 0, picture.width(), picture.height()};
    const long long x0 = std::clamp<long long>(area->x, 0, picture.width());
    const long long y0 = std::clamp<long long>(area->y, 0, picture.height());
    const long long x1 =
        std::clamp<long long>(static_cast<long long>(area->x) + area->width, x0, picture.width());
    const long long y1 =
        std::clamp<long long>(static_cast<long long>(area->y) + area->height, y0, picture.height());
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

} // namespace parvello
