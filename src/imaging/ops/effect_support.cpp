#include "imaging/ops/effect_support.h"

#include "imaging/ops/parallel_rows.h"

#include <cassert>

namespace parvello {

void prepareEffectOutput(const Picture& src, Picture& dst) {
    assert(&src != &dst);
    dst.reset(src.width(), src.height(), PixelFormat::Rgb24);
    dst.setDpi(src.dpiX(), src.dpiY());
}

void applyChannelTables(const Picture& src, Picture& dst,
                        const std::array<ChannelTable, 3>& tables) {
    assert(!src.isMono());
    prepareEffectOutput(src, dst);
    forEachRowBand(src.height(), DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = src.row(y);
            std::uint8_t* d = dst.row(y);
            for (int x = 0; x < src.width(); ++x, s += 3, d += 3) {
                d[0] = tables[0][s[0]];
                d[1] = tables[1][s[1]];
                d[2] = tables[2][s[2]];
            }
        }
    });
}

} // namespace parvello
