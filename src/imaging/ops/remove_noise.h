#pragma once

// Removing isolated specks, in passes, from the area (selection or whole picture). Keeps size,
// form and resolution, and every pixel that is not part of a speck.

#include "imaging/ops/pixel_area.h"
#include "imaging/picture.h"

#include <cstdint>
#include <optional>

namespace parvello {

enum class InvertBits : std::uint8_t { No, Yes };

// Black and white: a pass clears every group of one or two set (white) pixels that touch no other
// set pixel, corners included; lines and letters keep their ends, so repeated passes do not eat
// them. With InvertBits::Yes the passes run on the inverted bits as well, so black specks on
// white paper go too, not only white specks on black.
//
// True colour: a pass brings each channel of a pixel into the range its eight neighbours span,
// which removes single-pixel specks and keeps edges; inverting would not change that, so the
// invert choice does not apply.
//
// Returns false (nothing done) for 0 passes.
bool removeNoise(Picture& picture, int passes, InvertBits invert,
                 std::optional<PixelArea> area = std::nullopt);

} // namespace parvello
