#include "imaging/ops/morphology.h"

#include "imaging/ops/effect_support.h"
#include "imaging/ops/parallel_rows.h"

#include <algorithm>

namespace parvello {

namespace {

// One pass of a square window as a row pass and a column pass (min and max are separable).
template <typename Pick>
void windowPass(const Picture& src, Picture& dst, Picture& rows, int radius, Pick pick) {
    const int width = src.width();
    const int height = src.height();
    rows.reset(width, height);
    forEachRowBand(height, DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = src.row(y);
            std::uint8_t* d = rows.row(y);
            const int bytes = width * 3;
            std::copy(s, s + bytes, d);
            // Neighbours at distance k are k pixels (3 k bytes) away; the window stops at the
            // edges.
            for (int k = 1; k <= radius && k < width; ++k) {
                const int shift = 3 * k;
                for (int i = 0; i < bytes - shift; ++i)
                    d[i] = pick(d[i], s[i + shift]);
                for (int i = shift; i < bytes; ++i)
                    d[i] = pick(d[i], s[i - shift]);
            }
        }
    });
    prepareEffectOutput(src, dst);
    const std::size_t stride = rows.stride();
    forEachRowBand(height, DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const int from = std::max(0, y - radius);
            const int to = std::min(height - 1, y + radius);
            std::uint8_t* d = dst.row(y);
            std::copy(rows.row(from), rows.row(from) + stride, d);
            for (int r = from + 1; r <= to; ++r) {
                const std::uint8_t* s = rows.row(r);
                for (std::size_t i = 0; i < stride; ++i)
                    d[i] = pick(d[i], s[i]);
            }
        }
    });
}

struct Smaller {
    std::uint8_t operator()(std::uint8_t a, std::uint8_t b) const { return std::min(a, b); }
};
struct Larger {
    std::uint8_t operator()(std::uint8_t a, std::uint8_t b) const { return std::max(a, b); }
};

} // namespace

void applyMorphology(const Picture& src, Picture& dst, const MorphParams& params) {
    if (!effectApplies(src, dst))
        return;
    const int radius = std::clamp(params.windowSize, 3, 15) / 2;
    // Kept by the calling thread so that a live preview does not take fresh memory each time.
    thread_local Picture rows;
    thread_local Picture between;
    switch (params.operation) {
    case MorphOperation::Erode:
        windowPass(src, dst, rows, radius, Smaller{});
        break;
    case MorphOperation::Dilate:
        windowPass(src, dst, rows, radius, Larger{});
        break;
    case MorphOperation::Open:
        windowPass(src, between, rows, radius, Smaller{});
        windowPass(between, dst, rows, radius, Larger{});
        break;
    case MorphOperation::Close:
        windowPass(src, between, rows, radius, Larger{});
        windowPass(between, dst, rows, radius, Smaller{});
        break;
    }
}

} // namespace parvello
