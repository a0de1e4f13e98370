#include "imaging/ops/rotate.h"

#include "imaging/ops/luminance.h"
#include "imaging/ops/parallel_rows.h"
#include "imaging/ops/picture_size_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace parvello {

namespace {

constexpr int TileSide = 64;

// Where source pixel (x, y) of a width x height picture lands after `turns` quarter turns.
void copyTurned(const Picture& src, Picture& dst, int turns) {
    const int w = src.width();
    const int h = src.height();
    const auto target = [&](int x, int y) -> std::array<int, 2> {
        switch (turns) {
        case 1:
            return {y, w - 1 - x};
        case 2:
            return {w - 1 - x, h - 1 - y};
        default:
            return {h - 1 - y, x};
        }
    };
    // Tiles keep both the rows read and the rows written in the cache.
    for (int ty = 0; ty < h; ty += TileSide)
        for (int tx = 0; tx < w; tx += TileSide)
            for (int y = ty; y < std::min(h, ty + TileSide); ++y)
                for (int x = tx; x < std::min(w, tx + TileSide); ++x) {
                    const auto [dx, dy] = target(x, y);
                    if (src.isMono()) {
                        dst.setBit(dx, dy, src.bit(x, y));
                        continue;
                    }
                    const std::uint8_t* s = src.row(y) + static_cast<std::size_t>(x) * 3;
                    std::uint8_t* d = dst.row(dy) + static_cast<std::size_t>(dx) * 3;
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                }
}

struct Sample {
    int index;  // first source pixel
    int weight; // of the second source pixel, 0 to 256
};

// The source position x + shift as a first pixel and a blend weight (nearest pixel, weight 0,
// without antialiasing).
Sample sampleAt(double shift, Antialias antialias) {
    if (antialias == Antialias::Off)
        return {static_cast<int>(std::floor(shift + 0.5)), 0};
    const double first = std::floor(shift);
    return {static_cast<int>(first), static_cast<int>(std::lround((shift - first) * 256))};
}

std::uint8_t blend(int a, int b, int weight) {
    return static_cast<std::uint8_t>((a * (256 - weight) + b * weight + 128) >> 8);
}

// Rows shifted sideways: out(x, y) = in(x + shift(y), y), with shift(y) = offset - slope * v
// and v the row's distance from the middle.
void shearRows(const Picture& in, Picture& out, double slope, Antialias antialias, Rgb background) {
    const double offset = (in.width() - out.width()) / 2.0;
    const std::uint8_t bg[3] = {background.r, background.g, background.b};
    forEachRowBand(out.height(), DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const double v = y + 0.5 - in.height() / 2.0;
            const Sample s = sampleAt(offset - slope * v, antialias);
            const std::uint8_t* src = in.row(y);
            std::uint8_t* dst = out.row(y);
            const auto channel = [&](int x, int c) -> int {
                return x >= 0 && x < in.width() ? src[x * 3 + c] : bg[c];
            };
            // Where both source pixels lie inside the row no checks are needed.
            const int inside0 = std::clamp(-s.index, 0, out.width());
            const int inside1 = std::clamp(in.width() - 1 - s.index, inside0, out.width());
            const auto edge = [&](int x) {
                const int sx = x + s.index;
                for (int c = 0; c < 3; ++c)
                    dst[x * 3 + c] = blend(channel(sx, c), channel(sx + 1, c), s.weight);
            };
            for (int x = 0; x < inside0; ++x)
                edge(x);
            const std::uint8_t* a = src + (inside0 + s.index) * 3;
            for (int i = inside0 * 3; i < inside1 * 3; ++i, ++a)
                dst[i] = blend(a[0], a[3], s.weight);
            for (int x = inside1; x < out.width(); ++x)
                edge(x);
        }
    });
}

// Columns shifted up or down: out(x, y) = in(x, y + shift(x)), shift(x) = offset - slope * u
// with u the column's distance from the middle.
void shearColumns(const Picture& in, Picture& out, double slope, Antialias antialias,
                  Rgb background) {
    const double offset = (in.height() - out.height()) / 2.0;
    std::vector<Sample> samples(static_cast<std::size_t>(out.width()));
    for (int x = 0; x < out.width(); ++x)
        samples[x] = sampleAt(offset - slope * (x + 0.5 - in.width() / 2.0), antialias);
    const std::uint8_t bg[3] = {background.r, background.g, background.b};
    forEachRowBand(out.height(), DefaultOpThreads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* dst = out.row(y);
            for (int x = 0; x < out.width(); ++x) {
                const int sy = y + samples[x].index;
                const std::uint8_t* a = sy >= 0 && sy < in.height() ? in.row(sy) + x * 3 : bg;
                const std::uint8_t* b =
                    sy + 1 >= 0 && sy + 1 < in.height() ? in.row(sy + 1) + x * 3 : bg;
                for (int c = 0; c < 3; ++c)
                    dst[x * 3 + c] = blend(a[c], b[c], samples[x].weight);
            }
        }
    });
}

// The extent of a centred w x h rectangle's corners after the map, rounded up to whole pixels.
template <typename Map> std::array<long long, 2> extentAfter(double w, double h, Map map) {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const double u : {-w / 2, w / 2})
        for (const double v : {-h / 2, h / 2}) {
            const auto [x, y] = map(u, v);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    constexpr double Slack = 1e-6; // keeps rounding noise from adding a pixel
    return {static_cast<long long>(std::ceil(maxX - minX - Slack)),
            static_cast<long long>(std::ceil(maxY - minY - Slack))};
}

Picture toMono(const Picture& rgb) {
    Picture mono(rgb.width(), rgb.height(), PixelFormat::Mono1);
    for (int y = 0; y < rgb.height(); ++y) {
        const std::uint8_t* p = rgb.row(y);
        for (int x = 0; x < rgb.width(); ++x, p += 3)
            mono.setBit(x, y, luminance(p[0], p[1], p[2]) >= 128);
    }
    return mono;
}

// The first two shears go into buffers kept per thread: on a screen-sized picture the page
// faults of fresh memory cost several times the shears themselves, and the effect dialog's
// preview turns the picture again on every change. Larger pictures get fresh memory that is
// given back, so one huge turn does not hold hundreds of megabytes for good.
constexpr std::size_t KeptShearBytes = std::size_t{32} << 20;
thread_local Picture KeptPass1;
thread_local Picture KeptPass2;

Picture& shearBuffer(Picture& kept, Picture& fresh, int width, int height) {
    const bool keep =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 <= KeptShearBytes;
    Picture& buffer = keep ? kept : fresh;
    buffer.reset(width, height);
    return buffer;
}

} // namespace

Picture rotateQuarterTurns(const Picture& src, int turns) {
    Picture dst;
    rotateQuarterTurns(src, turns, dst);
    return dst;
}

void rotateQuarterTurns(const Picture& src, int turns, Picture& dst) {
    turns = ((turns % 4) + 4) % 4;
    if (turns == 0 || src.isNull()) {
        dst = src;
        return;
    }
    const bool swaps = turns % 2 == 1;
    dst.reset(swaps ? src.height() : src.width(), swaps ? src.width() : src.height(), src.format());
    dst.setDpi(swaps ? src.dpiY() : src.dpiX(), swaps ? src.dpiX() : src.dpiY());
    copyTurned(src, dst, turns);
}

Result<Picture> rotate(const Picture& src, double degrees, Antialias antialias, Rgb background) {
    if (!std::isfinite(degrees))
        return Error{"The angle is not a number."};
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    const int turns = static_cast<int>(std::lround(angle / 90.0));
    const double rest = angle - 90.0 * turns;
    Picture turned = rotateQuarterTurns(src, turns);
    if (std::abs(rest) < 1e-9 || turned.isNull())
        return turned;

    const double theta = rest * std::numbers::pi / 180.0;
    const double alpha = std::tan(theta / 2);
    const double beta = -std::sin(theta);
    const double w = turned.width();
    const double h = turned.height();
    // The turn is X(alpha) Y(beta) X(alpha) on centred coordinates, y pointing down.
    const auto first = [&](double u, double v) { return std::array{u + alpha * v, v}; };
    const auto second = [&](double u, double v) {
        const auto [x, y] = first(u, v);
        return std::array{x, y + beta * x};
    };
    const auto third = [&](double u, double v) {
        const auto [x, y] = second(u, v);
        return std::array{x + alpha * y, y};
    };
    const auto size1 = extentAfter(w, h, first);
    const auto size2 = extentAfter(w, h, second);
    const auto size3 = extentAfter(w, h, third);
    for (const auto& size : {size1, size2, size3})
        if (Status ok = checkNewPictureSize(size[0], size[1]); !ok)
            return ok.error();

    const bool mono = turned.isMono();
    if (mono)
        turned = turned.toRgb24();
    Picture fresh1;
    Picture fresh2;
    Picture& pass1 = shearBuffer(KeptPass1, fresh1, static_cast<int>(size1[0]), turned.height());
    shearRows(turned, pass1, alpha, antialias, background);
    Picture& pass2 = shearBuffer(KeptPass2, fresh2, pass1.width(), static_cast<int>(size2[1]));
    shearColumns(pass1, pass2, beta, antialias, background);
    Picture pass3(static_cast<int>(size3[0]), pass2.height());
    shearRows(pass2, pass3, alpha, antialias, background);
    Picture out = mono ? toMono(pass3) : std::move(pass3);
    out.setDpi(turned.dpiX(), turned.dpiY());
    return out;
}

} // namespace parvello
