// The nearest palette colour is searched among a few candidates: the colour cube is cut into
// cells, and a cell's candidates are the palette colours that can be nearest to some colour in
// it, found the first time a pixel falls into it. Screenshots repeat colours, so the last
// answers are also kept by colour.

#include "imaging/ops/palette_remap.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

namespace parvello {

namespace {

constexpr int CellBits = 4; // cells of 16 x 16 x 16 colours
constexpr int CellsPerSide = 256 >> CellBits;
constexpr int CellSide = 1 << CellBits;
constexpr std::uint32_t NoCandidates = 0xffffffff;
constexpr int CacheBits = 14;
// Four slots for each palette colour keep the probes short.
constexpr int ExactBits = 10;
constexpr std::uint32_t ExactSlots = 1u << ExactBits;
// The error carried on from a pixel, per channel, is kept within the usual distance between
// neighbouring palette colours, and at least this: more would let a colour the palette cannot
// come near smear across its neighbours, while a coarse palette needs all of it to show shades.
constexpr int MinErrorLimit = 16;

int squared(int v) {
    return v * v;
}

// A colour with bit 24 set, so that no colour's key is 0: NoColour, an empty slot.
constexpr std::uint32_t NoColour = 0;

std::uint32_t keyOf(const std::uint8_t* p) {
    return 1u << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

class NearestColour {
public:
    explicit NearestColour(std::span<const Rgb> palette)
        : m_palette(palette.begin(), palette.end()) {
        m_cellStart.fill(NoCandidates);
        m_cacheKeys.fill(0);
        m_exactKeys.fill(NoColour);
        for (const Rgb& c : m_palette) {
            const std::uint8_t bytes[3] = {c.r, c.g, c.b};
            const std::uint32_t key = keyOf(bytes);
            std::uint32_t slot = exactSlot(key);
            while (m_exactKeys[slot] != NoColour && m_exactKeys[slot] != key)
                slot = (slot + 1) % ExactSlots;
            m_exactKeys[slot] = key;
        }
    }

    // Whether the colour is one of the palette.
    bool inPalette(std::uint32_t key) const {
        for (std::uint32_t slot = exactSlot(key);; slot = (slot + 1) % ExactSlots) {
            if (m_exactKeys[slot] == key)
                return true;
            if (m_exactKeys[slot] == NoColour)
                return false;
        }
    }

    std::uint8_t find(int r, int g, int b) {
        const auto colour = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        const std::uint32_t slot = (colour * 2654435761u) >> (32 - CacheBits);
        const std::uint32_t key = colour | 1u << 24;
        if (m_cacheKeys[slot] == key)
            return m_cacheValues[slot];
        const std::uint8_t nearest = search(r, g, b);
        m_cacheKeys[slot] = key;
        m_cacheValues[slot] = nearest;
        return nearest;
    }

    const Rgb& colour(std::uint8_t index) const { return m_palette[index]; }

private:
    static std::uint32_t exactSlot(std::uint32_t key) {
        return (key * 2654435761u) >> (32 - ExactBits);
    }

    std::uint8_t search(int r, int g, int b) {
        const int cell =
            ((r >> CellBits) * CellsPerSide + (g >> CellBits)) * CellsPerSide + (b >> CellBits);
        if (m_cellStart[cell] == NoCandidates)
            fillCell(cell);
        const std::uint8_t* candidate = m_candidates.data() + m_cellStart[cell];
        const std::uint8_t* end = candidate + m_cellCount[cell];
        std::uint8_t best = *candidate;
        int bestDistance = 1 << 30;
        for (; candidate != end; ++candidate) {
            const Rgb& c = m_palette[*candidate];
            const int distance = squared(r - c.r) + squared(g - c.g) + squared(b - c.b);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = *candidate;
            }
        }
        return best;
    }

    // A palette colour is a candidate when it may lie nearer some colour of the cell than the
    // colour whose farthest distance from the cell is the least.
    void fillCell(int cell) {
        const int low[3] = {(cell / (CellsPerSide * CellsPerSide)) << CellBits,
                            (cell / CellsPerSide % CellsPerSide) << CellBits,
                            (cell % CellsPerSide) << CellBits};
        const std::size_t count = m_palette.size();
        int nearestPart[256], farthestPart[256];
        for (std::size_t i = 0; i < count; ++i) {
            const int channels[3] = {m_palette[i].r, m_palette[i].g, m_palette[i].b};
            int nearestSum = 0, farthestSum = 0;
            for (int c = 0; c < 3; ++c) {
                const int below = low[c] - channels[c];
                const int above = channels[c] - (low[c] + CellSide - 1);
                nearestSum += squared(std::max({below, above, 0}));
                farthestSum += squared(std::max(std::abs(below), std::abs(above)));
            }
            nearestPart[i] = nearestSum;
            farthestPart[i] = farthestSum;
        }
        const int bound = *std::min_element(farthestPart, farthestPart + count);
        m_cellStart[cell] = static_cast<std::uint32_t>(m_candidates.size());
        for (std::size_t i = 0; i < count; ++i)
            if (nearestPart[i] <= bound)
                m_candidates.push_back(static_cast<std::uint8_t>(i));
        m_cellCount[cell] = static_cast<std::uint16_t>(m_candidates.size() - m_cellStart[cell]);
    }

    std::vector<Rgb> m_palette;
    std::array<std::uint32_t, CellsPerSide * CellsPerSide * CellsPerSide> m_cellStart;
    std::array<std::uint16_t, CellsPerSide * CellsPerSide * CellsPerSide> m_cellCount{};
    std::vector<std::uint8_t> m_candidates;
    std::array<std::uint32_t, 1 << CacheBits> m_cacheKeys;
    std::array<std::uint8_t, 1 << CacheBits> m_cacheValues{};
    std::array<std::uint32_t, ExactSlots> m_exactKeys;
};

std::uint8_t clampByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// The median distance from a palette colour to the nearest other one.
int errorLimit(std::span<const Rgb> palette) {
    std::vector<int> nearest;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int best = 1 << 30;
        for (std::size_t j = 0; j < palette.size(); ++j)
            if (j != i)
                best = std::min(best, squared(palette[i].r - palette[j].r) +
                                          squared(palette[i].g - palette[j].g) +
                                          squared(palette[i].b - palette[j].b));
        nearest.push_back(best);
    }
    if (nearest.size() < 2)
        return MinErrorLimit;
    std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
    const int median = static_cast<int>(std::lround(std::sqrt(nearest[nearest.size() / 2])));
    return std::clamp(median, MinErrorLimit, 255);
}

} // namespace

void remapToPalette(Picture& picture, std::span<const Rgb> palette, float dithering) {
    assert(!picture.isMono());
    if (palette.empty())
        return;
    NearestColour nearest(palette.first(std::min<std::size_t>(palette.size(), 256)));
    const int limit = errorLimit(palette.first(std::min<std::size_t>(palette.size(), 256)));
    const int width = picture.width();
    // The error a pixel takes, in sixteenths, for this row and the next; one spare pixel on
    // each side spares the edges a test.
    const auto columns = static_cast<std::size_t>(width + 2) * 3;
    std::vector<int> thisRow(columns, 0), nextRow(columns, 0);
    const int level = static_cast<int>(std::lround(std::clamp(dithering, 0.0f, 1.0f) * 256));
    std::uint32_t lastInPalette = NoColour;
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* row = picture.row(y);
        const bool forwards = y % 2 == 0;
        const int step = forwards ? 1 : -1;
        std::fill(nextRow.begin(), nextRow.end(), 0);
        for (int i = 0; i < width; ++i) {
            const int x = forwards ? i : width - 1 - i;
            std::uint8_t* p = row + 3 * x;
            int* error = thisRow.data() + 3 * (x + 1);
            // Runs of one palette colour are common; they need no look-up after the first.
            const std::uint32_t key = keyOf(p);
            if (key == lastInPalette)
                continue;
            if (nearest.inPalette(key)) {
                lastInPalette = key;
                continue;
            }
            if (level == 0) {
                const Rgb& c = nearest.colour(nearest.find(p[0], p[1], p[2]));
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                continue;
            }
            int wanted[3];
            for (int c = 0; c < 3; ++c)
                wanted[c] = clampByte(p[c] + ((error[c] * level) >> 12));
            const Rgb& chosen = nearest.colour(nearest.find(wanted[0], wanted[1], wanted[2]));
            const int made[3] = {chosen.r, chosen.g, chosen.b};
            int* right = error + 3 * step;
            int* below = nextRow.data() + 3 * (x + 1);
            for (int c = 0; c < 3; ++c) {
                const int e = std::clamp(wanted[c] - made[c], -limit, limit);
                right[c] += 7 * e;
                below[c - 3 * step] += 3 * e;
                below[c] += 5 * e;
                below[c + 3 * step] += e;
                p[c] = static_cast<std::uint8_t>(made[c]);
            }
        }
        std::swap(thisRow, nextRow);
    }
}

} // namespace parvello
