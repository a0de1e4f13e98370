#pragma once

// Photos as cameras write them: a JPEG with an Exif segment that says how the camera was held,
// names the camera, gives the pixel size and links a thumbnail folder. Built by hand here, so
// the tests do not depend on any other program's idea of Exif.

#include "imaging/codec.h"

#include <array>
#include <string_view>

namespace parvello::test {

inline constexpr Rgb QuadrantColours[4] = {
    {220, 20, 20}, // top left
    {20, 200, 20}, // top right
    {20, 20, 220}, // bottom left
    {240, 240, 30} // bottom right
};

// A picture in four coloured quarters: no turn or mirror keeps it as it is.
inline Picture quadrants(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             QuadrantColours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)]);
    return picture;
}

// The colours near the four corners, top left, top right, bottom left, bottom right.
inline std::array<Rgb, 4> cornerColours(const Picture& picture) {
    const int w = picture.width();
    const int h = picture.height();
    return {picture.pixel(w / 8, h / 8), picture.pixel(w - 1 - w / 8, h / 8),
            picture.pixel(w / 8, h - 1 - h / 8), picture.pixel(w - 1 - w / 8, h - 1 - h / 8)};
}

inline bool near(Rgb a, Rgb b) {
    const auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) < 40 && d(a.g, b.g) < 40 && d(a.b, b.b) < 40;
}

// An Exif segment's content: orientation, camera make "Cam", pixel size, a thumbnail folder.
inline Bytes exifContent(int orientation, int width, int height, bool bigEndian = false) {
    // The prefix, then a TIFF structure whose offsets count from its own start.
    Bytes tiff;
    for (const char c : std::string_view("Exif\0\0", 6))
        tiff.push_back(static_cast<std::uint8_t>(c));
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            tiff.push_back(
                static_cast<std::uint8_t>(value >> (8 * (bigEndian ? size - 1 - i : i))));
    };
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        if (type == 3) {
            put(value, 2);
            put(0, 2);
        } else {
            put(value, 4);
        }
    };
    tiff.push_back(bigEndian ? 'M' : 'I');
    tiff.push_back(bigEndian ? 'M' : 'I');
    put(42, 2);
    put(8, 4);
    // First folder at 8: three entries, then the link to the thumbnail folder.
    const std::uint32_t exifFolder = 8 + 2 + 3 * 12 + 4;
    const std::uint32_t thumbnailFolder = exifFolder + 2 + 2 * 12 + 4;
    put(3, 2);
    put(0x010F, 2); // Make, ASCII, four bytes held in place
    put(2, 2);
    put(4, 4);
    tiff.insert(tiff.end(), {'C', 'a', 'm', 0});
    entry(0x0112, 3, static_cast<std::uint32_t>(orientation));
    entry(0x8769, 4, exifFolder);
    put(thumbnailFolder, 4);
    put(2, 2);
    entry(0xA002, 3, static_cast<std::uint32_t>(width));
    entry(0xA003, 3, static_cast<std::uint32_t>(height));
    put(0, 4);
    put(1, 2);
    entry(0x0103, 3, 6); // the thumbnail is a JPEG
    put(0, 4);
    return tiff;
}

// The JPEG with an APP1 segment of `content` after its JFIF segment.
inline Bytes withExif(const Bytes& jpeg, const Bytes& content) {
    const std::size_t app0End = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(app0End));
    const std::size_t length = content.size() + 2;
    out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                           static_cast<std::uint8_t>(length & 0xFF)});
    out.insert(out.end(), content.begin(), content.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(app0End), jpeg.end());
    return out;
}

// A photo stored at width x height in quarters, whose camera was held as `orientation` says.
inline Bytes exifPhoto(int width, int height, int orientation, bool bigEndian = false) {
    EncodeOptions options;
    options.jpegQuality = 95;
    const Bytes jpeg = *encodePicture(quadrants(width, height), ImageFormat::Jpeg, options);
    return withExif(jpeg, exifContent(orientation, width, height, bigEndian));
}

// Where the stored corners (0 top left, 1 top right, 2 bottom left, 3 bottom right) show once
// the photo is upright, for each orientation 1 to 8.
inline constexpr std::array<std::array<int, 4>, 9> UprightCorners = {{
    {0, 1, 2, 3}, // (no orientation 0)
    {0, 1, 2, 3},
    {1, 0, 3, 2},
    {3, 2, 1, 0},
    {2, 3, 0, 1},
    {0, 2, 1, 3},
    {2, 0, 3, 1},
    {3, 1, 2, 0},
    {1, 3, 0, 2},
}};

} // namespace parvello::test
