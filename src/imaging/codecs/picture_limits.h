#pragma once

// The one check every decoder makes before it allocates a picture from sizes in a header.

#include "imaging/codec.h"

#include <cstdint>

namespace parvello::codecs {

// Fails when the size is not positive or larger than the decoder may allocate.
Status checkPictureSize(std::int64_t width, std::int64_t height, const DecodeOptions& options);

} // namespace parvello::codecs
