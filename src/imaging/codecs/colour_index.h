#pragma once

// A picture as indices into a table of its colours, for the formats that store a palette.

#include "imaging/picture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace parvello::codecs {

struct IndexedPicture {
    std::vector<Rgb> palette;          // in order of first appearance
    std::vector<std::uint8_t> indices; // one per pixel, rows without padding
};

// Nothing when the picture has more than `maxColours` (at most 256) colours.
std::optional<IndexedPicture> indexColours(const Picture& picture, int maxColours = 256);

} // namespace parvello::codecs
