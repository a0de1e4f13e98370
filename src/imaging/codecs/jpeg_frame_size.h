#pragma once

// The picture size a JPEG file declares in its frame header, found without decoding, so that a
// caller can ask the decoder to scale down while it decodes: the size of the decoded picture,
// turned upright as its Exif orientation says.

#include "imaging/codec.h"

#include <optional>

namespace parvello {

struct FrameSize {
    int width = 0;
    int height = 0;
};

// Nothing when the data is no JPEG or its markers end before a frame header.
std::optional<FrameSize> jpegFrameSize(ByteView data);

} // namespace parvello
