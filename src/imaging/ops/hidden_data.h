#pragma once

// Data hidden in the lowest bits of a true-colour picture. Layout, which pictures saved by
// earlier versions rely on: a header of 8 bytes (bytes 0 to 3 zero, bytes 4 to 7 the data length,
// 32-bit little endian) and then the data, each byte stored least significant bit first in the
// lowest bits of consecutive colour bytes, rows from the top, in each row the first
// 3 x width - 2 colour bytes in blue, green, red order. A 1 makes the colour byte odd (an even
// byte goes up by 1), a 0 makes it even (an odd byte goes up by 1, 255 goes down to 254).
// Black-and-white pictures hold nothing. Lossy saving (JPEG) loses the data.

#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace parvello {

inline constexpr int HiddenHeaderBytes = 8;

// The figure the hidden-text dialog shows: (width x height x 3) div 8 - 8, 0 for black and
// white. It does not leave out the two unused colour bytes of each row; hiddenRoom() does.
long long hiddenCapacity(const Picture& picture);

// How many data bytes really fit after the header (0 when not even the header fits).
long long hiddenRoom(const Picture& picture);

// Hides `data` with its header. Data larger than hiddenRoom() is refused with a message and the
// picture is left as it was (never cut short). Returns false, doing nothing, for black and white.
Result<bool> writeHiddenData(Picture& picture, std::span<const std::uint8_t> data);

// The length the header states (0 for black and white), copying up to buffer.size() of the
// stored bytes into `buffer`, never reading beyond the picture whatever length is stated.
std::uint32_t readHiddenBytes(const Picture& picture, std::span<std::uint8_t> buffer);

// The hidden data, or nothing when the picture holds none (black and white, too small, or a
// header whose first four bytes are not zero). A stated length beyond the picture's room gives
// only the bytes that are there.
std::optional<std::vector<std::uint8_t>> readHiddenData(const Picture& picture);

} // namespace parvello
