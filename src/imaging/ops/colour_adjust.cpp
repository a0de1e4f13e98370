/*
 * Adjusts tone and colour in one of two ways. Contrast, RGB and equalisation treat each channel by
 * itself, so they work out a table of 256 results and apply it to the picture. The hue effects
 * need all three channels together, so they take each pixel to hue, saturation and value or
 * lightness, shift those and convert back. Out-of-range parameters are clamped, and every effect
 * first asks effectApplies whether there is anything to do.
 */
#include "imaging/ops/colour_adjust.h"

#include "imaging/ops/effect_support.h"

#include <algorithm>
#include <cmath>

namespace parvello {

namespace {

struct Colour {
    float r, g, b; // 0 to 1
};

// fmod keeps the sign of its argument, so -30 stays -30 and needs the added 360 to become 330.
float wrapHue(float h) {
    h = std::fmod(h, 360.0f);
    return h < 0 ? h + 360.0f : h;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Hue in degrees, and the spread and largest channel of the colour.
float hueOf(const Colour& c, float high, float spread) {
    // A grey has no hue; 0 stands in and the divisions below are avoided.
    if (spread <= 0)
        return 0;
    // Only this case can go below 0, when blue exceeds green; the other two stay within 60 to 180
    // and 180 to 300.
    if (high == c.r)
        return wrapHue(60.0f * (c.g - c.b) / spread);
    if (high == c.g)
        return 60.0f * (c.b - c.r) / spread + 120.0f;
    return 60.0f * (c.r - c.g) / spread + 240.0f;
}

// The colour of hue h (degrees) with chroma `chroma`, lifted by `floor`.
Colour fromHue(float h, float chroma, float floor) {
    const float sector = h / 60.0f;
    // The middle channel rises and falls between neighbouring sectors: hue 90 gives sector 1.5 and
    // x = chroma / 2, so full chroma comes out as (0.5, 1, 0).
    const float x = chroma * (1 - std::abs(std::fmod(sector, 2.0f) - 1));
    Colour c{};
    // The remainder matters when a tiny negative hue plus 360 rounds to exactly 360: sector 6 then
    // counts as sector 0, which is red.
    switch (static_cast<int>(sector) % 6) {
    case 0:
        c = {chroma, x, 0};
        break;
    case 1:
        c = {x, chroma, 0};
        break;
    case 2:
        c = {0, chroma, x};
        break;
    case 3:
        c = {0, x, chroma};
        break;
    case 4:
        c = {x, 0, chroma};
        break;
    default:
        c = {chroma, 0, x};
        break;
    }
    return {c.r + floor, c.g + floor, c.b + floor};
}

// `change` must depend on the colour alone, as it is not called for a repeat. The two pictures
// must also be different ones, or s[-3] would already hold a changed colour.
template <typename Change> void perPixel(const Picture& src, Picture& dst, Change change) {
    mapPixels(src, dst, [&](const std::uint8_t* s, std::uint8_t* d, int x) {
        // Screenshots repeat colours along a row: a repeat takes the last result.
        if (x > 0 && s[0] == s[-3] && s[1] == s[-2] && s[2] == s[-1]) {
            d[0] = d[-3];
            d[1] = d[-2];
            d[2] = d[-1];
            return;
        }
        const Colour out = change(Colour{s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f});
        d[0] = clampToByte(out.r * 255.0);
        d[1] = clampToByte(out.g * 255.0);
        d[2] = clampToByte(out.b * 255.0);
    });
}

// A hue shift in degrees and two shifts in percentage points, as fractions.
struct Shifts {
    float hue, first, second;
};

Shifts shiftsOf(int hue, int first, int second) {
    return {static_cast<float>(std::clamp(hue, -180, 180)), std::clamp(first, -100, 100) / 100.0f,
            std::clamp(second, -100, 100) / 100.0f};
}

} // namespace

void adjustContrast(const Picture& src, Picture& dst, const ContrastParams& params) {
    if (!effectApplies(src, dst))
        return;
    // Squaring gives 4 at contrast 100, 1 at 0 and 0 at -100. At 100, a value of 150 becomes 22 *
    // 4 + 128 = 216 before the brightness is added.
    const double factor = std::pow((100.0 + std::clamp(params.contrast, -100, 100)) / 100.0, 2);
    const double lift = std::clamp(params.brightness, -100, 100) * 255.0 / 100.0;
    ChannelTable table{};
    for (int v = 0; v < 256; ++v)
        table[v] = clampToByte((v - 128) * factor + 128 + lift);
    applyChannelTables(src, dst, {table, table, table});
}

void adjustRgb(const Picture& src, Picture& dst, const RgbParams& params) {
    if (!effectApplies(src, dst))
        return;
    std::array<ChannelTable, 3> tables{};
    const int lift[3] = {params.red, params.green, params.blue};
    // Each lift is clamped before it is added, so even an extreme parameter cannot overflow the
    // sum.
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            tables[c][v] = clampToByte(v + std::clamp(lift[c], -255, 255));
    applyChannelTables(src, dst, tables);
}

void adjustHsv(const Picture& src, Picture& dst, const HsvParams& params) {
    if (!effectApplies(src, dst))
        return;
    const Shifts shift = shiftsOf(params.hue, params.saturation, params.value);
    // Copying keeps the bytes exact and spares the trip through floating point.
    if (shift.hue == 0 && shift.first == 0 && shift.second == 0) {
        dst = src;
        return;
    }
    perPixel(src, dst, [&](const Colour& c) {
        const float high = std::max({c.r, c.g, c.b});
        const float low = std::min({c.r, c.g, c.b});
        const float hue = wrapHue(hueOf(c, high, high - low) + shift.hue);
        // Black would divide by zero, so it counts as unsaturated. A grey has hue 0, so raising
        // its saturation alone tints it red.
        const float sat = clamp01((high > 0 ? (high - low) / high : 0) + shift.first);
        const float val = clamp01(high + shift.second);
        const float chroma = val * sat;
        // Lifting by val - chroma makes the largest channel equal val.
        return fromHue(hue, chroma, val - chroma);
    });
}

void adjustHsl(const Picture& src, Picture& dst, const HslParams& params) {
    if (!effectApplies(src, dst))
        return;
    const Shifts shift = shiftsOf(params.hue, params.saturation, params.lightness);
    if (shift.hue == 0 && shift.first == 0 && shift.second == 0) {
        dst = src;
        return;
    }
    perPixel(src, dst, [&](const Colour& c) {
        const float high = std::max({c.r, c.g, c.b});
        const float low = std::min({c.r, c.g, c.b});
        const float spread = high - low;
        const float light = (high + low) / 2;
        // With a spread above 0 the lightness lies strictly between 0 and 1, so the divisor is not
        // zero. Channels from 0.25 to 0.75 give 0.5 / 1 = 0.5.
        const float sat = spread > 0 ? spread / (1 - std::abs(2 * light - 1)) : 0;
        const float hue = wrapHue(hueOf(c, high, spread) + shift.hue);
        const float newLight = clamp01(light + shift.second);
        const float newSat = clamp01(sat + shift.first);
        // The room for chroma shrinks towards black and white: lightness 0.75 at saturation 0.5
        // gives 0.25, and the channels then run from 0.625 to 0.875, centred on 0.75.
        const float chroma = (1 - std::abs(2 * newLight - 1)) * newSat;
        return fromHue(hue, chroma, newLight - chroma / 2);
    });
}

void equalize(const Picture& src, Picture& dst, const EqualizationParams& params) {
    if (!effectApplies(src, dst))
        return;
    // Bounds given in the wrong order are swapped.
    const int low = std::clamp(std::min(params.low, params.high), 0, 255);
    const int high = std::clamp(std::max(params.low, params.high), 0, 255);
    std::array<std::array<long long, 256>, 3> histogram{};
    for (int y = 0; y < src.height(); ++y) {
        const std::uint8_t* s = src.row(y);
        for (int x = 0; x < src.width(); ++x, s += 3)
            for (int c = 0; c < 3; ++c)
                ++histogram[c][s[c]];
    }
    const long long total = static_cast<long long>(src.width()) * src.height();
    std::array<ChannelTable, 3> tables{};
    for (int c = 0; c < 3; ++c) {
        long long first = 0; // pixels of the channel's lowest value
        for (int v = 0; v < 256 && first == 0; ++v)
            first = histogram[c][v];
        long long below = 0;
        for (int v = 0; v < 256; ++v) {
            // Four pixels of values 10, 20, 30 and 40 spread over 0..255 give 20 the result (2 -
            // 1) * 255 / 3 = 85. The lowest value present lands on `low` and the highest on
            // `high`.
            below += histogram[c][v];
            tables[c][v] = total == first ? static_cast<std::uint8_t>(v)
                                          : clampToByte(low + static_cast<double>(below - first) *
                                                                  (high - low) / (total - first));
        }
    }
    applyChannelTables(src, dst, tables);
}

} // namespace parvello
