/*
 * Holds the fixed table that pairs picture extensions with MIME types and searches it from the
 * top, ignoring case.
 */
#include "platform/freedesktop/picture_types.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace parvello {

namespace {

constexpr std::array<PictureType, 14> Types{{
    {".BMP", "image/bmp"},
    {".JPG", "image/jpeg"},
    {".JPEG", "image/jpeg"},
    {".PNG", "image/png"},
    {".GIF", "image/gif"},
    {".TIF", "image/tiff"},
    {".TIFF", "image/tiff"},
    {".PCX", "image/vnd.zbrush.pcx"},
    {".TGA", "image/x-tga"},
    {".WMF", "image/wmf"},
    {".EMF", "image/emf"},
    {".DIB", "image/bmp"},
    {".ICO", "image/vnd.microsoft.icon"},
    {".CUR", "image/x-win-bitmap"},
}};

// Taking the characters as unsigned char matters: toupper is undefined for negative values, which
// a plain char above 127 can have.
bool sameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

} // namespace

std::span<const PictureType> associablePictureTypes() {
    return Types;
}

std::optional<std::string_view> mimeTypeOfExtension(std::string_view extension) {
    if (extension.starts_with('.'))
        extension.remove_prefix(1);
    // The dot is cut from both sides, so ".jpg" and "jpg" both match ".JPG". An empty extension
    // matches nothing.
    for (const PictureType& type : Types)
        if (sameLetters(type.extension.substr(1), extension))
            return type.mimeType;
    return std::nullopt;
}

} // namespace parvello
