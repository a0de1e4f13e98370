#include "platform/x11/pixel_layout.h"

#include <bit>

namespace parvello::x11 {

std::size_t PixelLayout::stride(int width) const {
    const std::size_t bits =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel);
    const std::size_t pad = static_cast<std::size_t>(scanlinePad);
    return (bits + pad - 1) / pad * pad / 8;
}

Status checkLayout(const PixelLayout& layout) {
    const bool sizeKnown =
        layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32;
    const bool padKnown = layout.scanlinePad == 8 || layout.scanlinePad == 16 ||
                          layout.scanlinePad == 32 || layout.scanlinePad == 64;
    if (!sizeKnown || !padKnown || layout.redMask == 0 || layout.greenMask == 0 ||
        layout.blueMask == 0)
        return Error{"The screen's pixel format (" + std::to_string(layout.bitsPerPixel) +
                     " bits per pixel) cannot be captured"};
    return Status::success();
}

namespace {

// One colour channel: where its bits lie in a pixel and how to widen or narrow them to 8 bits.
struct Channel {
    explicit Channel(std::uint32_t mask)
        : mask(mask), shift(std::countr_zero(mask)), bits(std::popcount(mask)),
          max((mask >> shift)) {}

    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<std::uint8_t>(value >> (bits - 8));
        return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
    }

    std::uint32_t mask;
    int shift;
    int bits;
    std::uint32_t max;
};

std::uint32_t readPixel(const std::uint8_t* p, int bytes, bool msbFirst) {
    std::uint32_t value = 0;
    if (msbFirst)
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | p[i];
    else
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | p[i];
    return value;
}

} // namespace

void convertToRgb24(const std::uint8_t* data, int width, int height, const PixelLayout& layout,
                    Picture& out) {
    out.reset(width, height, PixelFormat::Rgb24);
    const std::size_t stride = layout.stride(width);
    // Nearly every screen today: 32 bits per pixel, B, G, R, unused in memory.
    if (layout.bitsPerPixel == 32 && !layout.msbFirst && layout.redMask == 0xFF0000 &&
        layout.greenMask == 0xFF00 && layout.blueMask == 0xFF) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* s = data + static_cast<std::size_t>(y) * stride;
            std::uint8_t* d = out.row(y);
            for (int x = 0; x < width; ++x, s += 4, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        return;
    }
    const Channel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
    const int bytes = layout.bitsPerPixel / 8;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = data + static_cast<std::size_t>(y) * stride;
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < width; ++x, s += bytes, d += 3) {
            const std::uint32_t pixel = readPixel(s, bytes, layout.msbFirst);
            d[0] = red(pixel);
            d[1] = green(pixel);
            d[2] = blue(pixel);
        }
    }
}

} // namespace parvello::x11
