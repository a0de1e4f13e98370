#pragma once

// The marching-ants frame of the area overlay: a repeating dash of five white and three red
// pixels whose start moves two pixels along the frame on every tick of the overlay's timer.

#include "platform/screen_geometry.h"

#include <cstdint>
#include <vector>

namespace parvello {

inline constexpr std::uint8_t InitialFramePhase = 128;

// The phase after one timer tick: 128, 32, 8, 2, then 128 again.
std::uint8_t nextFramePhase(std::uint8_t phase);

// The running pattern while one frame is drawn; step() advances it by one pixel and tells the
// colour of that pixel.
class FramePattern {
public:
    explicit FramePattern(std::uint8_t phase) : m_value(phase) {}
    bool stepIsRed();
    std::uint8_t value() const { return m_value; }

private:
    std::uint8_t m_value;
};

struct FramePixel {
    int x = 0;
    int y = 0;
    bool red = false;
    friend bool operator==(const FramePixel&, const FramePixel&) = default;
};

// The pixels of the frame between the press point and the current point, in drawing order:
// along the top from the anchor, down the current point's side, back along the bottom and up
// the anchor's side. Each of the four runs includes its start and excludes its end, so every
// corner is drawn once; the pattern runs on from one run into the next.
std::vector<FramePixel> framePixels(ScreenPoint anchor, ScreenPoint current, std::uint8_t phase);

// The area to repaint to remove a frame: everything inside `outer` but not inside `inner`, a band
// about three pixels wide along the frame's lines. `inner` may be empty.
struct FrameBand {
    ScreenArea outer;
    ScreenArea inner;
};
FrameBand frameBand(ScreenPoint anchor, ScreenPoint current);

} // namespace parvello
