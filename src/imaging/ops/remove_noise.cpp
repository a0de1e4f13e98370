#include "imaging/ops/remove_noise.h"

#include "imaging/ops/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace parvello {

namespace {

// The area's bits with a ring of one pixel around them, one byte each.
struct BitGrid {
    int width = 0; // with the border
    int height = 0;
    std::vector<std::uint8_t> cells;

    std::uint8_t& at(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
    int setNeighbours(int x, int y) {
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                count += (dx != 0 || dy != 0) && at(x + dx, y + dy);
        return count;
    }
    // The one set neighbour of (x, y), which has exactly one.
    std::pair<int, int> onlyNeighbour(int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && at(x + dx, y + dy))
                    return {x + dx, y + dy};
        return {x, y};
    }
};

// Clears specks of white pixels, or with `flip` of black ones.
void removeSpecksOf(Picture& picture, const PixelArea& a, int passes, bool flip) {
    BitGrid grid{a.width + 2, a.height + 2, {}};
    grid.cells.assign(static_cast<std::size_t>(grid.width) * grid.height, 0);
    // The ring around the area holds the pixels next to it, which are read but never changed,
    // so that a pixel at the area's edge is a speck only if it is one in the picture.
    for (int y = -1; y <= a.height; ++y)
        for (int x = -1; x <= a.width; ++x) {
            const int px = a.x + x;
            const int py = a.y + y;
            if (px >= 0 && py >= 0 && px < picture.width() && py < picture.height())
                grid.at(x + 1, y + 1) = picture.bit(px, py) != flip;
        }

    std::vector<std::pair<int, int>> specks;
    for (int pass = 0; pass < passes; ++pass) {
        specks.clear();
        for (int y = 1; y <= a.height; ++y)
            for (int x = 1; x <= a.width; ++x) {
                if (!grid.at(x, y))
                    continue;
                const int count = grid.setNeighbours(x, y);
                if (count == 0) {
                    specks.emplace_back(x, y);
                } else if (count == 1) {
                    // A pair that reaches out of the area may be part of something larger there.
                    const auto [nx, ny] = grid.onlyNeighbour(x, y);
                    const bool inside = nx >= 1 && ny >= 1 && nx <= a.width && ny <= a.height;
                    if (inside && grid.setNeighbours(nx, ny) == 1)
                        specks.emplace_back(x, y);
                }
            }
        if (specks.empty())
            break;
        for (const auto& [x, y] : specks)
            grid.at(x, y) = 0;
    }
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            picture.setBit(a.x + x, a.y + y, (grid.at(x + 1, y + 1) != 0) != flip);
}

void removeMonoSpecks(Picture& picture, const PixelArea& a, int passes, InvertBits invert) {
    if (invert == InvertBits::Yes)
        removeSpecksOf(picture, a, passes, true);
    removeSpecksOf(picture, a, passes, false);
}

void smoothColourSpecks(Picture& picture, const PixelArea& a, int passes) {
    if (a.width < 3 || a.height < 3)
        return;
    Picture before;
    std::atomic<bool> changed = true;
    // A pass that changes nothing leaves every later pass nothing to do.
    for (int pass = 0; pass < passes && changed; ++pass) {
        changed = false;
        before = picture;
        // The area's border pixels lack some neighbours and stay as they are.
        forEachRowBand(a.height - 2, DefaultOpThreads, [&](int b0, int b1) {
            bool bandChanged = false;
            for (int y = a.y + 1 + b0; y < a.y + 1 + b1; ++y) {
                const std::uint8_t* rows[3] = {before.row(y - 1), before.row(y), before.row(y + 1)};
                std::uint8_t* out = picture.row(y);
                // Byte by byte: the same channel of the neighbours is 3 bytes away.
                const std::uint8_t* up = rows[0];
                const std::uint8_t* mid = rows[1];
                const std::uint8_t* down = rows[2];
                for (int i = (a.x + 1) * 3; i < (a.x + a.width - 1) * 3; ++i) {
                    const std::uint8_t low =
                        std::min({up[i - 3], up[i], up[i + 3], mid[i - 3], mid[i + 3], down[i - 3],
                                  down[i], down[i + 3]});
                    const std::uint8_t high =
                        std::max({up[i - 3], up[i], up[i + 3], mid[i - 3], mid[i + 3], down[i - 3],
                                  down[i], down[i + 3]});
                    const std::uint8_t v = std::clamp(mid[i], low, high);
                    bandChanged |= v != mid[i];
                    out[i] = v;
                }
            }
            if (bandChanged)
                changed = true;
        });
    }
}

} // namespace

bool removeNoise(Picture& picture, int passes, InvertBits invert, std::optional<PixelArea> area) {
    if (passes <= 0)
        return false;
    const PixelArea a = areaWithin(picture, area);
    if (a.isEmpty())
        return true;
    if (picture.isMono())
        removeMonoSpecks(picture, a, passes, invert);
    else
        smoothColourSpecks(picture, a, passes);
    return true;
}

} // namespace parvello
