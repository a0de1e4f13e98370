/*
 * Grows the caller's buffer at its end, so the order of calls is the order of fields in the file,
 * and builds fields by shifting, which gives the same bytes on any host.
 */
#pragma once

// Appending little-endian fields to an encoded file.

#include "imaging/codec.h"

#include <cstdint>

namespace parvello::codecs {

inline void putU8(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
}

// Bits above the low 16 are dropped.
inline void putLe16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void putLe32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void putBytes(Bytes& out, ByteView bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace parvello::codecs
