#pragma once

// CRC-32C (Castagnoli), the checksum of the working copy's journal records and pictures: with
// the processor's own instruction where there is one, it costs little next to writing the bytes.

#include <cstddef>
#include <cstdint>

namespace parvello {

std::uint32_t checksumOf(const std::uint8_t* data, std::size_t size);
// Continues a checksum over more bytes: checksumOf(a + b) == continueChecksum(checksumOf(a), b).
std::uint32_t continueChecksum(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

} // namespace parvello
