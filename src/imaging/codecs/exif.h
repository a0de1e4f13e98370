#pragma once

// The Exif block of a JPEG file (its APP1 segment that starts "Exif\0\0", holding a TIFF
// structure of tags): what a camera says about the photo, among it how to turn it upright.

#include "imaging/codec.h"
#include "imaging/codecs/orientation.h"

#include <filesystem>

namespace parvello {

// The prefix of an Exif APP1 segment's content.
inline constexpr std::size_t ExifPrefixSize = 6;

// Whether an APP1 segment's content is Exif (and not, say, XMP).
bool isExifSegment(ByteView content);

// The content of a JPEG's first Exif segment, prefix included; empty when it has none.
Bytes jpegExif(ByteView jpeg);
// The same from a file, reading only the segments before the picture data. Empty when the file
// is no JPEG or has no Exif segment.
Bytes readJpegExif(const std::filesystem::path& path);

// The orientation an Exif segment's content gives; upright when it gives none or is damaged.
Orientation exifOrientation(ByteView exif);

// An Exif segment's content for the picture saved upright at width x height: the orientation
// says upright, the pixel size is the new one, and the thumbnail of the original is left out.
// Empty when the content is damaged, since a saved file is better without it.
Bytes exifForUprightPicture(ByteView exif, int width, int height);

} // namespace parvello
