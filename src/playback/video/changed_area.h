#pragma once

// The smallest rectangle that holds every pixel in which two pictures of one size differ.

#include "imaging/picture.h"

#include <optional>

namespace parvello {

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Nothing when the pictures are the same; both are 24-bit and of one size.
std::optional<PixelRect> changedArea(const Picture& before, const Picture& after);

} // namespace parvello
