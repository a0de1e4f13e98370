#pragma once

// The picture file extensions the program offers to open from the file manager, in the order the
// association dialog lists them, with the MIME type shared-mime-info gives each. On a freedesktop
// system a file manager picks the program by MIME type, so extensions that share a type (".JPG"
// and ".JPEG", ".TIF" and ".TIFF", ".BMP" and ".DIB") are associated together.

#include <optional>
#include <span>
#include <string_view>

namespace parvello {

struct PictureType {
    std::string_view extension;
    std::string_view mimeType;
};

std::span<const PictureType> associablePictureTypes();

// The MIME type of an extension from that list (any case, with or without its dot).
std::optional<std::string_view> mimeTypeOfExtension(std::string_view extension);

} // namespace parvello
