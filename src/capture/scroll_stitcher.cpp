#include "capture/scroll_stitcher.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace parvello {

namespace {

constexpr int BlockRows = 512;

} // namespace

ScrollStitcher::ScrollStitcher(int heightLimit) : m_heightLimit(std::max(heightLimit, 1)) {}

int ScrollStitcher::height() const {
    if (m_last.isNull())
        return 0;
    return std::min(m_rows + m_last.height() - m_committed, m_heightLimit);
}

ScrollStitcher::Step ScrollStitcher::add(const Picture& grab, bool allowBackwards) {
    assert(!grab.isMono());
    if (m_last.isNull()) {
        m_last = grab;
        return Step::Added;
    }
    assert(grab.width() == m_last.width() && grab.height() == m_last.height());
    if (m_full)
        return Step::LimitReached;

    ScrollSearch search;
    search.expectedShift = m_lastShift;
    search.maxBottom = m_last.height() - m_committed;
    search.allowBackwards = allowBackwards;
    const std::optional<ScrollMatch> match = findScroll(m_last, grab, search);
    if (!match)
        return Step::NoMatch;
    if (match->shift == 0)
        return Step::Unmoved;
    if (match->shift < 0)
        return Step::ScrolledBack;

    const int height = grab.height();
    const int contentEnd = height - match->bottom;
    // What the last grab showed above the bottom band is content now, if not joined yet.
    append(m_last, m_committed, contentEnd);
    // The new grab's rows above contentEnd - shift repeat the last grab's; the rest is new.
    const int from = std::max(match->top, contentEnd - match->shift);
    const int room = m_heightLimit - match->bottom - m_rows;
    const int to = std::min(contentEnd, from + std::max(room, 0));
    append(grab, from, to);
    m_last = grab;
    m_lastShift = match->shift;
    if (to < contentEnd || m_rows + match->bottom >= m_heightLimit) {
        // The rows cut off stay out; the bottom band still closes the picture.
        m_committed = contentEnd;
        m_full = true;
        return Step::LimitReached;
    }
    m_committed = to;
    return Step::Added;
}

void ScrollStitcher::append(const Picture& source, int from, int to) {
    const std::size_t bytes = static_cast<std::size_t>(source.width()) * 3;
    for (int y = from; y < to && m_rows < m_heightLimit; ++y) {
        if (m_blocks.empty() || m_rows % BlockRows == 0)
            m_blocks.emplace_back(source.width(), BlockRows);
        std::memcpy(m_blocks.back().row(m_rows % BlockRows), source.row(y), bytes);
        ++m_rows;
    }
}

Picture ScrollStitcher::finish() {
    if (m_last.isNull())
        return {};
    append(m_last, m_committed, m_last.height());
    Picture result(m_last.width(), m_rows);
    result.setDpi(m_last.dpiX(), m_last.dpiY());
    const std::size_t bytes = static_cast<std::size_t>(result.width()) * 3;
    int y = 0;
    // Each block goes as soon as it is copied, so the picture is not held twice.
    for (Picture& block : m_blocks) {
        for (int row = 0; row < BlockRows && y < m_rows; ++row, ++y)
            std::memcpy(result.row(y), block.row(row), bytes);
        block = {};
    }
    *this = ScrollStitcher(m_heightLimit);
    return result;
}

} // namespace parvello
