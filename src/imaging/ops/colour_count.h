#pragma once

// Counting the distinct colours of a picture.

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>

namespace parvello {

// The number of distinct 24-bit colours (for a black-and-white picture: of its two colours).
// Counting stops as soon as the count passes `stopAfter`, and the answer is then stopAfter + 1:
// "more than 256 colours?" needs only the first 257.
std::size_t countColours(const Picture& picture, std::size_t stopAfter = SIZE_MAX);

} // namespace parvello
