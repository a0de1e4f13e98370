#pragma once

// A slide ready for the screen: its pixels as 32-bit words 0x00RRGGBB (the layout of X11's
// 24- and 32-bit TrueColor displays), or the reason it cannot be shown.

#include "imaging/picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvello::play {

// How a slide is made ready for the window. Unscaled, only its middle `width` x `height` is
// kept (the largest part a window on this screen can show); fitted, a slide larger than
// `width` x `height` is scaled down to fit, in proportion.
struct FrameView {
    bool fit = false;
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameView&, const FrameView&) = default;
};

struct SlideFrame {
    int slide = -1;
    FrameView view;
    // The slide's size as shown (scaled when fitted), and where the pixels lie in it.
    int slideWidth = 0;
    int slideHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width * height, rows top to bottom
    std::string problem;               // set when the slide could not be decoded

    bool shown() const { return problem.empty(); }
};

} // namespace parvello::play
