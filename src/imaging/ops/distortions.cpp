/*
 * Computes each output pixel either by shading the source pixel in place or by fetching a
 * displaced one. Displaced positions are fractional: each is split into a whole pixel and a weight
 * out of 256, and four neighbours are blended in integers. Each effect first turns away pictures
 * it can't work on, then builds its tables, sizes the output and fills it band by band. The bands
 * only read the source and the tables, and each writes its own rows.
 */
#include "imaging/ops/distortions.h"

#include "imaging/ops/effect_support.h"
#include "imaging/ops/luminance.h"
#include "imaging/ops/parallel_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace parvello {

namespace {

// Folds an index back into 0..size-1 without showing the edge pixel twice: with size 4 the period
// is 6, so 4 becomes 2 and -1 becomes 5, then 1. A size of 1 is handled first because its period
// would be 0, and the remainder by 0 is undefined.
int mirrored(int i, int size) {
    if (size == 1)
        return 0;
    const int period = 2 * size - 2;
    i %= period;
    if (i < 0)
        i += period;
    return i < size ? i : period - i;
}

// Blends the source pixels (x0, y0) to (x0 + 1, y0 + 1) with weights of the right and lower
// ones out of 256 into `out`; positions beyond the edge repeat the edge, or mirror it when
// `reflective`.
void sampleFixed(const Picture& src, int x0, int y0, int wx, int wy, bool reflective,
                 std::uint8_t* out) {
    const int width = src.width();
    const int height = src.height();
    // Away from the edges all four neighbours exist, so the clamping or mirroring is skipped for
    // them.
    const bool inside = x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height;
    const auto place = [&](int i, int size) {
        return reflective ? mirrored(i, size) : std::clamp(i, 0, size - 1);
    };
    const int xa = (inside ? x0 : place(x0, width)) * 3;
    const int xb = (inside ? x0 + 1 : place(x0 + 1, width)) * 3;
    const std::uint8_t* top = src.row(inside ? y0 : place(y0, height));
    const std::uint8_t* bottom = src.row(inside ? y0 + 1 : place(y0 + 1, height));
    for (int c = 0; c < 3; ++c) {
        const int upper = top[xa + c] * (256 - wx) + top[xb + c] * wx;
        const int lower = bottom[xa + c] * (256 - wx) + bottom[xb + c] * wx;
        // The weights add up to 256 in each direction, so the sum is scaled by 65536; 32768 is
        // half of that and rounds to nearest. Four equal pixels therefore give back exactly their
        // own value.
        out[c] = static_cast<std::uint8_t>((upper * (256 - wy) + lower * wy + 32768) >> 16);
    }
}

// A position as a whole pixel and the weight of the next one out of 256.
std::pair<int, int> fixedPoint(float f) {
    // Floor, not truncation, keeps the weight from going negative: -0.25 becomes pixel -1 with
    // weight 192. A tiny negative position can round to weight 256, which takes the next pixel
    // entirely and still blends correctly.
    const float whole = std::floor(f);
    return {static_cast<int>(whole), static_cast<int>((f - whole) * 256)};
}

void sampleBilinear(const Picture& src, float fx, float fy, bool reflective, std::uint8_t* out) {
    const auto [x0, wx] = fixedPoint(fx);
    const auto [y0, wy] = fixedPoint(fy);
    sampleFixed(src, x0, y0, wx, wy, reflective, out);
}

// dst(x, y) = src at where(x, y), blended.
template <typename Where>
void remap(const Picture& src, Picture& dst, bool reflective, Where where) {
    // The output is sized before the bands start, since they write straight into its rows. `where`
    // is called from several bands at once, so it must not change anything shared.
    prepareEffectOutput(src, dst);
    forEachRowBand(src.height(), DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* d = dst.row(y);
            for (int x = 0; x < src.width(); ++x) {
                const auto [fx, fy] = where(x, y);
                sampleBilinear(src, fx, fy, reflective, d + x * 3);
            }
        }
    });
}

} // namespace

void applyBumpMap(const Picture& src, Picture& dst, const BumpMapParams& params) {
    if (!effectApplies(src, dst))
        return;
    const int width = src.width();
    const int height = src.height();
    // The luminance with the edge repeated one pixel all round, so the slopes need no checks.
    const int padded = width + 2;
    std::vector<std::int16_t> relief(static_cast<std::size_t>(padded) * (height + 2));
    const auto at = [&](int x, int y) -> std::int16_t& {
        return relief[static_cast<std::size_t>(y + 1) * padded + (x + 1)];
    };
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src.row(y);
        for (int x = 0; x < width; ++x, s += 3)
            at(x, y) = static_cast<std::int16_t>(luminance(s[0], s[1], s[2]));
        at(-1, y) = at(0, y);
        at(width, y) = at(width - 1, y);
    }
    // Whole padded rows are copied, so the side columns must be filled first; that is how the four
    // corners get their values.
    std::copy_n(&at(-1, 0), padded, &at(-1, -1));
    std::copy_n(&at(-1, height - 1), padded, &at(-1, height));

    const double azimuth = params.azimuth * std::numbers::pi / 180;
    // At least 1 degree of elevation keeps lz above 0, which the shading divides by.
    const double elevation = std::clamp(params.elevation, 1, 90) * std::numbers::pi / 180;
    // Light direction with y pointing down, as rows run.
    const float lx = static_cast<float>(std::cos(azimuth) * std::cos(elevation));
    const float ly = static_cast<float>(-std::sin(azimuth) * std::cos(elevation));
    const float lz = static_cast<float>(std::sin(elevation));
    const float depth =
        static_cast<float>(std::clamp(params.depth, 1, 20) / 32.0 * params.pixelSize);
    prepareEffectOutput(src, dst);
    forEachRowBand(height, DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::int16_t* up = &at(0, y - 1);
            const std::int16_t* mid = &at(0, y);
            const std::int16_t* down = &at(0, y + 1);
            const std::uint8_t* s = src.row(y);
            std::uint8_t* d = dst.row(y);
            for (int x = 0; x < width; ++x) {
                // Sobel slopes of the relief.
                const int gx = (up[x + 1] + 2 * mid[x + 1] + down[x + 1]) -
                               (up[x - 1] + 2 * mid[x - 1] + down[x - 1]);
                const int gy =
                    (down[x - 1] + 2 * down[x] + down[x + 1]) - (up[x - 1] + 2 * up[x] + up[x + 1]);
                // With no slope the shade works out as lz / 1 / lz = 1, so copying gives the same
                // bytes without the square root.
                if (gx == 0 && gy == 0) {
                    d[x * 3] = s[x * 3];
                    d[x * 3 + 1] = s[x * 3 + 1];
                    d[x * 3 + 2] = s[x * 3 + 2];
                    continue;
                }
                const float nx = -gx * depth, ny = -gy * depth;
                // The cosine between the surface normal (nx, ny, 1) and the light, divided by lz
                // so that level ground has shade 1. Slopes towards the light exceed 1 and
                // brighten, while those turned away from it stop at 0, which is black.
                const float shade =
                    std::max(0.0f, nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1) / lz;
                for (int c = 0; c < 3; ++c)
                    d[x * 3 + c] = clampToByte(s[x * 3 + c] * shade);
            }
        }
    });
}

void applyLens(const Picture& src, Picture& dst, const LensParams& params) {
    if (!effectApplies(src, dst))
        return;
    // Any negative coordinate selects the middle, separately for each axis.
    const float cx = params.centreX < 0 ? src.width() / 2.0f : static_cast<float>(params.centreX);
    const float cy = params.centreY < 0 ? src.height() / 2.0f : static_cast<float>(params.centreY);
    const float radius = params.radius > 0 ? static_cast<float>(params.radius)
                                           : std::min(src.width(), src.height()) / 2.0f;
    const double power = std::clamp(params.refraction, 1.0, 10.0) - 1;
    // Inside, a point at distance d shows what lies at radius (d / radius)^refraction, that is
    // its offset times (d / radius)^(refraction - 1): a table over the squared distance ratio.
    constexpr int Steps = 4096;
    std::array<float, Steps + 2> pulls{};
    // The table is indexed by the squared ratio, so halving the exponent saves a square root per
    // pixel. With refraction 2, a point halfway out has ratio 0.25, entry 1024, and pull 0.25^0.5
    // = 0.5: it shows what lies a quarter of the radius from the centre.
    for (int i = 0; i <= Steps + 1; ++i)
        pulls[i] = static_cast<float>(std::pow(std::min(1.0, i / double(Steps)), power / 2));
    const float radiusSquared = radius * radius;
    remap(src, dst, false, [&](int x, int y) {
        const float dx = x - cx, dy = y - cy;
        const float ratio = (dx * dx + dy * dy) / radiusSquared;
        // Outside the lens the position is the pixel's own, with both weights 0, so the source
        // bytes come through exactly.
        if (ratio >= 1)
            return std::pair{static_cast<float>(x), static_cast<float>(y)};
        const float at = ratio * Steps;
        const int i = static_cast<int>(at);
        // Linear interpolation between neighbouring entries; ratio is below 1 here, so i + 1 stays
        // within the table.
        const float pull = pulls[i] + (pulls[i + 1] - pulls[i]) * (at - i);
        return std::pair{cx + dx * pull, cy + dy * pull};
    });
}

void applyWave(const Picture& src, Picture& dst, const WaveParams& params) {
    if (!effectApplies(src, dst))
        return;
    // A wavelength below 1 counts as 1, which also avoids a division by zero.
    const float step = 2 * std::numbers::pi_v<float> / std::max(1, params.wavelength);
    const float phase = params.phase * std::numbers::pi_v<float> / 180;
    const float amplitude = static_cast<float>(params.amplitude);
    // Rows move by whole pixels plus a weight, the same along a row; columns likewise.
    std::vector<std::pair<int, int>> across(static_cast<std::size_t>(src.width()));
    // The vertical shift depends on the column alone, so it is computed once here and shared by
    // all rows.
    for (int x = 0; x < src.width(); ++x)
        across[x] = fixedPoint(amplitude * std::sin(x * step + phase));
    prepareEffectOutput(src, dst);
    forEachRowBand(src.height(), DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            // The sideways shift depends on the row alone: with amplitude 10, wavelength 60 and
            // phase 0, row 15 is at the crest and reads about 10 pixels to the right.
            const auto [shift, wx] = fixedPoint(amplitude * std::sin(y * step + phase));
            std::uint8_t* d = dst.row(y);
            for (int x = 0; x < src.width(); ++x)
                sampleFixed(src, x + shift, y + across[x].first, wx, across[x].second,
                            params.reflective, d + x * 3);
        }
    });
}

} // namespace parvello
