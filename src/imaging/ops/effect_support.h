#pragma once

// What the effect computations share: true-colour input, an output picture the caller keeps
// (so that a live preview reuses its memory), and per-channel lookup tables.

#include "imaging/ops/parallel_rows.h"
#include "imaging/picture.h"

#include <array>
#include <cstdint>

namespace parvello {

using ChannelTable = std::array<std::uint8_t, 256>;

// Effects work on true-colour pictures that have pixels. For any other `src` this makes `dst` an
// unchanged copy and returns false, and the effect does nothing more.
bool effectApplies(const Picture& src, Picture& dst);

// `dst` becomes the size of `src` in true colour, keeping its buffer's capacity.
void prepareEffectOutput(const Picture& src, Picture& dst);

// Calls change(s, d, x) for every pixel of the true-colour `src`, with s and d pointing at the
// pixel's three bytes in `src` and in `dst` (made the size of `src`), rows split over threads.
template <typename Change> void mapPixels(const Picture& src, Picture& dst, Change change) {
    prepareEffectOutput(src, dst);
    forEachRowBand(src.height(), DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = src.row(y);
            std::uint8_t* d = dst.row(y);
            for (int x = 0; x < src.width(); ++x, s += 3, d += 3)
                change(s, d, x);
        }
    });
}

// dst(x, y, c) = tables[c][src(x, y, c)] over the whole true-colour picture.
void applyChannelTables(const Picture& src, Picture& dst,
                        const std::array<ChannelTable, 3>& tables);

// Clamps to 0..255 after rounding.
inline std::uint8_t clampToByte(double v) {
    return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v + 0.5));
}

} // namespace parvello
