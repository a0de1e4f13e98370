#include "capture/scroll_stitcher.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace parvello {

ScrollStitcher::ScrollStitcher(int heightLimit) : m_heightLimit(std::max(heightLimit, 1)) {}

int ScrollStitcher::height() const {
    if (m_last.isNull())
        return 0;
    return std::min(m_picture.height() + m_last.height() - m_committed, m_heightLimit);
}

ScrollStitcher::Step ScrollStitcher::add(const Picture& grab, bool allowBackwards) {
    assert(!grab.isMono());
    if (m_last.isNull()) {
        m_last = grab;
        m_lastHashes = hashRows(grab);
        m_picture = Picture(grab.width(), 0);
        m_picture.setDpi(grab.dpiX(), grab.dpiY());
        try {
            m_picture.reserveRows(m_heightLimit);
        } catch (const std::bad_alloc&) {
            // Where the system will not set that much aside, the picture grows as it goes.
        }
        return Step::Added;
    }
    assert(grab.width() == m_last.width() && grab.height() == m_last.height());
    if (m_full)
        return Step::LimitReached;

    ScrollSearch search;
    search.expectedShift = m_lastShift;
    search.maxBottom = m_last.height() - m_committed;
    search.allowBackwards = allowBackwards;
    std::vector<std::uint64_t> hashes = hashRows(grab);
    const std::optional<ScrollMatch> match = findScroll(m_last, m_lastHashes, grab, hashes, search);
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
    const int room = m_heightLimit - match->bottom - m_picture.height();
    const int to = std::min(contentEnd, from + std::max(room, 0));
    append(grab, from, to);
    m_last = grab;
    m_lastHashes = std::move(hashes);
    m_lastShift = match->shift;
    if (to < contentEnd || m_picture.height() + match->bottom >= m_heightLimit) {
        // The rows cut off stay out; the bottom band still closes the picture.
        m_committed = contentEnd;
        m_full = true;
        return Step::LimitReached;
    }
    m_committed = to;
    return Step::Added;
}

void ScrollStitcher::append(const Picture& source, int from, int to) {
    const int first = m_picture.height();
    const int rows = std::min(to - from, m_heightLimit - first);
    if (rows <= 0)
        return;
    m_picture.resizeRows(first + rows);
    const std::size_t bytes = static_cast<std::size_t>(source.width()) * 3;
    for (int y = 0; y < rows; ++y)
        std::memcpy(m_picture.row(first + y), source.row(from + y), bytes);
}

Picture ScrollStitcher::finish() {
    if (m_last.isNull())
        return {};
    append(m_last, m_committed, m_last.height());
    Picture result = std::move(m_picture);
    *this = ScrollStitcher(m_heightLimit);
    return result;
}

} // namespace parvello
