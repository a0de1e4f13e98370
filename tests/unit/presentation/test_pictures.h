/*
 * Generates predictable pictures and reads, writes and patches raw file bytes for the tests. The
 * pictures depend only on their size, so a test can build one again to compare with a decoded
 * result. The byte helpers work on whole files held in memory, which lets a test look up or alter
 * a single field.
 */
#pragma once

// Pictures and files the presentation tests build on.

#include "imaging/codec.h"
#include "imaging/picture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace parvello::test {

// Smooth colours in every pixel, far more than 256 of them, like a photo.
inline Picture photoLike(int width, int height) {
    // The first column maps to 0 and the last to 255. The max below keeps a picture one pixel wide
    // or high from dividing by zero.
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1)),
                              static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1)),
                              static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF)});
    return picture;
}

// Flat bands of a few colours, like a drawing or a screenshot of a dialog.
inline Picture fewColours(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blocks 7 wide and 5 high step through six colours: at x 10, y 12 the band is 1 + 2 =
            // 3, which gives 120, 165, 33.
            const auto band = static_cast<std::uint8_t>(((x / 7) + (y / 5)) % 6);
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(band * 40),
                              static_cast<std::uint8_t>(255 - band * 30),
                              static_cast<std::uint8_t>(band * 11)});
        }
    return picture;
}

// A file that cannot be opened gives empty bytes.
inline Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The bytes are joined unsigned, so a set top bit is shifted without signed overflow: FF FF FF FF
// reads as -1. Reading past the end throws from at().
inline std::int32_t le32At(const Bytes& bytes, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes.at(at)) |
                                     static_cast<std::uint32_t>(bytes.at(at + 1)) << 8 |
                                     static_cast<std::uint32_t>(bytes.at(at + 2)) << 16 |
                                     static_cast<std::uint32_t>(bytes.at(at + 3)) << 24);
}

// Overwrites four existing bytes and never grows the buffer; -3 is stored as FD FF FF FF.
inline void putLe32At(Bytes& bytes, std::size_t at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(bits >> (8 * i));
}

} // namespace parvello::test
