#pragma once

// The body of every decoder fuzz target: decode with a pixel cap, and check that a picture
// that comes out is whole.

#include "imaging/codec.h"

#include <cstddef>
#include <cstdint>

namespace parvello::fuzz {

inline int decodeOnce(const Codec& codec, const std::uint8_t* data, std::size_t size) {
    DecodeOptions options;
    options.maxPixels = 1 << 22; // larger pictures only cost time, not coverage
    auto picture = codec.decode(ByteView(data, size), options);
    if (picture) {
        const std::uint64_t pixels =
            std::uint64_t(picture->width()) * std::uint64_t(picture->height());
        const std::size_t bytes = picture->stride() * static_cast<std::size_t>(picture->height());
        if (picture->isNull() || pixels > options.maxPixels || picture->bytes().size() != bytes)
            __builtin_trap();
    } else if (picture.error().message.empty()) {
        __builtin_trap();
    }
    return 0;
}

} // namespace parvello::fuzz
