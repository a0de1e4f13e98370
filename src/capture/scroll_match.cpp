#include "capture/scroll_match.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

namespace parvello {

namespace {

// A match over fewer rows than this says too little to trust it.
constexpr int MinOverlapRows = 8;
// A row of a blend or with a blinking caret still matches when at most one pixel in this many
// differs by more than BlendChannelDifference in a channel.
constexpr int BlendPixelShare = 50;
constexpr int BlendChannelDifference = 24;
// Blended rows are first compared by their brightness in this many stretches of the row.
constexpr int Stretches = 16;

// Four words at a time in four independent lanes, so the multiplications overlap: hashing both
// grabs is most of a step's work.
std::uint64_t hashRow(const std::uint8_t* p, std::size_t bytes) {
    constexpr std::uint64_t Prime = 0x100000001b3ULL;
    std::uint64_t lane[4] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL, 0x9e3779b97f4a7c15ULL,
                             0xc2b2ae3d27d4eb4fULL};
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            std::memcpy(&word, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ word) * Prime;
            lane[k] ^= lane[k] >> 29;
        }
    std::uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
    for (; i < bytes; ++i)
        h = (h ^ p[i]) * Prime;
    return h;
}

using Signature = std::array<std::int32_t, Stretches>;

Signature signatureOf(const std::uint8_t* p, int width) {
    Signature signature{};
    for (int x = 0; x < width; ++x)
        signature[static_cast<std::size_t>(x * Stretches / width)] +=
            p[3 * x] + p[3 * x + 1] + p[3 * x + 2];
    return signature;
}

struct Rows {
    Rows(const Picture& picture, const std::vector<std::uint64_t>& hashes)
        : picture(picture), hashes(hashes) {}
    void sign() {
        for (int y = 0; y < picture.height(); ++y)
            signatures.push_back(signatureOf(picture.row(y), picture.width()));
    }
    const Picture& picture;
    const std::vector<std::uint64_t>& hashes;
    std::vector<Signature> signatures;
};

class Comparison {
public:
    Comparison(Rows previous, Rows next, const ScrollSearch& search)
        : m_previous(std::move(previous)), m_next(std::move(next)), m_search(search),
          m_height(next.picture.height()),
          m_bytes(static_cast<std::size_t>(next.picture.width()) * 3) {}

    std::optional<ScrollMatch> exact() {
        m_blended = false;
        return find();
    }

    std::optional<ScrollMatch> blended() {
        m_blended = true;
        m_previous.sign();
        m_next.sign();
        return find();
    }

private:
    // Row `nextRow` of the new grab shows what row `previousRow` of the old one showed.
    bool same(int nextRow, int previousRow) const {
        const auto n = static_cast<std::size_t>(nextRow);
        const auto p = static_cast<std::size_t>(previousRow);
        if (!m_blended)
            return m_next.hashes[n] == m_previous.hashes[p] &&
                   std::memcmp(m_next.picture.row(nextRow), m_previous.picture.row(previousRow),
                               m_bytes) == 0;
        const std::uint8_t* a = m_next.picture.row(nextRow);
        const std::uint8_t* b = m_previous.picture.row(previousRow);
        const int allowed = std::max(1, m_next.picture.width() / BlendPixelShare);
        int differing = 0;
        for (std::size_t i = 0; i < m_bytes; i += 3) {
            if (std::abs(a[i] - b[i]) > BlendChannelDifference ||
                std::abs(a[i + 1] - b[i + 1]) > BlendChannelDifference ||
                std::abs(a[i + 2] - b[i + 2]) > BlendChannelDifference) {
                if (++differing > allowed)
                    return false;
            }
        }
        return true;
    }

    // More than one kind of row among rows [from, to) of the new grab: a stretch of one colour
    // fits any distance and proves none.
    bool varied(int from, int to) const {
        for (int y = from + 1; y < to; ++y)
            if (m_next.hashes[static_cast<std::size_t>(y)] !=
                m_next.hashes[static_cast<std::size_t>(from)])
                return true;
        return false;
    }

    // The rows of the new grab that show the old grab's rows `shift` further down.
    std::pair<int, int> overlap(int shift) const {
        return {m_top + std::max(0, -shift), m_height - m_bottom - std::max(0, shift)};
    }

    bool fits(int shift) const {
        const auto [from, to] = overlap(shift);
        // Without the distance of earlier steps, rows of one colour leave every distance open.
        if (to - from < m_minOverlap || (!m_search.expectedShift && !varied(from, to)))
            return false;
        for (int y = from; y < to; ++y)
            if (!same(y, y + shift))
                return false;
        return true;
    }

    // How far apart the overlapping rows are, by their brightness in stretches, a row on average.
    std::int64_t distance(int shift) const {
        const auto [from, to] = overlap(shift);
        std::int64_t sum = 0;
        for (int y = from; y < to; ++y) {
            const Signature& a = m_next.signatures[static_cast<std::size_t>(y)];
            const Signature& b = m_previous.signatures[static_cast<std::size_t>(y + shift)];
            for (int k = 0; k < Stretches; ++k)
                sum += std::abs(a[static_cast<std::size_t>(k)] - b[static_cast<std::size_t>(k)]);
        }
        return sum / std::max(to - from, 1);
    }

    std::optional<ScrollMatch> find() {
        m_top = 0;
        while (m_top < m_height && same(m_top, m_top))
            ++m_top;
        if (m_top == m_height)
            return ScrollMatch{0, 0, 0};
        m_bottom = 0;
        while (m_bottom < m_height - m_top &&
               same(m_height - 1 - m_bottom, m_height - 1 - m_bottom))
            ++m_bottom;
        if (m_search.maxBottom)
            m_bottom = std::clamp(*m_search.maxBottom, 0, m_bottom);

        const int content = m_height - m_top - m_bottom;
        m_minOverlap = std::max(std::min(content, MinOverlapRows), content / 8);
        std::vector<int> candidates;
        for (int shift = 1; shift <= content - m_minOverlap; ++shift) {
            candidates.push_back(shift);
            if (m_search.allowBackwards)
                candidates.push_back(-shift);
        }
        // Nearest to the distance of earlier steps first, then the shortest, forwards first.
        const auto preference = [&](int shift) {
            const int expected =
                m_search.expectedShift ? std::abs(shift - *m_search.expectedShift) : 0;
            return std::tuple(expected, std::abs(shift), shift < 0);
        };
        std::vector<std::pair<std::int64_t, int>> ranked;
        for (const int shift : candidates)
            ranked.emplace_back(m_blended ? distance(shift) : 0, shift);
        // Blended rows fit many distances a little: the closest ones are tried first, and among
        // those about as close as the closest, the preferred one.
        std::int64_t closest = 0;
        if (m_blended && !ranked.empty())
            closest = std::min_element(ranked.begin(), ranked.end())->first;
        const std::int64_t nearEnough = closest + closest / 20 + Stretches;
        std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
            const bool aNear = a.first <= nearEnough;
            const bool bNear = b.first <= nearEnough;
            if (aNear != bNear)
                return aNear;
            if (!aNear && a.first != b.first)
                return a.first < b.first;
            return preference(a.second) < preference(b.second);
        });
        for (const auto& [score, shift] : ranked)
            if (fits(shift))
                return ScrollMatch{shift, m_top, m_bottom};
        return std::nullopt;
    }

    Rows m_previous;
    Rows m_next;
    const ScrollSearch& m_search;
    int m_height;
    std::size_t m_bytes;
    bool m_blended = false;
    int m_top = 0;
    int m_bottom = 0;
    int m_minOverlap = 0;
};

} // namespace

std::vector<std::uint64_t> hashRows(const Picture& picture) {
    std::vector<std::uint64_t> hashes(static_cast<std::size_t>(picture.height()));
    const std::size_t bytes = static_cast<std::size_t>(picture.width()) * 3;
    for (int y = 0; y < picture.height(); ++y)
        hashes[static_cast<std::size_t>(y)] = hashRow(picture.row(y), bytes);
    return hashes;
}

std::optional<ScrollMatch> findScroll(const Picture& previous, const Picture& next,
                                      const ScrollSearch& search) {
    return findScroll(previous, hashRows(previous), next, hashRows(next), search);
}

std::optional<ScrollMatch> findScroll(const Picture& previous,
                                      const std::vector<std::uint64_t>& previousHashes,
                                      const Picture& next,
                                      const std::vector<std::uint64_t>& nextHashes,
                                      const ScrollSearch& search) {
    assert(previous.width() == next.width() && previous.height() == next.height());
    assert(!previous.isMono() && !next.isMono());
    if (previous.isNull())
        return std::nullopt;
    Comparison comparison(Rows(previous, previousHashes), Rows(next, nextHashes), search);
    if (std::optional<ScrollMatch> exact = comparison.exact())
        return exact;
    return comparison.blended();
}

} // namespace parvello
