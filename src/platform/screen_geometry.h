#pragma once

// Points and areas on the screen in pixels of the X root window (the virtual screen spanning
// all monitors), or of an overlay when a comment says so.

#include <algorithm>
#include <cstdint>

namespace parvello {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(ScreenPoint p) const {
        return p.x >= x && p.y >= y && std::int64_t{p.x} < std::int64_t{x} + width &&
               std::int64_t{p.y} < std::int64_t{y} + height;
    }
    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// The common part of two areas; empty (0 x 0) when they do not meet.
inline ScreenArea intersect(const ScreenArea& a, const ScreenArea& b) {
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom =
        std::min(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    if (right <= left || bottom <= top)
        return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

} // namespace parvello
