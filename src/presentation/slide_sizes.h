#pragma once

// The sizes a new slide and its thumbnail get, shared by the whole-picture and the row-by-row
// ways of adding a picture.

#include "imaging/codecs/jpeg_frame_size.h"
#include "imaging/picture.h"
#include "imaging/result.h"
#include "presentation/add_slide.h"

#include <optional>

namespace parvello {

// The size a thumbnail is scaled to for a slide of fullWidth x fullHeight, or nothing when the
// slide fits the thumbnail box and is shown in it unscaled.
std::optional<FrameSize> scaledThumbnailSize(int thumbnailWidth, int thumbnailHeight, int fullWidth,
                                             int fullHeight);

// The slide shown unscaled in the middle of a thumbnail-sized field of the background.
Picture framedThumbnail(const Picture& full, int thumbnailWidth, int thumbnailHeight,
                        Rgb background);

// The slide size for a picture of width x height: nothing when it is not shrunk, else the size
// it is shrunk to or why it cannot be.
std::optional<Result<FrameSize>> shrunkSize(int width, int height,
                                            const AddSlideSettings& settings);

} // namespace parvello
