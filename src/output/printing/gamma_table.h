#pragma once

// Gamma correction of a printed copy: one table of 256 values applied to every channel.

#include "imaging/picture.h"

#include <array>
#include <cstdint>

namespace parvello {

using GammaTable = std::array<std::uint8_t, 256>;

// Round(255 × (v / 255)^(1 / gamma)) for each v, limited to 0..255, halves to the even
// neighbour. Gamma must be greater than 0.
GammaTable gammaTable(double gamma);

// True colour pictures take the table when gamma is greater than 0 and not 1; black-and-white
// pictures and other gammas stay as they are.
bool gammaApplies(const Picture& picture, double gamma);
void applyGamma(Picture& picture, const GammaTable& table);

} // namespace parvello
