/*
 * Computes CRC-32C with the processor's own instruction where SSE4.2 is present and with a byte
 * table elsewhere; both loops work on the raw register, and continueChecksum inverts it before and
 * after.
 */
#include "presentation/checksum.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace parvello {

namespace {

constexpr std::uint32_t Polynomial = 0x82F63B78; // CRC-32C, reflected

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Entry i is what the register becomes when byte i is shifted out of it, lowest bit first.
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) ? Polynomial : 0);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = makeTable();

std::uint32_t softwareCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc >> 8) ^ Table[(crc ^ data[i]) & 0xFF];
    return crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) std::uint32_t
hardwareCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    std::uint64_t value = crc;
    while (size >= 8) {
        std::uint64_t word;
        // The copy lets data start at any address, aligned or not.
        std::memcpy(&word, data, 8);
        value = _mm_crc32_u64(value, word);
        data += 8;
        size -= 8;
    }
    std::uint32_t rest = static_cast<std::uint32_t>(value);
    while (size-- > 0)
        rest = _mm_crc32_u8(rest, *data++);
    return rest;
}

// hardwareCrc may run only when this is true, as its instructions fault on other processors.
const bool HasHardwareCrc = __builtin_cpu_supports("sse4.2");
#endif

} // namespace

std::uint32_t continueChecksum(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    // Undoes the inversion that ended the previous call, so a finished checksum can be continued.
    // A start of 0 becomes all ones, and with no bytes crc comes back unchanged.
    crc = ~crc;
#if defined(__x86_64__)
    if (HasHardwareCrc)
        return ~hardwareCrc(crc, data, size);
#endif
    return ~softwareCrc(crc, data, size);
}

std::uint32_t checksumOf(const std::uint8_t* data, std::size_t size) {
    return continueChecksum(0, data, size);
}

} // namespace parvello
