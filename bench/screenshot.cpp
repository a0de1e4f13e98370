/*
 * Paints a synthetic desktop back to front: wallpaper first, then two overlapping windows, a photo
 * area, the bottom bar and its text. Shapes go straight into one Picture, and later ones cover
 * earlier ones. A single Random is passed by reference through the drawing calls, so its state
 * ties them together: adding, removing or reordering a draw changes everything random painted
 * after it. The marked variant works on a copy of a finished picture and uses no random numbers.
 */
#include "screenshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace parvello::bench {

namespace {

// A linear congruential generator whose unsigned state wraps modulo 2^32, so a seed gives the same
// sequence on any platform, which the standard distributions do not promise.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t next() {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped; results stay below 2^24.
        return m_state >> 8;
    }
    // Gives 0 to n - 1, so below(9) is 0 to 8. n must be positive, since zero would divide by
    // zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t m_state;
};

// Alpha runs from 0 (all a) to 255 (all b), and both ends are exact. Adding 127 rounds to nearest:
// mix(0, 255, 90) is 23077 / 255, which gives 90.
std::uint8_t mix(std::uint8_t a, std::uint8_t b, int alpha) {
    return static_cast<std::uint8_t>((a * (255 - alpha) + b * alpha + 127) / 255);
}

void blend(Picture& p, int x, int y, Rgb c, int alpha) {
    // Strokes may run past the picture's edge, and the raw row pointer below has no check of its
    // own.
    if (x < 0 || y < 0 || x >= p.width() || y >= p.height())
        return;
    std::uint8_t* q = p.row(y) + 3 * static_cast<std::size_t>(x);
    q[0] = mix(q[0], c.r, alpha);
    q[1] = mix(q[1], c.g, alpha);
    q[2] = mix(q[2], c.b, alpha);
}

void fillRect(Picture& p, int x0, int y0, int w, int h, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(p.height(), y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width(), x0 + w); ++x)
            p.setPixel(x, y, c);
}

// The shade is measured from y0 even when the top is clipped, so clipping does not shift the
// gradient. Dividing by h - 1 makes the last row exactly the bottom colour: with h = 28, row 27
// gives 255. A single row takes the top colour.
void verticalGradient(Picture& p, int x0, int y0, int w, int h, Rgb top, Rgb bottom) {
    for (int y = std::max(0, y0); y < std::min(p.height(), y0 + h); ++y) {
        const int a = h > 1 ? (y - y0) * 255 / (h - 1) : 0;
        const Rgb c{mix(top.r, bottom.r, a), mix(top.g, bottom.g, a), mix(top.b, bottom.b, a)};
        for (int x = std::max(0, x0); x < std::min(p.width(), x0 + w); ++x)
            p.setPixel(x, y, c);
    }
}

// A word: a few glyph-like strokes with grey edges, as font smoothing leaves them.
int drawWord(Picture& p, int x, int baseline, int size, Rgb ink, Random& random) {
    const int letters = 2 + random.below(7);
    for (int l = 0; l < letters; ++l) {
        // For size 12 a letter is 6 to 10 pixels wide, and about one in three has full height.
        const int w = size / 2 + random.below(size / 3 + 1);
        const int tall = random.below(3) == 0 ? size : size * 2 / 3;
        // Upright stroke, one bar, and anti-aliased left and right edges.
        for (int y = baseline - tall; y < baseline; ++y) {
            blend(p, x, y, ink, 90);
            blend(p, x + 1, y, ink, 255);
            blend(p, x + 2, y, ink, 140);
        }
        // The bar falls in the upper half of the letter: for a height of 12, 6 to 12 rows above
        // the baseline.
        const int bar = baseline - tall / 2 - random.below(tall / 2 + 1);
        for (int xx = x + 1; xx < x + w; ++xx) {
            blend(p, xx, bar, ink, 230);
            blend(p, xx, bar + 1, ink, 70);
        }
        if (random.below(2) == 0)
            for (int y = baseline - tall * 2 / 3; y < baseline; ++y)
                blend(p, x + w - 1, y, ink, 200);
        x += w + 2;
    }
    // Where the next word may start, before the caller adds its space.
    return x;
}

// Keeps a margin of 8 at the sides and ends each line at a random place, up to a third of the
// width short. A strip 24 high gets one line: its first baseline is 15 to 18 down, under the limit
// of 20, and the next would be past it.
void drawTextLines(Picture& p, int x0, int y0, int w, int h, Rgb ink, Random& random) {
    const int size = 11 + random.below(4);
    for (int baseline = y0 + size + 4; baseline < y0 + h - 4; baseline += size + 7) {
        int x = x0 + 8;
        const int end = x0 + w - 8 - random.below(w / 3 + 1);
        // Only the start of a word is tested, so a long word can run beyond the end of its line.
        while (x < end - size * 3) {
            x = drawWord(p, x, baseline, size, ink, random);
            x += size / 2 + 2;
        }
    }
}

void drawPhoto(Picture& p, int x0, int y0, int w, int h, Random& random) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
            const double sky = 1.0 - v;
            const double hill = 0.5 + 0.5 * std::sin(u * 9.0 + std::cos(v * 7.0) * 2.0);
            // Drawn for each pixel, even one clipped below, so the numbers used depend only on w
            // and h.
            const int noise = random.below(9) - 4;
            const auto clamp = [](double c) {
                return static_cast<std::uint8_t>(std::clamp(c, 0.0, 255.0));
            };
            const Rgb c{clamp(70 + 120 * sky + 40 * hill + noise),
                        clamp(90 + 100 * hill + 30 * sky + noise),
                        clamp(60 + 170 * sky * (1.0 - 0.3 * hill) + noise)};
            // Only the right and bottom edges are tested; x0 and y0 must not be negative.
            if (x0 + x < p.width() && y0 + y < p.height())
                p.setPixel(x0 + x, y0 + y, c);
        }
}

// Stacks a one-pixel frame, a title bar of 28 rows, a strip of 24 and the body from row 52. The
// button comes last because it covers body text.
void drawWindow(Picture& p, int x, int y, int w, int h, Random& random) {
    fillRect(p, x - 1, y - 1, w + 2, h + 2, {60, 60, 70});
    verticalGradient(p, x, y, w, 28, {58, 110, 200}, {30, 70, 150});
    drawTextLines(p, x + 4, y + 2, std::min(w / 2, 300), 24, {255, 255, 255}, random);
    for (int b = 0; b < 3; ++b)
        fillRect(p, x + w - 26 - 24 * b, y + 6, 18, 16,
                 b == 0 ? Rgb{200, 60, 50} : Rgb{90, 130, 210});
    fillRect(p, x, y + 28, w, 24, {236, 236, 236});
    drawTextLines(p, x, y + 28, w, 24, {30, 30, 30}, random);
    fillRect(p, x, y + 52, w, h - 52, {255, 255, 255});
    const int side = std::min(180, w / 4);
    fillRect(p, x, y + 52, side, h - 52, {242, 244, 248});
    drawTextLines(p, x, y + 60, side, h - 70, {50, 60, 80}, random);
    drawTextLines(p, x + side, y + 60, w - side, h - 70, {20, 20, 20}, random);
    fillRect(p, x + w - 120, y + h - 40, 100, 28, {0, 120, 215});
    drawTextLines(p, x + w - 120, y + h - 40, 100, 26, {255, 255, 255}, random);
}

} // namespace

// At 1920 x 1080 the first window spans x 96 to 1152 and the second starts at 864, so they
// overlap; the photo, at 1104, 296 and 480 x 270, lies inside the second.
Picture makeScreenshot(int width, int height) {
    Picture p(width, height);
    Random random(20240601);
    verticalGradient(p, 0, 0, width, height, {20, 60, 110}, {120, 170, 210});
    drawWindow(p, width / 20, height / 14, width * 11 / 20, height * 10 / 14, random);
    drawWindow(p, width * 9 / 20, height / 5, width / 2, height * 3 / 5, random);
    drawPhoto(p, width * 9 / 20 + width / 8, height / 5 + 80, width / 4, height / 4, random);
    fillRect(p, 0, height - 40, width, 40, {32, 32, 36});
    for (int i = 0; i < 8; ++i)
        fillRect(p, 10 + i * 48, height - 34, 36, 28,
                 {static_cast<std::uint8_t>(60 + 20 * i), 90, 140});
    drawTextLines(p, width - 160, height - 40, 150, 40, {230, 230, 230}, random);
    return p;
}

// The patch must be smaller than the picture both ways, as an equal size makes the remainder
// divide by zero, and index must not be negative. Index 1 gives colour 37, 91, 242 at 97, 53 when
// there is room. Colours repeat after 256 indexes.
Picture markedScreenshot(const Picture& base, int index, int patchWidth, int patchHeight) {
    Picture picture = base;
    const Rgb colour{static_cast<std::uint8_t>(index * 37), static_cast<std::uint8_t>(index * 91),
                     static_cast<std::uint8_t>(255 - index * 13)};
    const int x0 = (index * 97) % (picture.width() - patchWidth);
    const int y0 = (index * 53) % (picture.height() - patchHeight);
    for (int y = y0; y < y0 + patchHeight; ++y)
        for (int x = x0; x < x0 + patchWidth; ++x)
            picture.setPixel(x, y, colour);
    return picture;
}

} // namespace parvello::bench
