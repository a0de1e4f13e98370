#include "capture/frame_pattern.h"

#include "capture/selection_rect.h"

#include <cstdlib>

namespace parvello {

std::uint8_t nextFramePhase(std::uint8_t phase) {
    phase = static_cast<std::uint8_t>(phase >> 2);
    return phase == 0 ? InitialFramePhase : phase;
}

bool FramePattern::stepIsRed() {
    m_value = static_cast<std::uint8_t>(m_value << 1);
    if (m_value == 0)
        m_value = 1;
    return (m_value & 0xE0) != 0;
}

namespace {

void walkRun(ScreenPoint from, ScreenPoint to, FramePattern& pattern,
             std::vector<FramePixel>& out) {
    // The runs of a frame are always horizontal or vertical.
    const int dx = to.x > from.x ? 1 : (to.x < from.x ? -1 : 0);
    const int dy = to.y > from.y ? 1 : (to.y < from.y ? -1 : 0);
    for (ScreenPoint p = from; p != to; p.x += dx, p.y += dy)
        out.push_back({p.x, p.y, pattern.stepIsRed()});
}

} // namespace

std::vector<FramePixel> framePixels(ScreenPoint anchor, ScreenPoint current, std::uint8_t phase) {
    std::vector<FramePixel> pixels;
    pixels.reserve(2 * (static_cast<std::size_t>(std::abs(current.x - anchor.x)) +
                        static_cast<std::size_t>(std::abs(current.y - anchor.y))));
    FramePattern pattern(phase);
    const ScreenPoint topCorner{current.x, anchor.y};
    const ScreenPoint bottomCorner{anchor.x, current.y};
    walkRun(anchor, topCorner, pattern, pixels);
    walkRun(topCorner, current, pattern, pixels);
    walkRun(current, bottomCorner, pattern, pixels);
    walkRun(bottomCorner, anchor, pattern, pixels);
    return pixels;
}

FrameBand frameBand(ScreenPoint anchor, ScreenPoint current) {
    const SelectionRect r = NormalizeRect(anchor, current);
    // The frame's pixels reach Right and Bottom inclusive; growing by one and treating the
    // edges as exclusive covers them with one pixel to spare on the left and top.
    const ScreenArea outer = areaOf({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1});
    const ScreenArea inner = areaOf({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
    return {outer, inner};
}

} // namespace parvello
