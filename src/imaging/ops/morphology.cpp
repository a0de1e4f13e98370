#include "imaging/ops/morphology.h"

#include "imaging/ops/effect_support.h"
#include "imaging/ops/parallel_rows.h"

#include <algorithm>
#include <functional>

namespace parvello {

namespace {

// One pass of a square window as a row pass and a column pass (min and max are separable).
template <typename Pick> void windowPass(const Picture& src, Picture& dst, int radius, Pick pick) {
    const int width = src.width();
    const int height = src.height();
    Picture rows(width, height);
    forEachRowBand(height, DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = src.row(y);
            std::uint8_t* d = rows.row(y);
            for (int x = 0; x < width; ++x) {
                const int from = std::max(0, x - radius) * 3;
                const int to = std::min(width - 1, x + radius) * 3;
                for (int c = 0; c < 3; ++c) {
                    std::uint8_t v = s[from + c];
                    for (int i = from + 3 + c; i <= to + c; i += 3)
                        v = pick(v, s[i]);
                    d[x * 3 + c] = v;
                }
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

std::uint8_t smaller(std::uint8_t a, std::uint8_t b) {
    return std::min(a, b);
}
std::uint8_t larger(std::uint8_t a, std::uint8_t b) {
    return std::max(a, b);
}

} // namespace

void applyMorphology(const Picture& src, Picture& dst, const MorphParams& params) {
    const int radius = std::clamp(params.windowSize, 3, 15) / 2;
    Picture between;
    switch (params.operation) {
    case MorphOperation::Erode:
        windowPass(src, dst, radius, smaller);
        break;
    case MorphOperation::Dilate:
        windowPass(src, dst, radius, larger);
        break;
    case MorphOperation::Open:
        windowPass(src, between, radius, smaller);
        windowPass(between, dst, radius, larger);
        break;
    case MorphOperation::Close:
        windowPass(src, between, radius, larger);
        windowPass(between, dst, radius, smaller);
        break;
    }
}

} // namespace parvello
