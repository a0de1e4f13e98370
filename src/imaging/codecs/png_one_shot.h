#pragma once

// A PNG decoder for the common file: the image data inflated in one go into a buffer of filtered
// rows, then unfiltered and converted row by row. It takes only files it reads exactly as libpng
// does (same pixels) and leaves every other one to libpng, which then gives its own verdict and
// message: interlaced pictures, image data above OneShotLimit, anything damaged or unusual.

#include "imaging/codec.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace parvello::codecs {

// The most filtered image data (rows with their filter bytes) inflated at once: 48 MiB, a
// 4000 x 4000 RGB picture or a 3840 x 2160 screenshot with alpha. Larger pictures are read row
// by row, so that a picture shrunk as it is decoded is never held whole in any form.
inline constexpr std::uint64_t OneShotLimit = 48ull << 20;

// The picture, or an empty picture when options.rows took its rows; nothing when libpng reads
// the file instead.
std::optional<Picture> decodePngOneShot(ByteView data, const DecodeOptions& options);

// Whether a file of `fileSize` bytes that begins with `head` (at least its first 33 bytes) is
// worth reading whole for decodePngOneShot.
bool pngFitsOneShot(ByteView head, std::uint64_t fileSize);

// Buffers up to this size stay with the thread for the next picture, since first writes to
// fresh memory are slow; larger ones are given back.
inline constexpr std::size_t KeptBufferBytes = 16u << 20;

} // namespace parvello::codecs
