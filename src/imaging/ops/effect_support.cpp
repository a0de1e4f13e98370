/*
 * Settles what an effect's output starts as: a plain copy when the input is empty or
 * black-and-white, otherwise a 24-bit picture of the input's size and resolution to be filled.
 */
#include "imaging/ops/effect_support.h"

#include <cassert>

namespace parvello {

bool effectApplies(const Picture& src, Picture& dst) {
    if (!src.isNull() && !src.isMono())
        return true;
    // When both are the same picture it already holds the result.
    if (&dst != &src)
        dst = src;
    return false;
}

void prepareEffectOutput(const Picture& src, Picture& dst) {
    assert(&src != &dst);
    dst.reset(src.width(), src.height(), PixelFormat::Rgb24);
    dst.setDpi(src.dpiX(), src.dpiY());
}

void applyChannelTables(const Picture& src, Picture& dst,
                        const std::array<ChannelTable, 3>& tables) {
    assert(!src.isMono());
    mapPixels(src, dst, [&](const std::uint8_t* s, std::uint8_t* d, int) {
        d[0] = tables[0][s[0]];
        d[1] = tables[1][s[1]];
        d[2] = tables[2][s[2]];
    });
}

} // namespace parvello
