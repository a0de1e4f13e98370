/*
 * Tests a picture's width and height against fixed limits and the caller's own, and puts the size
 * in the error text.
 */
#include "imaging/codecs/picture_limits.h"

#include <algorithm>
#include <string>

namespace parvello::codecs {

Status checkPictureSize(std::int64_t width, std::int64_t height, const DecodeOptions& options) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0)
        return Error{"the picture size " + size + " is not valid"};
    // The caller's options can lower the limit but not raise it above MaxPicturePixels.
    const std::uint64_t maxPixels = std::min(options.maxPixels, MaxPicturePixels);
    if (width > MaxPictureSide || height > MaxPictureSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels)
        return Error{"the picture is too large (" + size + " pixels)"};
    return {};
}

} // namespace parvello::codecs
