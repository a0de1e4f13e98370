#pragma once

// Mirroring the whole picture; keeps its size, form and resolution.

#include "imaging/picture.h"

#include <cstdint>

namespace parvello {

enum class FlipDirection : std::uint8_t {
    Horizontal, // left and right change places
    Vertical,   // top and bottom change places
};

void flip(Picture& picture, FlipDirection direction);

} // namespace parvello
