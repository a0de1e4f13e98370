/*
 * Turns a decoded picture into the 32-bit words the display draws. The frame's slide number, view
 * and offsets stay as the caller left them, and clearing the problem text makes shown() true
 * again.
 */
#include "playback/standalone/slide_frame.h"

namespace parvello::play {

void fillFrame(const Picture& picture, SlideFrame& frame) {
    frame.width = picture.width();
    frame.height = picture.height();
    frame.problem.clear();
    frame.pixels.resize(static_cast<std::size_t>(frame.width) *
                        static_cast<std::size_t>(frame.height));
    std::uint32_t* out = frame.pixels.data();
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = picture.row(y);
        if (picture.isMono()) {
            for (int x = 0; x < frame.width; ++x)
                *out++ = picture.bit(x, y) ? 0xFFFFFFu : 0u;
            continue;
        }
        // Red 0x12, green 0x34 and blue 0x56 become 0x00123456.
        for (int x = 0; x < frame.width; ++x, row += 3)
            *out++ = static_cast<std::uint32_t>(row[0]) << 16 |
                     static_cast<std::uint32_t>(row[1]) << 8 | row[2];
    }
}

} // namespace parvello::play
