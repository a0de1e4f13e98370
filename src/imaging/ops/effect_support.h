#pragma once

// What the effect computations share: true-colour input, an output picture the caller keeps
// (so that a live preview reuses its memory), and per-channel lookup tables.

#include "imaging/picture.h"

#include <array>
#include <cstdint>

namespace parvello {

using ChannelTable = std::array<std::uint8_t, 256>;

// `dst` becomes the size of `src` in true colour, keeping its buffer's capacity.
void prepareEffectOutput(const Picture& src, Picture& dst);

// dst(x, y, c) = tables[c][src(x, y, c)] over the whole true-colour picture.
void applyChannelTables(const Picture& src, Picture& dst,
                        const std::array<ChannelTable, 3>& tables);

// Clamps to 0..255 after rounding.
inline std::uint8_t clampToByte(double v) {
    return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v + 0.5));
}

} // namespace parvello
