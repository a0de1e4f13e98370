#include "imaging/ops/colour_count.h"

#include <algorithm>
#include <vector>

namespace parvello {

namespace {

// One bit per 24-bit colour (2 MB), kept per thread and cleared after each count. Most pictures
// touch few of its words, so those are remembered and cleared one by one.
class ColourSet {
public:
    ColourSet() : m_words(WordCount, 0) { m_touched.reserve(MaxTouched); }

    // True when the colour was not in the set yet.
    bool insert(std::uint32_t colour) {
        std::uint64_t& word = m_words[colour >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (colour & 63);
        if (word & bit)
            return false;
        if (word == 0) {
            if (m_touched.size() < MaxTouched)
                m_touched.push_back(colour >> 6);
            else
                m_overflowed = true;
        }
        word |= bit;
        return true;
    }

    void clear() {
        if (m_overflowed)
            std::fill(m_words.begin(), m_words.end(), 0);
        else
            for (std::uint32_t index : m_touched)
                m_words[index] = 0;
        m_touched.clear();
        m_overflowed = false;
    }

private:
    static constexpr std::size_t WordCount = (std::size_t{1} << 24) / 64;
    static constexpr std::size_t MaxTouched = 8192;

    std::vector<std::uint64_t> m_words;
    std::vector<std::uint32_t> m_touched;
    bool m_overflowed = false;
};

std::size_t countMono(const Picture& picture) {
    bool seen[2] = {false, false};
    for (int y = 0; y < picture.height() && !(seen[0] && seen[1]); ++y)
        for (int x = 0; x < picture.width(); ++x)
            seen[picture.bit(x, y)] = true;
    return static_cast<std::size_t>(seen[0]) + static_cast<std::size_t>(seen[1]);
}

} // namespace

std::size_t countColours(const Picture& picture, std::size_t stopAfter) {
    if (picture.isNull())
        return 0;
    if (picture.isMono()) {
        const std::size_t count = countMono(picture);
        return count > stopAfter ? stopAfter + 1 : count;
    }

    thread_local ColourSet set;
    std::size_t count = 0;
    // Screenshots repeat a colour along runs of pixels; skipping the repeats saves most lookups.
    std::uint32_t previous = 0xFFFFFFFF;
    for (int y = 0; y < picture.height() && count <= stopAfter; ++y) {
        const std::uint8_t* p = picture.row(y);
        const std::uint8_t* end = p + picture.stride();
        for (; p != end; p += 3) {
            const std::uint32_t colour =
                std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            if (colour == previous)
                continue;
            previous = colour;
            if (set.insert(colour) && ++count > stopAfter)
                break;
        }
    }
    set.clear();
    return count;
}

} // namespace parvello
