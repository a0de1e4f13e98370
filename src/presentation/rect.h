#pragma once

// A rectangle as the program passes it around: four signed 32-bit edges. Whether Right and
// Bottom lie inside the rectangle depends on who made it; width() and height() are for the
// inclusive kind (fitted rectangles, page-grid cells), where a w x h picture is (0, 0, w-1, h-1).

#include <cstdint>

namespace parvello {

struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    // Formed in 64 bits so extreme edges cannot overflow; a size beyond 32 bits wraps.
    std::int32_t width() const { return static_cast<std::int32_t>(std::int64_t{Right} - Left + 1); }
    std::int32_t height() const {
        return static_cast<std::int32_t>(std::int64_t{Bottom} - Top + 1);
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// A picture of width x height pixels as an inclusive rectangle at the origin.
constexpr Rect pictureRect(std::int32_t width, std::int32_t height) {
    return {0, 0, static_cast<std::int32_t>(std::int64_t{width} - 1),
            static_cast<std::int32_t>(std::int64_t{height} - 1)};
}

} // namespace parvello
