#pragma once

// How an X server lays out the pixels of the screen in an image, and the conversion from there
// to the program's 24-bit RGB pictures.

#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstddef>
#include <cstdint>

namespace parvello::x11 {

struct PixelLayout {
    int bitsPerPixel = 32; // 16, 24 or 32 are understood
    int scanlinePad = 32;  // rows are padded to a multiple of this many bits
    bool msbFirst = false; // the server's image byte order
    std::uint32_t redMask = 0xFF0000;
    std::uint32_t greenMask = 0x00FF00;
    std::uint32_t blueMask = 0x0000FF;

    // Bytes per row of an image `width` pixels wide.
    std::size_t stride(int width) const;
};

// Fails with a message for layouts the conversion cannot read (palette screens, odd sizes).
Status checkLayout(const PixelLayout& layout);

// Converts a server image into `out` (resized to width x height, its buffer reused).
void convertToRgb24(const std::uint8_t* data, int width, int height, const PixelLayout& layout,
                    Picture& out);

} // namespace parvello::x11
