/*
 * Gives each distinct colour of a picture the next free index as it is met, from the top row down,
 * and stops with `nullopt` at the first colour that no longer fits. `indexColours` walks the
 * pixels and owns the palette, while `ColourTable` finds indices by hashing and appends new
 * colours to that palette, so the two must start out empty together.
 */
#include "imaging/codecs/colour_index.h"

#include <array>
#include <cassert>

namespace parvello::codecs {

namespace {

// Open addressing over 1024 slots: never more than a quarter full with 256 colours.
class ColourTable {
public:
    // The colour's index, a new one if there is room, or -1 when the table is full.
    int indexOf(std::uint32_t colour, std::vector<Rgb>& palette, int maxColours) {
        // Cannot wrap to 0, since colours have 24 bits.
        const std::uint32_t key = colour + 1; // 0 marks an empty slot
        // The product wraps at 32 bits, and its top 10 bits pick one of the 1024 slots.
        std::size_t slot = (colour * 2654435761u) >> 22;
        while (m_keys[slot] != 0) {
            if (m_keys[slot] == key)
                return m_values[slot];
            slot = (slot + 1) & (Slots - 1);
        }
        // Checked before the slot is written; with at most 256 colours it also keeps the new index
        // within a byte.
        if (static_cast<int>(palette.size()) >= maxColours)
            return -1;
        m_keys[slot] = key;
        m_values[slot] = static_cast<std::uint8_t>(palette.size());
        palette.push_back(Rgb{static_cast<std::uint8_t>(colour >> 16),
                              static_cast<std::uint8_t>(colour >> 8),
                              static_cast<std::uint8_t>(colour)});
        return m_values[slot];
    }

private:
    static constexpr std::size_t Slots = 1024;
    std::array<std::uint32_t, Slots> m_keys{};
    std::array<std::uint8_t, Slots> m_values{};
};

} // namespace

std::optional<IndexedPicture> indexColours(const Picture& picture, int maxColours) {
    assert(maxColours >= 1 && maxColours <= 256);
    IndexedPicture indexed;
    const std::size_t width = static_cast<std::size_t>(picture.width());
    indexed.indices.resize(width * static_cast<std::size_t>(picture.height()));
    if (picture.isMono()) {
        if (maxColours < 2)
            return std::nullopt;
        // Set bits are white, so a bit is its own index. Both colours are listed even if one does
        // not occur.
        indexed.palette = {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                indexed.indices[y * width + x] = picture.bit(x, y);
        return indexed;
    }
    ColourTable table;
    std::uint32_t lastColour = 0;
    // Forces a lookup for the first pixel, which may be black and so equal to `lastColour`.
    int lastIndex = -1;
    std::uint8_t* out = indexed.indices.data();
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* p = picture.row(y);
        for (std::size_t x = 0; x < width; ++x, p += 3) {
            const std::uint32_t colour = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
            if (colour != lastColour || lastIndex < 0) {
                lastIndex = table.indexOf(colour, indexed.palette, maxColours);
                if (lastIndex < 0)
                    return std::nullopt;
                lastColour = colour;
            }
            *out++ = static_cast<std::uint8_t>(lastIndex);
        }
    }
    return indexed;
}

} // namespace parvello::codecs
