#pragma once

// The slide record. Its field order and widths are those of the record table in presentation
// files; never reorder them.

#include <cstdint>
#include <string>

namespace parvello {

struct trslide {
    std::string label;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint8_t centred = 1;
    std::int32_t duration = 100; // hundredths of a second
    std::int32_t width = 0;      // pixels of the full-size picture
    std::int32_t height = 0;
    std::int32_t dataOffset = 0; // position and length of the picture block in the last file
    std::int32_t dataSize = 0;   // written or read; meaningless before that
    std::uint8_t saveAsJpeg = 0; // 1: JPEG block, 0: zlib-compressed BMP block

    friend bool operator==(const trslide&, const trslide&) = default;
};

} // namespace parvello
