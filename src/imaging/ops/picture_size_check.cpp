/*
 * Tests a requested size for area, then side length, then pixel count, and returns the first
 * failure as a message naming the size, or success.
 */
#include "imaging/ops/picture_size_check.h"

#include <string>

namespace parvello {

Status checkNewPictureSize(long long width, long long height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width < 1 || height < 1)
        return Error{"A picture of " + size + " pixels has no area."};
    if (width > MaxPictureSide || height > MaxPictureSide)
        return Error{"A picture of " + size + " pixels cannot be made: a side may be at most " +
                     std::to_string(MaxPictureSide) + " pixels."};
    // Two sides that each pass can still multiply to too many pixels. Both are at least 1 here, so
    // the casts to unsigned keep their values.
    if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) >
        MaxPicturePixels)
        return Error{"A picture of " + size +
                     " pixels would not fit in memory: a picture may have at most " +
                     std::to_string(MaxPicturePixels) + " pixels (for example 16384 x 16384)."};
    return Status::success();
}

} // namespace parvello
