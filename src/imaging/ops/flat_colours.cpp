// Counted in a small table of its own: a screenshot has few flat colours, and a photo, which has
// many, fills the table and then stops adding new ones, so its cost stays one pass.

#include "imaging/ops/flat_colours.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

namespace parvello {

namespace {

constexpr int SlotBits = 12;
constexpr std::uint32_t Slots = 1u << SlotBits;
constexpr std::uint32_t MaxProbes = 8;

struct Counts {
    std::array<std::uint32_t, Slots> keys{}; // the colour with bit 24 set; 0 for none
    std::array<std::uint32_t, Slots> counts{};

    void add(std::uint32_t key, std::uint32_t count) {
        std::uint32_t slot = (key * 2654435761u) >> (32 - SlotBits);
        for (std::uint32_t probe = 0; probe < MaxProbes; ++probe, slot = (slot + 1) % Slots) {
            if (keys[slot] == key || keys[slot] == 0) {
                keys[slot] = key;
                counts[slot] += count;
                return;
            }
        }
    }
};

std::uint32_t keyOf(const std::uint8_t* p) {
    return 1u << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

} // namespace

std::vector<Rgb> flatColours(const Picture& picture, int most, double share) {
    assert(!picture.isMono());
    Counts counts;
    const int width = picture.width();
    // The keys of the row above, written over by this row's as it goes.
    std::vector<std::uint32_t> keys(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        keys[static_cast<std::size_t>(x)] = keyOf(picture.row(0) + 3 * x);
    for (int y = 1; y < picture.height(); ++y) {
        const std::uint8_t* p = picture.row(y);
        std::uint32_t left = keyOf(p);
        keys[0] = left;
        // A run of flat pixels of one colour is counted once.
        std::uint32_t runKey = 0, runLength = 0;
        for (int x = 1; x < width; ++x) {
            p += 3;
            const std::uint32_t key = keyOf(p);
            std::uint32_t& above = keys[static_cast<std::size_t>(x)];
            const std::uint32_t flat = key == left && key == above ? key : 0;
            above = left = key;
            if (flat != runKey) {
                if (runKey)
                    counts.add(runKey, runLength);
                runKey = flat;
                runLength = 0;
            }
            ++runLength;
        }
        if (runKey)
            counts.add(runKey, runLength);
    }

    const double pixels = double(width) * double(picture.height());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found; // count, key
    for (std::uint32_t slot = 0; slot < Slots; ++slot)
        if (counts.keys[slot] && double(counts.counts[slot]) >= share * pixels)
            found.emplace_back(counts.counts[slot], counts.keys[slot]);
    // Equal counts in colour order, so the choice never depends on the table's layout.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    found.resize(std::min(found.size(), static_cast<std::size_t>(std::max(most, 0))));
    std::vector<Rgb> colours;
    for (const auto& [count, key] : found)
        colours.push_back(Rgb{static_cast<std::uint8_t>(key >> 16),
                              static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)});
    return colours;
}

} // namespace parvello
