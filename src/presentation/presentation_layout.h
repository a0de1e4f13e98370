#pragma once

// The byte layout of presentation files. Older versions of the program read and write the same
// bytes, so every size and offset here is fixed.

#include "presentation/slide.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace parvello::layout {

inline constexpr std::string_view Magic = "KVTRSL";
// Count and the two maxima at the start of the presentation.
inline constexpr std::size_t HeaderSize = 12;
// Start, table position and magic at the end of the file.
inline constexpr std::size_t TrailerSize = 14;
// The packed slide record; the label follows it in the table, not inside it.
inline constexpr std::size_t RecordSize = 34;
// A table entry: the record, the label length and at least no label bytes.
inline constexpr std::size_t MinEntrySize = RecordSize + 4;

// Writes the record's 34 bytes with the label slot set to zero.
void putRecord(std::uint8_t* out, const trslide& slide);
// Reads the record's 34 bytes; the label slot is ignored and the label left empty.
trslide getRecord(const std::uint8_t* in);

inline void putLe32(std::uint8_t* out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(bits);
    out[1] = static_cast<std::uint8_t>(bits >> 8);
    out[2] = static_cast<std::uint8_t>(bits >> 16);
    out[3] = static_cast<std::uint8_t>(bits >> 24);
}

inline std::int32_t getLe32(const std::uint8_t* in) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
        static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24);
}

} // namespace parvello::layout
