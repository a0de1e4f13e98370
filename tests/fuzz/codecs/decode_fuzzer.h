#pragma once

// The body of every decoder fuzz target: decode with a pixel cap, check that a picture that
// comes out is whole, and that decoding row by row gives the same rows or the same error.

#include "imaging/codec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace parvello::fuzz {

// Collects the rows a decoder hands over one by one, checking that they fit the shape it gave.
class RowCollector : public RowReceiver {
public:
    bool start(const PictureShape& shape) override {
        if (started || shape.width < 1 || shape.height < 1)
            __builtin_trap();
        started = true;
        picture.reset(shape.width, shape.height, shape.format);
        return true;
    }
    void row(const std::uint8_t* pixels) override {
        if (!started || rows >= picture.height())
            __builtin_trap();
        std::copy_n(pixels, picture.stride(), picture.row(rows++));
    }

    bool started = false;
    int rows = 0;
    Picture picture;
};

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

    // Row by row, the same data must give the same rows or the same error. libtiff is lenient
    // with damage (a fax strip with bad code words still decodes), and not in the same way for
    // the two reads: a strip at a time it notices some damage that it passes over in a
    // whole-picture read, may name another fault first, or makes up other rows for the damaged
    // strips. A TIFF read row by row may therefore fail where the whole read did not, fail for
    // another reason, or give other rows of the same shape.
    RowCollector collector;
    options.rows = &collector;
    auto streamed = codec.decode(ByteView(data, size), options);
    if (!streamed) {
        if (streamed.error().message.empty() ||
            (!picture && streamed.error().message != picture.error().message &&
             codec.format != ImageFormat::Tiff) ||
            (picture && codec.format != ImageFormat::Tiff))
            __builtin_trap();
    } else if (!picture) {
        __builtin_trap();
    } else if (collector.started) {
        if (!streamed->isNull() || collector.rows != picture->height() ||
            collector.picture.width() != picture->width() ||
            collector.picture.format() != picture->format() ||
            (!(collector.picture == *picture) && codec.format != ImageFormat::Tiff))
            __builtin_trap();
    } else if (!(*streamed == *picture)) {
        __builtin_trap();
    }
    return 0;
}

} // namespace parvello::fuzz
