#pragma once

// The editor's luminance: whole-number weights, so grey values are the same on every machine.

#include <cstdint>

namespace parvello {

constexpr int luminance(int r, int g, int b) {
    return (21 * r + 71 * g + 8 * b) / 100;
}

} // namespace parvello
